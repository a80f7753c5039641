// Private to src/fixedgl/: the family of programs the layer draws with, one
// per combination of the fixed-function states that change the formulas.
#pragma once
#include "fixedgl/es_calls.h"

#include <string>

// The vertex attributes' locations.
enum : GLuint { attributePosition = 0, attributeNormal = 1, attributeColour = 2, attributeTexCoord = 3 };

struct ShaderVariant {
    bool lighting;   // GL_LIGHTING
    bool texture;    // GL_TEXTURE_2D (MODULATE)
    bool sphereMap;  // GL_TEXTURE_GEN_S / _T with GL_SPHERE_MAP (only with a texture)
    bool oneColour;  // every vertex of the draw has the same colour (never lit)
    const char* name;
};
constexpr int shaderVariantCount = 9;
extern const ShaderVariant shaderVariants[shaderVariantCount];
int shaderVariantIndex(bool lighting, bool texture, bool sphereMap, bool oneColour);

struct ShaderProgram {
    GLuint program = 0;
    GLint mvp = -1, modelView = -1, normalRows = -1;
    GLint sceneColour = -1, ambient = -1, diffuse = -1, specular = -1, lightPosition = -1;
    GLint sphere = -1;
    GLint pointSize = -1;
};

// Compiles and links one variant; false with the compiler's log.
bool buildShaderProgram(const EsCalls& es, const ShaderVariant& variant, ShaderProgram& out, std::string& log);
