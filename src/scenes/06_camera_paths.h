// The two camera paths of window 6: where the camera is (eyePath) and where it
// looks (targetPath). Each passes through 39 keys at parameters 0 ... 38; every
// segment is the uniform Catmull-Rom spline through the keys in Bezier form.
#pragma once
#include "geometry/mesh.h"

#include <cstdint>

constexpr int cameraPathKeys = 39;

struct CameraPath {
    int32_t pathKeyCount; // 39
    float firstParam;     // 0
    float lastParam;      // 38
    Vec3 pathKeys[cameraPathKeys];
    Vec3 pathTangents[cameraPathKeys]; // a sixth of the chord across each key
};

// Both paths live in the scenes' record (scene_kit.h).

// Stores the keys of both paths and their tangents. Draws no random numbers.
void setupCameraPaths();

// The point at parameter u; key 0 at or below firstParam, the last key at or
// above lastParam, never extrapolated.
Vec3 evalCameraPath(const CameraPath& path, float u);
