// Keys, tangents and evaluation of the camera paths.
#include "scenes/06_camera_paths.h"

#include "scenes/scene_kit.h"


namespace {
// One row pairs the eye with the point it looks at for the same parameter, so both paths run in
// step; the row's index is the parameter at which they pass through it. Adding or removing a row
// shifts the timing of the rows after it, and cameraPathKeys and lastParam in resetPath have to
// change with it.
struct CameraKey {
    float eyeX, eyeY, eyeZ;
    float targetX, targetY, targetZ;
};

// clang-format off
const CameraKey cameraKeys[] = {
    //  eye x       eye y       eye z       target x    target y    target z
    {  351.7244f,  643.0253f,  314.7162f, -376.3869f, -517.2318f,   89.8015f }, // 0
    {  147.7611f,  681.7322f,  244.6462f, -336.0393f, -558.3439f,   89.8015f }, // 1
    { -151.2866f,  718.0833f,  169.9826f,  102.8501f,   70.947f,   -69.0821f }, // 2
    { -372.9207f,  675.5685f,  162.8552f,   60.0518f,   54.5949f,  -59.6811f }, // 3
    { -546.3347f,  538.2763f,  160.4903f,   19.7987f,   39.2323f,  -50.8631f }, // 4
    { -572.1451f,  237.0402f,  133.0308f,   21.4864f,   49.0533f,  -63.0191f }, // 5
    { -487.8261f, -327.3936f,   38.0628f,   24.7101f,   67.1974f,  -81.2938f }, // 6
    { -260.1759f, -529.2942f,    1.9689f,   27.5605f,   81.2686f,  -82.7004f }, // 7
    {  174.4395f, -527.9529f,   17.108f,    30.4938f,   92.959f,   -66.0743f }, // 8
    {  618.2251f, -524.1242f,   43.1877f,   30.4053f,   93.6573f,  -56.6841f }, // 9
    {  810.9029f, -516.485f,    70.0929f,   13.4163f,   51.4638f,  -54.3191f }, // 10
    {  777.1933f, -291.5418f,   95.2551f,  -15.3613f,   -6.3616f,  -53.2979f }, // 11
    {  695.2093f,  103.1004f,  124.7169f,  -44.0133f,  -33.7183f,  -53.105f  }, // 12
    {  583.4913f,  405.8598f,  166.989f,   -77.9174f,   56.9793f,  -60.5361f }, // 13
    {  439.7088f,  683.2437f,  225.2008f, -107.6659f,  185.3005f,  -71.0481f }, // 14
    {  249.8339f,  798.0447f,  251.7588f,  -94.8574f,  193.6081f,  -64.9576f }, // 15
    {  -41.947f,   766.1276f,  200.8295f,  -21.9878f,  139.5218f,  -31.7211f }, // 16
    { -371.3254f,  693.2258f,  103.7819f,   18.4295f,   93.6811f,  -13.3001f }, // 17
    { -599.4611f,  598.8958f,   18.6687f,    8.4265f,   70.3683f,  -19.9551f }, // 18
    { -616.4766f,  490.4459f,   -7.3435f,  -10.0895f,   53.7445f,  -32.2791f }, // 19
    { -532.3103f,  339.4226f,   -9.5697f,  -24.9572f,   44.9716f,  -42.1691f }, // 20
    { -453.0891f,  203.3229f,  -24.2028f,  -24.1056f,   50.2188f,  -37.1291f }, // 21
    { -425.5513f,   93.226f,  -124.2659f,   -8.5265f,   79.6945f,   -6.6191f }, // 22
    { -373.9891f,   -2.7075f, -235.5679f,    2.7186f,   93.0142f,    7.1329f }, // 23
    { -165.305f,   -86.833f,  -214.0535f,    8.6002f,   85.5511f,   -1.5771f }, // 24
    {  331.3215f, -171.2652f,   11.4523f,   13.8564f,   70.705f,   -18.9041f }, // 25
    {  819.2197f, -234.3471f,  261.3167f,   18.255f,    52.6237f,  -40.0091f }, // 26
    {  962.0367f, -234.0459f,  339.8929f,   21.5638f,   35.455f,   -60.0441f }, // 27
    {  765.3871f,   95.6201f,  290.9739f,   23.5505f,   23.3464f,  -74.1755f }, // 28
    {  481.5637f,  460.6338f,  242.0553f,   22.835f,    21.1022f,  -77.9649f }, // 29
    {  255.568f,   549.3446f,  246.1119f,    1.2361f,   39.5227f,  -76.4529f }, // 30
    {   32.1552f,  581.5664f,  265.4525f,  -20.3627f,   57.9432f,  -69.9318f }, // 31
    { -166.1339f,  588.9358f,  278.4708f,   -8.303f,    49.4292f,  -52.4991f }, // 32
    { -344.7247f,  510.2952f,  247.9145f,   29.5679f,   22.19f,    -26.8533f }, // 33
    { -515.1703f,  296.2917f,  171.0969f,   55.0593f,    3.855f,   -11.6251f }, // 34
    { -628.2906f,   58.0061f,  103.1869f,   51.2171f,    5.4574f,  -19.6742f }, // 35
    { -639.431f,  -110.154f,    89.8015f,   40.6464f,   10.1602f,  -40.3355f }, // 36
    { -570.8542f, -266.9364f,   89.8015f,   31.3016f,   14.3177f,  -58.6008f }, // 37
    { -468.9157f, -411.3625f,   89.8015f,   29.4596f,   15.1372f,  -62.2012f }, // 38
};
// clang-format on
static_assert(sizeof cameraKeys / sizeof cameraKeys[0] == cameraPathKeys);

// (a - b) / 6 per component, in double, stored as float.
Vec3 sixthOfChord(Vec3 a, Vec3 b) {
    // Widening to double before subtracting leaves one rounding to float, at the end. Eye x at key
    // 1: (-151.2866 - 351.7244) / 6 = -83.835.
    return {static_cast<float>((static_cast<double>(a.x) - b.x) / 6.0),
            static_cast<float>((static_cast<double>(a.y) - b.y) / 6.0),
            static_cast<float>((static_cast<double>(a.z) - b.z) / 6.0)};
}

// Reads the key count and the keys, so both must be stored first; the end formulas need at least
// two keys.
void computeTangents(CameraPath& path) {
    const int n = path.pathKeyCount;
    const Vec3* p = path.pathKeys;
    // The end keys have a neighbour on one side only, so the single segment touching them serves
    // as their chord.
    path.pathTangents[0] = sixthOfChord(p[1], p[0]);
    path.pathTangents[n - 1] = sixthOfChord(p[n - 1], p[n - 2]);
    // The two segments meeting at key i share this tangent, so the path runs through the key
    // without a kink.
    for (int i = 1; i <= n - 2; ++i)
        path.pathTangents[i] = sixthOfChord(p[i + 1], p[i - 1]);
}

void resetPath(CameraPath& path) {
    path.pathKeyCount = cameraPathKeys;
    path.firstParam = 0.0f;
    // Has to equal the key count minus one, because evalCameraPath uses parameters as key indices.
    // Were it larger, a u between the last key and lastParam would match no segment and the camera
    // would jump to key 0.
    path.lastParam = 38.0f;
}

// b1 (p0 + t0) + b0 p0 + b2 (p1 - t1) + b3 p1 in double, for one component.
float bezierComponent(float b0, float b1, float b2, float b3, float p0, float t0, float p1,
                      float t1) {
    // The inner control points are p0 + t0 and p1 - t1: the curve leaves p0 along t0 and reaches
    // p1 along t1. The sum stays in double and is rounded once on return.
    double r = static_cast<double>(b1) * (static_cast<double>(p0) + t0) +
               static_cast<double>(b0) * p0 +
               static_cast<double>(b2) * (static_cast<double>(p1) - t1) +
               static_cast<double>(b3) * p1;
    return static_cast<float>(r);
}
} // namespace

// The order matters: resetPath sets the count that computeTangents reads, and the tangents need
// the neighbouring keys on both sides, so they wait until the whole table is copied. Has to run
// before the first evalCameraPath.
void setupCameraPaths() {
    resetPath(sceneState().eyePath);
    resetPath(sceneState().targetPath);
    for (int i = 0; i < cameraPathKeys; ++i) {
        const CameraKey& k = cameraKeys[i];
        sceneState().eyePath.pathKeys[i] = {k.eyeX, k.eyeY, k.eyeZ};
        sceneState().targetPath.pathKeys[i] = {k.targetX, k.targetY, k.targetZ};
    }
    computeTangents(sceneState().eyePath);
    computeTangents(sceneState().targetPath);
}

Vec3 evalCameraPath(const CameraPath& path, float u) {
    const int n = path.pathKeyCount;
    // The two clamps also keep seg + 1 below within the keys, since a u that passes them lies
    // strictly between the end parameters.
    if (u <= path.firstParam)
        return path.pathKeys[0];
    if (u >= path.lastParam)
        return path.pathKeys[n - 1];
    // A linear scan; exactly one segment holds u. A NaN matches none and is
    // taken as the first key rather than reading outside the keys.
    int seg = -1;
    // Half-open bounds give a u that falls on a key to the segment starting there: u = 4.0 picks
    // segment 4 with w = 0, so b0 is 1, the other weights are 0 and the result is key 4 itself.
    for (int i = 0; i <= n - 2; ++i)
        if (static_cast<float>(i) <= u && u < static_cast<float>(i + 1))
            seg = i;
    if (seg < 0)
        return path.pathKeys[0];
    // The part of the segment already covered, from 0 to just under 1. Keys lie one parameter
    // apart, so the divisor is 1. For u = 37.5, seg is 37 and w is 0.5.
    float w = static_cast<float>((static_cast<double>(u) - seg) /
                                 (static_cast<double>(seg + 1) - seg));
    double v = 1.0 - w;
    // The cubic Bernstein weights, which add up to 1 apart from rounding. At w = 0.5 they are
    // 0.125, 0.375, 0.375 and 0.125.
    float b0 = static_cast<float>(v * v * v);
    float b1 = static_cast<float>(3.0 * v * v * w);
    float b2 = static_cast<float>(3.0 * v * w * w);
    float b3 = static_cast<float>(static_cast<double>(w) * w * w);
    const Vec3& p0 = path.pathKeys[seg];
    const Vec3& t0 = path.pathTangents[seg];
    const Vec3& p1 = path.pathKeys[seg + 1];
    const Vec3& t1 = path.pathTangents[seg + 1];
    return {bezierComponent(b0, b1, b2, b3, p0.x, t0.x, p1.x, t1.x),
            bezierComponent(b0, b1, b2, b3, p0.y, t0.y, p1.y, t1.y),
            bezierComponent(b0, b1, b2, b3, p0.z, t0.z, p1.z, t1.z)};
}
