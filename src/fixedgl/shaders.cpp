// The shader family: one vertex and one fragment source, compiled once per
// row of the table below with that row's defines. The formulas are the 1.1
// pipeline's, in its order of operations, so that the same renderer rounds
// them alike:
//  - position: the model-view-projection matrix's columns, x first, each
//    added to the sum so far (w last);
//  - eye space: the same with the model-view matrix; the normal through the
//    rows of the model-view's inverse transpose, one dot product each, and
//    neither normalised nor rescaled (GL_NORMALIZE is off);
//  - lighting: one positional light, no attenuation, no spot, the default
//    material (shininess 0, so no half vector) and light model (infinite
//    viewer, one side, single colour): scene colour + ambient product, plus
//    max(n.l, 0) x the diffuse product, plus (n.l > 0) x the specular
//    product; alpha is the material's diffuse alpha;
//  - the colour clamped to 0 ... 1; where every vertex of a draw has the
//    same colour it is handed on flat, since the 1.1 pipeline gives such a
//    primitive that very colour in every fragment, and interpolating it
//    across a perspective triangle does not quite (a tint of 0.4 would come
//    out a step lower here and there);
//  - sphere map: u = the normalised eye position, r = u - 2 (n.u) n,
//    m = 2 sqrt(rx^2 + ry^2 + (rz + 1)^2), s, t = r / m + 1/2;
//  - the texture coordinate carries q = 1 and is looked up projectively, as
//    the 1.1 pipeline's texture stage does; MODULATE multiplies by the colour.
#include "fixedgl/shaders.h"

#include <cstdio>
#include <string>

// clang-format off
const ShaderVariant shaderVariants[shaderVariantCount] = {
    // lighting texture sphereMap oneColour  name
    {false,    false,  false,     false,     "plain"},
    {true,     false,  false,     false,     "lit"},
    {false,    true,   false,     false,     "textured"},
    {true,     true,   false,     false,     "lit textured"},
    {false,    true,   true,      false,     "sphere-mapped"},
    {true,     true,   true,      false,     "lit sphere-mapped"},
    {false,    false,  false,     true,      "plain, one colour"},
    {false,    true,   false,     true,      "textured, one colour"},
    {false,    true,   true,      true,      "sphere-mapped, one colour"},
};
// clang-format on

int shaderVariantIndex(bool lighting, bool texture, bool sphereMap, bool oneColour) {
    sphereMap = sphereMap && texture;
    if (oneColour && !lighting)
        return !texture ? 6 : sphereMap ? 8 : 7;
    if (!texture)
        return lighting ? 1 : 0;
    if (!sphereMap)
        return lighting ? 3 : 2;
    return lighting ? 5 : 4;
}

namespace {
const char* vertexSource = R"(
precision highp float;
invariant gl_Position;
uniform vec4 uMvp[4];
uniform vec4 uModelView[4];
uniform vec3 uNormalRows[3];
uniform vec4 uSceneColour;
uniform vec4 uAmbient;
uniform vec4 uDiffuse;
uniform vec4 uSpecular;
uniform vec4 uLightPosition;
uniform vec2 uSphere;
#if !defined(LIGHTING) && !defined(TEXTURE)
uniform float uPointSize;
#endif
in vec4 aPosition;
in vec3 aNormal;
in vec4 aColour;
in vec4 aTexCoord;
#ifdef ONE_COLOUR
flat out vec4 vColour;
#else
out vec4 vColour;
#endif
out vec4 vTexCoord;
void main() {
    vec4 h = uMvp[0] * aPosition.x;
    h = uMvp[1] * aPosition.y + h;
    h = uMvp[2] * aPosition.z + h;
    gl_Position = uMvp[3] * aPosition.w + h;
#if !defined(LIGHTING) && !defined(TEXTURE)
    gl_PointSize = uPointSize; // the show's points are drawn untextured and unlit
#endif
#if defined(LIGHTING) || defined(SPHERE_MAP)
    vec4 e = uModelView[0] * aPosition.x;
    e = uModelView[1] * aPosition.y + e;
    e = uModelView[2] * aPosition.z + e;
    e = uModelView[3] * aPosition.w + e;
    vec3 n = vec3(dot(aNormal, uNormalRows[0]), dot(aNormal, uNormalRows[1]), dot(aNormal, uNormalRows[2]));
#endif
#ifdef LIGHTING
    vec4 vp = uLightPosition - e;
    float d = inversesqrt(dot(vp.xyz, vp.xyz));
    vp = vp * d;
    float nl = dot(n, vp.xyz);
    vec4 base = uAmbient + uSceneColour;
    vec4 lit = max(nl, 0.0) * uDiffuse + base;
    vec3 rgb = (0.0 < nl ? 1.0 : 0.0) * uSpecular.xyz + lit.xyz;
    vColour = clamp(vec4(rgb, uSceneColour.w), 0.0, 1.0);
#else
    vColour = clamp(aColour, 0.0, 1.0);
#endif
    vTexCoord = aTexCoord;
#ifdef SPHERE_MAP
    vec3 u = e.xyz * inversesqrt(dot(e.xyz, e.xyz));
    float t = dot(n, u);
    t = t + t;
    vec3 r = -t * n + u;
    vec3 q = r + vec3(0.0, 0.0, 1.0);
    float m = inversesqrt(dot(q, q));
    float im = m * 0.5;
    vec2 st = r.xy * im + 0.5;
    if (uSphere.x > 0.5)
        vTexCoord.x = st.x;
    if (uSphere.y > 0.5)
        vTexCoord.y = st.y;
#endif
}
)";

const char* fragmentSource = R"(
precision highp float;
// highp: a fragment shader's samplers default to lowp, whose texels this
// renderer hands over less exactly (a texel x colour product that should
// land on a half step then lands below it, one step lower than 1.1's).
uniform highp sampler2D uTexture;
#ifdef ONE_COLOUR
flat in vec4 vColour;
#else
in vec4 vColour;
#endif
in vec4 vTexCoord;
out vec4 fragColour;
void main() {
#ifdef TEXTURE
    fragColour = textureProj(uTexture, vTexCoord) * vColour;
#else
    fragColour = vColour;
#endif
}
)";

GLuint compile(const EsCalls& es, GLenum kind, const std::string& source, std::string& log) {
    GLuint shader = es.CreateShader(kind);
    const char* text = source.c_str();
    es.ShaderSource(shader, 1, &text, nullptr);
    es.CompileShader(shader);
    GLint ok = 0;
    es.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buffer[1024] = {};
        es.GetShaderInfoLog(shader, sizeof buffer, nullptr, buffer);
        log = buffer;
        es.DeleteShader(shader);
        return 0;
    }
    return shader;
}
} // namespace

bool buildShaderProgram(const EsCalls& es, const ShaderVariant& variant, ShaderProgram& out, std::string& log) {
    std::string defines = "#version 300 es\n";
    if (variant.lighting)
        defines += "#define LIGHTING\n";
    if (variant.texture)
        defines += "#define TEXTURE\n";
    if (variant.sphereMap)
        defines += "#define SPHERE_MAP\n";
    if (variant.oneColour)
        defines += "#define ONE_COLOUR\n";
    GLuint vs = compile(es, GL_VERTEX_SHADER, defines + vertexSource, log);
    if (!vs)
        return false;
    GLuint fs = compile(es, GL_FRAGMENT_SHADER, defines + fragmentSource, log);
    if (!fs)
        return false;
    GLuint program = es.CreateProgram();
    es.AttachShader(program, vs);
    es.AttachShader(program, fs);
    es.BindAttribLocation(program, attributePosition, "aPosition");
    es.BindAttribLocation(program, attributeNormal, "aNormal");
    es.BindAttribLocation(program, attributeColour, "aColour");
    es.BindAttribLocation(program, attributeTexCoord, "aTexCoord");
    es.LinkProgram(program);
    es.DeleteShader(vs);
    es.DeleteShader(fs);
    GLint ok = 0;
    es.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buffer[1024] = {};
        es.GetProgramInfoLog(program, sizeof buffer, nullptr, buffer);
        log = buffer;
        return false;
    }
    out.program = program;
    out.mvp = es.GetUniformLocation(program, "uMvp");
    out.modelView = es.GetUniformLocation(program, "uModelView");
    out.normalRows = es.GetUniformLocation(program, "uNormalRows");
    out.sceneColour = es.GetUniformLocation(program, "uSceneColour");
    out.ambient = es.GetUniformLocation(program, "uAmbient");
    out.diffuse = es.GetUniformLocation(program, "uDiffuse");
    out.specular = es.GetUniformLocation(program, "uSpecular");
    out.lightPosition = es.GetUniformLocation(program, "uLightPosition");
    out.sphere = es.GetUniformLocation(program, "uSphere");
    out.pointSize = es.GetUniformLocation(program, "uPointSize");
    GLint texture = es.GetUniformLocation(program, "uTexture");
    es.UseProgram(program);
    if (texture >= 0)
        es.Uniform1i(texture, 0);
    return true;
}
