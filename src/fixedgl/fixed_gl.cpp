// The fixed-function layer over OpenGL ES 3.0 (fixed_gl.h says what it is).
//
//  - State
//  - Matrices (the 1.1 pipeline's products, rotation and inverse)
//  - Start and stop
//  - Drawing a batch
//  - Immediate mode
//  - Client arrays
//  - Lighting, texture generation, raster position
//  - Pass-through state, textures, the frame
//  - What the tests look at
#include "fixedgl/es_calls.h"
#include "fixedgl/fixed_gl.h"
#include "fixedgl/shaders.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

GlRoute glRoute;

// ---- State ------------------------------------------------------------------------

namespace {
constexpr double pi = 3.14159265358979323846;
constexpr float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// One gathered vertex: position, normal, colour, texture coordinate: what
// the 1.1 pipeline takes for a vertex from the current values (the show sets
// only s and t, so r and q are the attribute's own 0 and 1).
struct Vertex {
    float position[3];
    float normal[3];
    float colour[4];
    float texCoord[2];
};
static_assert(sizeof(Vertex) == 12 * sizeof(float));

enum class Batch { None, Triangles, Lines, Points };

struct ClientArray {
    bool enabled = false;
    GLint size = 4;
    GLenum type = GL_FLOAT;
    GLsizei stride = 0;
    const void* pointer = nullptr;
};

struct Light {
    bool enabled = false;
    float ambient[4] = {0, 0, 0, 1};
    float diffuse[4] = {0, 0, 0, 1};
    float specular[4] = {0, 0, 0, 1};
    float eyePosition[4] = {0, 0, 1, 0};
};
constexpr int lightCount = 8;

// Client arrays and their indices are kept: each upload goes into a buffer
// of its own with a copy of its bytes, and a later draw of the same bytes
// from the same place (a mesh drawn again, in this frame's second pass or the
// next frame) binds that buffer instead of uploading again. So many of each
// kind, the least recently used given up first; WebGL never lets one buffer
// serve both kinds.
constexpr int keptArrayCount = 32;
constexpr int keptIndexCount = 16;

struct CopiedImage {
    GLuint texture;
    GLenum internal;
    GLsizei width, height;
};

struct KeptUpload {
    const void* source = nullptr;
    size_t bytes = 0;
    std::vector<unsigned char> copy;
    GLuint buffer = 0;
    uint64_t lastUse = 0;
};

// What the layer last handed the context, so that a call that would change
// nothing is not made: a browser's WebGL call costs microseconds of its own
// (checks, then a command for the GPU process), and the show's frames make
// thousands. Uniforms are the program's own; the attribute bindings are the
// one vertex array's, and the attributes' current values the context's.
struct KeptValues {
    bool known = false;
    float values[16] = {};
};
struct ProgramUniforms {
    KeptValues mvp, modelView, normalRows, sceneColour, ambient, diffuse, specular, lightPosition, sphere, pointSize;
};
struct AttributeBinding {
    bool known = false;
    bool enabled = false;
    GLuint buffer = 0;
    GLint size = 0;
    GLsizei stride = 0;
    size_t offset = 0;
    KeptValues current; // the value a disabled array takes
};

struct FixedGlState {
    EsCalls es;
    bool running = false;
    // Matrices: column-major, single precision.
    GLenum matrixMode = GL_MODELVIEW;
    float modelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Current attributes.
    float colour[4] = {1, 1, 1, 1};
    float normal[3] = {0, 0, 1};
    float texCoord[4] = {0, 0, 0, 1};
    // Fixed-function enables.
    bool texture2d = false;
    bool lighting = false;
    bool texGenS = false, texGenT = false;
    GLint texGenModeS = GL_EYE_LINEAR, texGenModeT = GL_EYE_LINEAR;
    // Light 0's defaults differ (white diffuse and specular).
    Light lights[lightCount] = {{false, {0, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 1, 0}}};
    ClientArray vertexArray, normalArray, colourArray, texCoordArray;
    // The raster position as the 1.1 pipeline reports it.
    float rasterPosition[4] = {0, 0, 0, 1};
    float lineWidth = 1.0f, pointSize = 1.0f; // glLineWidth, glPointSize (see fixedLineWidth)
    bool cullFace = false;                    // GL_CULL_FACE, which the quads of wide lines must not meet
    std::vector<float> wideLines;             // their vertices: clip x, y, z, w, then r, g, b, a
    GLint viewport[4] = {0, 0, 800, 600}; // read from the context at start
    // What a present saves and puts back (onPresentStateRead), and what the
    // show reads back, kept here: a browser's WebGL answers a query of it
    // only after its GPU process has caught up with every call before.
    // Read from the context at start, then set through the layer alone.
    float clearColour[4] = {0, 0, 0, 0};
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    bool scissorTest = false;
    GLint scissorBox[4] = {0, 0, 800, 600};
    float maxAnisotropy = -1; // GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, asked once (-1: not yet)
    // The batch being gathered.
    Batch batch = Batch::None;
    bool inBegin = false;
    GLenum beginMode = GL_TRIANGLES;
    size_t beginFirst = 0;
    std::vector<Vertex> vertices;
    // Indices only once a quad is in the batch; before, the vertices are
    // drawn in order.
    bool indexed = false;
    std::vector<GLuint> indices;
    // Whether any vertex's normal, colour or texture coordinate differs from
    // the first one's: if none does, only the positions are sent, as the 1.1
    // driver sends only what changes between its vertices.
    bool attributesVary = false;
    bool coloursVary = false; // the same for the colour alone
    std::vector<float> positions;
    // GL objects.
    GLuint vertexArrayObject = 0;
    GLuint vertexBuffer = 0, indexBuffer = 0;
    KeptUpload keptArrays[keptArrayCount], keptIndices[keptIndexCount];
    // The 2-D texture bound, and the textures whose level 0 a copy from the
    // frame made (glCopyTexImage2D): a copy of the same size and format into
    // one of them again copies into the image it has (glCopyTexSubImage2D)
    // rather than making a new one, the same pixels without a new image.
    GLuint boundTexture = 0;
    std::vector<CopiedImage> copiedImages;
    uint64_t uploadClock = 0;
    uint64_t drawStart = 0; // uploadClock as the draw began: its own buffers are not given up
    ShaderProgram programs[shaderVariantCount]; // all built at start
    ProgramUniforms uniforms[shaderVariantCount]; // what each was last handed
    AttributeBinding attributes[4];               // by attribute location
    GLuint boundArrayBuffer = 0, boundIndexBuffer = 0;
    int currentProgram = -1;
    int lastDrawProgram = -1; // the variant of the last draw (tests)
    std::vector<GLuint> scratchIndices;
    FixedGlCounters counters;
};
FixedGlState fixedGl;

void resetState() {
    EsCalls es = fixedGl.es;
    fixedGl = FixedGlState{};
    fixedGl.es = es;
}

// The default material and light model (never changed by the show).
constexpr float materialAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
constexpr float materialDiffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
constexpr float materialSpecular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr float materialEmission[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr float lightModelAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};

// ---- Matrices --------------------------------------------------------------------------
// As the 1.1 pipeline forms them: products in single precision, each element
// a0 b0 + a1 b1 + a2 b2 + a3 b3 summed left to right; where both matrices keep
// the last row (0, 0, 0, 1) the last term of the first three columns is left
// out and the last row set, as its 3-D product does.

float& at(float* m, int row, int column) { return m[column * 4 + row]; }
float at(const float* m, int row, int column) { return m[column * 4 + row]; }

bool lastRowIsUnit(const float* m) { return m[3] == 0 && m[7] == 0 && m[11] == 0 && m[15] == 1; }

void multiply(float* product, const float* a, const float* b) {
    float out[16];
    const bool affine = lastRowIsUnit(a) && lastRowIsUnit(b);
    for (int i = 0; i < 4; ++i) {
        const float ai0 = at(a, i, 0), ai1 = at(a, i, 1), ai2 = at(a, i, 2), ai3 = at(a, i, 3);
        if (affine) {
            if (i == 3)
                break;
            at(out, i, 0) = ai0 * at(b, 0, 0) + ai1 * at(b, 1, 0) + ai2 * at(b, 2, 0);
            at(out, i, 1) = ai0 * at(b, 0, 1) + ai1 * at(b, 1, 1) + ai2 * at(b, 2, 1);
            at(out, i, 2) = ai0 * at(b, 0, 2) + ai1 * at(b, 1, 2) + ai2 * at(b, 2, 2);
            at(out, i, 3) = ai0 * at(b, 0, 3) + ai1 * at(b, 1, 3) + ai2 * at(b, 2, 3) + ai3;
        } else {
            for (int j = 0; j < 4; ++j)
                at(out, i, j) = ai0 * at(b, 0, j) + ai1 * at(b, 1, j) + ai2 * at(b, 2, j) + ai3 * at(b, 3, j);
        }
    }
    if (affine) {
        at(out, 3, 0) = 0;
        at(out, 3, 1) = 0;
        at(out, 3, 2) = 0;
        at(out, 3, 3) = 1;
    }
    std::memcpy(product, out, sizeof out);
}

float* currentMatrix() {
    if (fixedGl.matrixMode == GL_PROJECTION)
        return fixedGl.projection;
    if (fixedGl.matrixMode == GL_MODELVIEW)
        return fixedGl.modelView;
    return nullptr; // the texture matrix: only ever reset, so always identity
}

// The rotation of glRotatef: sine and cosine of the angle in single
// precision, axis-aligned rotations built directly, others from the unit axis.
void rotation(float m[16], float angle, float x, float y, float z) {
    const float s = std::sin(static_cast<float>(angle * pi / 180.0));
    const float c = std::cos(static_cast<float>(angle * pi / 180.0));
    std::memcpy(m, identity, sizeof identity);
    bool done = false;
    if (x == 0.0f) {
        if (y == 0.0f) {
            if (z != 0.0f) {
                done = true;
                at(m, 0, 0) = c;
                at(m, 1, 1) = c;
                at(m, 0, 1) = z < 0.0f ? s : -s;
                at(m, 1, 0) = z < 0.0f ? -s : s;
            }
        } else if (z == 0.0f) {
            done = true;
            at(m, 0, 0) = c;
            at(m, 2, 2) = c;
            at(m, 0, 2) = y < 0.0f ? -s : s;
            at(m, 2, 0) = y < 0.0f ? s : -s;
        }
    } else if (y == 0.0f && z == 0.0f) {
        done = true;
        at(m, 1, 1) = c;
        at(m, 2, 2) = c;
        at(m, 1, 2) = x < 0.0f ? s : -s;
        at(m, 2, 1) = x < 0.0f ? -s : s;
    }
    if (done)
        return;
    const float mag = std::sqrt(x * x + y * y + z * z);
    if (mag <= 1.0e-4f)
        return;
    x /= mag;
    y /= mag;
    z /= mag;
    const float xx = x * x, yy = y * y, zz = z * z, xy = x * y, yz = y * z, zx = z * x;
    const float xs = x * s, ys = y * s, zs = z * s, oneC = 1.0f - c;
    at(m, 0, 0) = (oneC * xx) + c;
    at(m, 0, 1) = (oneC * xy) - zs;
    at(m, 0, 2) = (oneC * zx) + ys;
    at(m, 1, 0) = (oneC * xy) + zs;
    at(m, 1, 1) = (oneC * yy) + c;
    at(m, 1, 2) = (oneC * yz) - xs;
    at(m, 2, 0) = (oneC * zx) - ys;
    at(m, 2, 1) = (oneC * yz) + xs;
    at(m, 2, 2) = (oneC * zz) + c;
}

float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float square(float v) { return v * v; }

// The rows of the model-view's inverse transpose (the normal matrix), from
// the inverse the 1.1 pipeline keeps: for a rotation with translation (every
// camera of the show) the inverse's 3 x 3 is the transpose, so the rows are
// the model-view's own; a uniform scale divides by the squared scale; any
// other 3-D matrix takes the adjugate over the determinant.
void normalRows(const float* m, float rows[9]) {
    float inv[16];
    std::memcpy(inv, identity, sizeof identity);
    const bool threeD = lastRowIsUnit(m);
    bool rotationOnly = false, uniformScale = false, general = !threeD;
    if (threeD) {
        const float c1 = dot3(m, m), c2 = dot3(m + 4, m + 4), c3 = dot3(m + 8, m + 8), d1 = dot3(m, m + 4);
        bool scaled = false;
        if (square(c1 - c2) < square(1e-6f) && square(c1 - c3) < square(1e-6f)) {
            if (square(c1 - 1.0f) > square(1e-6f))
                uniformScale = true;
        } else {
            scaled = true;
        }
        bool rotation = false;
        if (square(d1) < square(1e-6f)) {
            float cp[3] = {m[1] * m[6] - m[2] * m[5], m[2] * m[4] - m[0] * m[6], m[0] * m[5] - m[1] * m[4]};
            cp[0] -= m[8];
            cp[1] -= m[9];
            cp[2] -= m[10];
            rotation = dot3(cp, cp) < square(1e-6f);
        }
        rotationOnly = rotation && !scaled;
        general = !rotation || scaled;
        if (rotation && scaled)
            uniformScale = false;
    }
    if (!general && uniformScale) {
        float scale = at(m, 0, 0) * at(m, 0, 0) + at(m, 0, 1) * at(m, 0, 1) + at(m, 0, 2) * at(m, 0, 2);
        scale = scale == 0.0f ? 0.0f : 1.0f / scale;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                at(inv, r, c) = scale * at(m, c, r);
    } else if (!general && rotationOnly) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                at(inv, r, c) = at(m, c, r);
    } else {
        // The adjugate over the determinant, the positive and negative terms
        // of the determinant summed apart.
        float pos = 0, neg = 0, t;
        auto add = [&](float v) { (v >= 0.0f ? pos : neg) += v; };
        t = at(m, 0, 0) * at(m, 1, 1) * at(m, 2, 2);
        add(t);
        t = at(m, 1, 0) * at(m, 2, 1) * at(m, 0, 2);
        add(t);
        t = at(m, 2, 0) * at(m, 0, 1) * at(m, 1, 2);
        add(t);
        t = -at(m, 2, 0) * at(m, 1, 1) * at(m, 0, 2);
        add(t);
        t = -at(m, 1, 0) * at(m, 0, 1) * at(m, 2, 2);
        add(t);
        t = -at(m, 0, 0) * at(m, 2, 1) * at(m, 1, 2);
        add(t);
        float det = pos + neg;
        if (std::fabs(det) >= 1e-25f) {
            det = 1.0f / det;
            at(inv, 0, 0) = ((at(m, 1, 1) * at(m, 2, 2) - at(m, 2, 1) * at(m, 1, 2)) * det);
            at(inv, 0, 1) = (-(at(m, 0, 1) * at(m, 2, 2) - at(m, 2, 1) * at(m, 0, 2)) * det);
            at(inv, 0, 2) = ((at(m, 0, 1) * at(m, 1, 2) - at(m, 1, 1) * at(m, 0, 2)) * det);
            at(inv, 1, 0) = (-(at(m, 1, 0) * at(m, 2, 2) - at(m, 2, 0) * at(m, 1, 2)) * det);
            at(inv, 1, 1) = ((at(m, 0, 0) * at(m, 2, 2) - at(m, 2, 0) * at(m, 0, 2)) * det);
            at(inv, 1, 2) = (-(at(m, 0, 0) * at(m, 1, 2) - at(m, 1, 0) * at(m, 0, 2)) * det);
            at(inv, 2, 0) = ((at(m, 1, 0) * at(m, 2, 1) - at(m, 2, 0) * at(m, 1, 1)) * det);
            at(inv, 2, 1) = (-(at(m, 0, 0) * at(m, 2, 1) - at(m, 2, 0) * at(m, 0, 1)) * det);
            at(inv, 2, 2) = ((at(m, 0, 0) * at(m, 1, 1) - at(m, 1, 0) * at(m, 0, 1)) * det);
        }
    }
    // Row i of the inverse's transpose is column i of the inverse.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            rows[3 * i + j] = at(inv, j, i);
}

void modelViewProjection(float out[16]) { multiply(out, fixedGl.projection, fixedGl.modelView); }

// ---- Start and stop ------------------------------------------------------------------------

bool load(FixedGlLookup lookup, const char** error) {
    static char message[160];
    bool ok = true;
#define ZYN_ES_LOAD(type, name)                                                                                       \
    fixedGl.es.name = reinterpret_cast<decltype(fixedGl.es.name)>(lookup("gl" #name));                               \
    if (!fixedGl.es.name && ok) {                                                                                     \
        std::snprintf(message, sizeof message, "the OpenGL ES context has no gl%s", #name);                           \
        ok = false;                                                                                                   \
    }
    ZYN_ES_CALLS(ZYN_ES_LOAD)
#undef ZYN_ES_LOAD
    if (!ok)
        *error = message;
    return ok;
}

// Every program of the family, built before the first draw: a program that
// does not build is the open's failure, with the compiler's first line, and
// never a draw with no program (a blank show that would end well).
bool buildPrograms(const char** error) {
    static char message[320];
    for (int i = 0; i < shaderVariantCount; ++i) {
        std::string log;
        if (buildShaderProgram(fixedGl.es, shaderVariants[i], fixedGl.programs[i], log))
            continue;
        const std::string first = log.substr(0, log.find('\n'));
        std::snprintf(message, sizeof message, "the %s program does not build: %s", shaderVariants[i].name,
                      first.empty() ? "the compiler gave no reason" : first.c_str());
        *error = message;
        return false;
    }
    fixedGl.es.UseProgram(0);
    return true;
}
} // namespace

namespace {
// The present's reader (display.h): the state as the layer keeps it.
bool presentState(PresentSavedState& s) {
    if (!fixedGl.running)
        return false;
    std::memcpy(s.clear, fixedGl.clearColour, sizeof s.clear);
    for (int i = 0; i < 4; ++i)
        s.mask[i] = fixedGl.colourMask[i] == GL_TRUE;
    s.scissor = fixedGl.scissorTest;
    std::memcpy(s.box, fixedGl.scissorBox, sizeof s.box);
    return true;
}
} // namespace

bool startFixedGl(FixedGlLookup lookup, const char** error) {
    stopFixedGl(); // the calls stay on 1.1 unless this start succeeds
    if (!load(lookup, error))
        return false;
    resetState();
    EsCalls& es = fixedGl.es;
    es.GetIntegerv(GL_VIEWPORT, fixedGl.viewport);
    es.GetFloatv(GL_COLOR_CLEAR_VALUE, fixedGl.clearColour);
    es.GetBooleanv(GL_COLOR_WRITEMASK, fixedGl.colourMask);
    es.GetIntegerv(GL_SCISSOR_BOX, fixedGl.scissorBox);
    fixedGl.scissorTest = es.IsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    es.GenVertexArrays(1, &fixedGl.vertexArrayObject);
    // The layer's one vertex array stays bound: nothing else draws from one.
    es.BindVertexArray(fixedGl.vertexArrayObject);
    es.GenBuffers(1, &fixedGl.vertexBuffer);
    es.GenBuffers(1, &fixedGl.indexBuffer);
    for (KeptUpload& k : fixedGl.keptArrays)
        es.GenBuffers(1, &k.buffer);
    for (KeptUpload& k : fixedGl.keptIndices)
        es.GenBuffers(1, &k.buffer);
    if (!buildPrograms(error))
        return false;
    fixedGl.running = true;
    glRoute.layer = true;
    onPresentStateRead(presentState);
    return true;
}

void stopFixedGl() {
    onPresentStateRead(nullptr);
    glRoute.layer = false;
    fixedGl.running = false;
}

bool fixedGlRunning() { return fixedGl.running; }

// ---- Drawing a batch ----------------------------------------------------------------------------

namespace {
const Light* activeLight() {
    for (const Light& l : fixedGl.lights)
        if (l.enabled)
            return &l;
    return nullptr;
}

bool sphereMapping() {
    return (fixedGl.texGenS && fixedGl.texGenModeS == GL_SPHERE_MAP) ||
           (fixedGl.texGenT && fixedGl.texGenModeT == GL_SPHERE_MAP);
}

// The light's products with the default material, and the scene colour, as
// the 1.1 pipeline forms them on the processor.
struct LightTerms {
    float sceneColour[4], ambient[4], diffuse[4], specular[4], position[4];
};
LightTerms lightTerms() {
    LightTerms t{};
    for (int i = 0; i < 3; ++i)
        t.sceneColour[i] = lightModelAmbient[i] * materialAmbient[i] + materialEmission[i];
    t.sceneColour[3] = materialDiffuse[3];
    if (const Light* l = activeLight()) {
        for (int i = 0; i < 4; ++i) {
            t.ambient[i] = l->ambient[i] * materialAmbient[i];
            t.diffuse[i] = l->diffuse[i] * materialDiffuse[i];
            t.specular[i] = l->specular[i] * materialSpecular[i];
            t.position[i] = l->eyePosition[i];
        }
    }
    return t;
}

// True (and the values kept) when n values differ from what was kept.
bool changes(KeptValues& kept, const float* v, size_t n) {
    if (kept.known && std::memcmp(kept.values, v, n * sizeof(float)) == 0)
        return false;
    std::memcpy(kept.values, v, n * sizeof(float));
    kept.known = true;
    return true;
}

void uniform4(GLint location, KeptValues& kept, GLsizei count, const float* v) {
    if (changes(kept, v, 4 * static_cast<size_t>(count)))
        fixedGl.es.Uniform4fv(location, count, v);
}

void bindBuffer(GLenum target, GLuint buffer) {
    GLuint& bound = target == GL_ARRAY_BUFFER ? fixedGl.boundArrayBuffer : fixedGl.boundIndexBuffer;
    if (bound == buffer)
        return;
    fixedGl.es.BindBuffer(target, buffer);
    bound = buffer;
}

// Binds the program for the current state and hands it the state;
// oneColour when every vertex of the draw has the same colour.
void useProgram(bool oneColour) {
    EsCalls& es = fixedGl.es;
    const bool texture = fixedGl.texture2d;
    const int index = shaderVariantIndex(fixedGl.lighting, texture, texture && sphereMapping(), oneColour);
    ShaderProgram& p = fixedGl.programs[index];
    fixedGl.lastDrawProgram = index;
    if (fixedGl.currentProgram != index) {
        es.UseProgram(p.program);
        fixedGl.currentProgram = index;
    }
    ProgramUniforms& u = fixedGl.uniforms[index];
    float mvp[16];
    modelViewProjection(mvp);
    uniform4(p.mvp, u.mvp, 4, mvp);
    if (p.modelView >= 0 && changes(u.modelView, fixedGl.modelView, 16)) {
        es.Uniform4fv(p.modelView, 4, fixedGl.modelView);
        float rows[9];
        normalRows(fixedGl.modelView, rows);
        if (changes(u.normalRows, rows, 9))
            es.Uniform3fv(p.normalRows, 3, rows);
    }
    if (p.sceneColour >= 0) {
        LightTerms t = lightTerms();
        uniform4(p.sceneColour, u.sceneColour, 1, t.sceneColour);
        uniform4(p.ambient, u.ambient, 1, t.ambient);
        uniform4(p.diffuse, u.diffuse, 1, t.diffuse);
        uniform4(p.specular, u.specular, 1, t.specular);
        uniform4(p.lightPosition, u.lightPosition, 1, t.position);
    }
    if (p.sphere >= 0) {
        const float on[2] = {fixedGl.texGenS && fixedGl.texGenModeS == GL_SPHERE_MAP ? 1.0f : 0.0f,
                             fixedGl.texGenT && fixedGl.texGenModeT == GL_SPHERE_MAP ? 1.0f : 0.0f};
        if (changes(u.sphere, on, 2))
            es.Uniform2fv(p.sphere, 1, on);
    }
    // 1.1's aliased points are squares of the size rounded, at least 1.
    const float size = std::max(1.0f, std::floor(fixedGl.pointSize + 0.5f));
    if (p.pointSize >= 0 && changes(u.pointSize, &size, 1))
        es.Uniform1f(p.pointSize, size);
}

GLenum batchMode(Batch b) {
    switch (b) {
    case Batch::Lines: return GL_LINES;
    case Batch::Points: return GL_POINTS;
    default: return GL_TRIANGLES;
    }
}

Batch batchOf(GLenum mode) {
    switch (mode) {
    case GL_LINES: return Batch::Lines;
    case GL_POINTS: return Batch::Points;
    default: return Batch::Triangles;
    }
}
} // namespace

namespace {
// The attribute from the bound array buffer (floats).
void pointAt(GLuint attribute, GLint size, GLsizei stride, size_t offset) {
    EsCalls& es = fixedGl.es;
    AttributeBinding& a = fixedGl.attributes[attribute];
    if (!a.known || !a.enabled)
        es.EnableVertexAttribArray(attribute);
    if (!a.known || a.buffer != fixedGl.boundArrayBuffer || a.size != size || a.stride != stride || a.offset != offset)
        es.VertexAttribPointer(attribute, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    a.known = true;
    a.enabled = true;
    a.buffer = fixedGl.boundArrayBuffer;
    a.size = size;
    a.stride = stride;
    a.offset = offset;
}

// The attribute's array off: every vertex takes the value (4 floats).
void holdAt(GLuint attribute, const float* value) {
    EsCalls& es = fixedGl.es;
    AttributeBinding& a = fixedGl.attributes[attribute];
    if (!a.known || a.enabled)
        es.DisableVertexAttribArray(attribute);
    if (!a.known) {
        a.buffer = 0;
        a.size = 0; // the pointer is not known: the next pointAt sets it
    }
    a.known = true;
    a.enabled = false;
    if (changes(a.current, value, 4))
        es.VertexAttrib4fv(attribute, value);
}

// ---- Wide lines --------------------------------------------------------------------------------------
//
// 1.1 draws an aliased line of width w (rounded, at least 1) as w pixels
// across its minor axis in every column (x-major) or row (y-major) it
// covers: a parallelogram whose two long sides lie w / 2 above and below the
// line in window space. The layer forms those quads on the processor in clip
// space (the offset times each end's w, so that the GPU's clipping and depth
// stay the line's) and draws them as triangles with an identity
// model-view-projection. Only for what the show draws wide: unlit and
// untextured lines (the others keep ES's own 1-pixel lines).

// A point through the columns of the model-view-projection: x first, then
// each column added to the sum so far, as the vertex stage does.
void clipOf(const float* m, const float p[4], float out[4]) {
    for (int i = 0; i < 4; ++i)
        out[i] = m[i] * p[0];
    for (int c = 1; c < 4; ++c)
        for (int i = 0; i < 4; ++i)
            out[i] = m[4 * c + i] * p[c] + out[i];
}

int wideLineWidth() {
    if (fixedGl.lighting || fixedGl.texture2d)
        return 1;
    return static_cast<int>(std::max(1.0f, std::floor(fixedGl.lineWidth + 0.5f)));
}

// The line a b (object space, with their colours) as two triangles into
// fixedGl.wideLines; the part behind the eye (clip w below a tiny bound) is
// cut first, as the half-width would turn over there.
void addWideLine(const float* mvp, const float a[4], const float b[4], const float ca[4], const float cb[4],
                 float width) {
    float p[2][4], c[2][4];
    clipOf(mvp, a, p[0]);
    clipOf(mvp, b, p[1]);
    std::memcpy(c[0], ca, sizeof c[0]);
    std::memcpy(c[1], cb, sizeof c[1]);
    constexpr float nearest = 1e-5f;
    if (p[0][3] < nearest && p[1][3] < nearest)
        return;
    for (int e = 0; e < 2; ++e) {
        if (p[e][3] >= nearest)
            continue;
        const int o = 1 - e;
        const float t = (nearest - p[e][3]) / (p[o][3] - p[e][3]);
        for (int i = 0; i < 4; ++i) {
            p[e][i] += t * (p[o][i] - p[e][i]);
            c[e][i] += t * (c[o][i] - c[e][i]);
        }
    }
    const float vw = static_cast<float>(fixedGl.viewport[2]), vh = static_cast<float>(fixedGl.viewport[3]);
    const float dx = (p[1][0] / p[1][3] - p[0][0] / p[0][3]) * vw;
    const float dy = (p[1][1] / p[1][3] - p[0][1] / p[0][3]) * vh;
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    // Half the width in clip units a unit of w: the window's w / 2 pixels.
    const int axis = xMajor ? 1 : 0;
    const float half = 0.5f * width * 2.0f / (xMajor ? vh : vw);
    float corner[4][4];
    const int order[4][2] = {{0, -1}, {0, 1}, {1, 1}, {1, -1}}; // end, side
    for (int k = 0; k < 4; ++k) {
        std::memcpy(corner[k], p[order[k][0]], sizeof corner[k]);
        corner[k][axis] += static_cast<float>(order[k][1]) * half * p[order[k][0]][3];
    }
    for (int k : {0, 1, 2, 0, 2, 3}) {
        fixedGl.wideLines.insert(fixedGl.wideLines.end(), corner[k], corner[k] + 4);
        const float* colour = c[order[k][0]];
        fixedGl.wideLines.insert(fixedGl.wideLines.end(), colour, colour + 4);
    }
}

// Draws what addWideLine gathered: culling off (a line has no side), the
// model-view-projection the identity for this draw (the next draw sets its
// own).
void drawWideLines(bool oneColour) {
    std::vector<float>& v = fixedGl.wideLines;
    if (v.empty())
        return;
    EsCalls& es = fixedGl.es;
    useProgram(oneColour);
    uniform4(fixedGl.programs[fixedGl.currentProgram].mvp, fixedGl.uniforms[fixedGl.currentProgram].mvp, 4, identity);
    bindBuffer(GL_ARRAY_BUFFER, fixedGl.vertexBuffer);
    const size_t bytes = v.size() * sizeof(float);
    es.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), v.data(), GL_STREAM_DRAW);
    pointAt(attributePosition, 4, 8 * sizeof(float), 0);
    pointAt(attributeColour, 4, 8 * sizeof(float), 4 * sizeof(float));
    const float normal[4] = {fixedGl.normal[0], fixedGl.normal[1], fixedGl.normal[2], 0.0f};
    const float texCoord[4] = {fixedGl.texCoord[0], fixedGl.texCoord[1], 0.0f, 1.0f};
    holdAt(attributeNormal, normal);
    holdAt(attributeTexCoord, texCoord);
    if (fixedGl.cullFace)
        es.Disable(GL_CULL_FACE);
    es.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size() / 8));
    if (fixedGl.cullFace)
        es.Enable(GL_CULL_FACE);
    fixedGl.counters.draws += 1;
    fixedGl.counters.vertices += v.size() / 8;
    fixedGl.counters.uploads += 1;
    fixedGl.counters.bytes += bytes;
    v.clear();
}

// The gathered batch of lines, wide: true when drawn so.
bool flushWideLines() {
    const int width = wideLineWidth();
    if (fixedGl.batch != Batch::Lines || width <= 1)
        return false;
    float mvp[16];
    modelViewProjection(mvp);
    const std::vector<Vertex>& v = fixedGl.vertices;
    const size_t n = fixedGl.indexed ? fixedGl.indices.size() : v.size();
    auto at = [&](size_t i) -> const Vertex& { return v[fixedGl.indexed ? fixedGl.indices[i] : i]; };
    for (size_t i = 0; i + 1 < n; i += 2) {
        const Vertex &a = at(i), &b = at(i + 1);
        const float pa[4] = {a.position[0], a.position[1], a.position[2], 1.0f};
        const float pb[4] = {b.position[0], b.position[1], b.position[2], 1.0f};
        addWideLine(mvp, pa, pb, a.colour, b.colour, static_cast<float>(width));
    }
    drawWideLines(!fixedGl.coloursVary);
    return true;
}
} // namespace

void fixedFlushBatch() {
    if (!fixedGl.running || fixedGl.inBegin)
        return;
    if (fixedGl.vertices.empty() || (fixedGl.indexed && fixedGl.indices.empty())) {
        fixedGl.vertices.clear();
        fixedGl.indices.clear();
        fixedGl.indexed = false;
        fixedGl.batch = Batch::None;
        return;
    }
    if (flushWideLines()) {
        fixedGl.vertices.clear();
        fixedGl.indices.clear();
        fixedGl.indexed = false;
        fixedGl.batch = Batch::None;
        return;
    }
    EsCalls& es = fixedGl.es;
    useProgram(!fixedGl.coloursVary);
    bindBuffer(GL_ARRAY_BUFFER, fixedGl.vertexBuffer);
    const std::vector<Vertex>& v = fixedGl.vertices;
    size_t vertexBytes = 0;
    if (fixedGl.attributesVary) {
        vertexBytes = v.size() * sizeof(Vertex);
        es.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), v.data(), GL_STREAM_DRAW);
        const GLsizei stride = sizeof(Vertex);
        pointAt(attributePosition, 3, stride, offsetof(Vertex, position));
        pointAt(attributeNormal, 3, stride, offsetof(Vertex, normal));
        pointAt(attributeColour, 4, stride, offsetof(Vertex, colour));
        pointAt(attributeTexCoord, 2, stride, offsetof(Vertex, texCoord));
    } else {
        std::vector<float>& p = fixedGl.positions;
        p.resize(3 * v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            p[3 * i] = v[i].position[0];
            p[3 * i + 1] = v[i].position[1];
            p[3 * i + 2] = v[i].position[2];
        }
        vertexBytes = p.size() * sizeof(float);
        es.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), p.data(), GL_STREAM_DRAW);
        pointAt(attributePosition, 3, 3 * sizeof(float), 0);
        const float normal[4] = {v[0].normal[0], v[0].normal[1], v[0].normal[2], 0.0f};
        const float texCoord[4] = {v[0].texCoord[0], v[0].texCoord[1], 0.0f, 1.0f};
        holdAt(attributeNormal, normal);
        holdAt(attributeColour, v[0].colour);
        holdAt(attributeTexCoord, texCoord);
    }
    size_t indexBytes = 0;
    if (fixedGl.indexed) {
        bindBuffer(GL_ELEMENT_ARRAY_BUFFER, fixedGl.indexBuffer);
        indexBytes = fixedGl.indices.size() * sizeof(GLuint);
        es.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes), fixedGl.indices.data(),
                      GL_STREAM_DRAW);
        es.DrawElements(batchMode(fixedGl.batch), static_cast<GLsizei>(fixedGl.indices.size()), GL_UNSIGNED_INT,
                        nullptr);
    } else {
        es.DrawArrays(batchMode(fixedGl.batch), 0, static_cast<GLsizei>(v.size()));
    }
    fixedGl.counters.draws += 1;
    fixedGl.counters.vertices += v.size();
    fixedGl.counters.uploads += fixedGl.indexed ? 2 : 1;
    fixedGl.counters.bytes += vertexBytes + indexBytes;
    fixedGl.vertices.clear();
    fixedGl.indices.clear();
    fixedGl.indexed = false;
    fixedGl.batch = Batch::None;
}

namespace {
// Every call that changes what a gathered vertex would be drawn with, or
// that reads or writes the frame, draws the batch first.
inline void flush() {
    if (!fixedGl.vertices.empty())
        fixedFlushBatch();
}
} // namespace

// ---- Immediate mode ---------------------------------------------------------------------------------

void fixedBegin(GLenum mode) {
    Batch b = batchOf(mode);
    if (fixedGl.batch != Batch::None && fixedGl.batch != b)
        flush();
    fixedGl.batch = b;
    fixedGl.inBegin = true;
    fixedGl.beginMode = mode;
    fixedGl.beginFirst = fixedGl.vertices.size();
}

namespace {
// The primitives of the vertices since glBegin: a quad a, b, c, d is the
// triangles a, b, d and b, c, d (the last vertex provokes), which gives the
// show's textured quads of one colour the very pixels of 1.1 on llvmpipe
// (a test quad whose corners have different colours matches 1.1 with the
// other diagonal instead: not yet explained); an unfinished primitive is
// dropped.
void closePrimitives() {
    const size_t first = fixedGl.beginFirst;
    const size_t n = fixedGl.vertices.size() - first;
    std::vector<GLuint>& out = fixedGl.indices;
    const GLuint f = static_cast<GLuint>(first);
    if (fixedGl.beginMode == GL_QUADS) {
        if (!fixedGl.indexed) {
            // The vertices before the first quad, in order.
            for (GLuint i = 0; i < f; ++i)
                out.push_back(i);
            fixedGl.indexed = true;
        }
        for (GLuint i = 0; i + 3 < n; i += 4)
            out.insert(out.end(), {f + i, f + i + 1, f + i + 3, f + i + 1, f + i + 2, f + i + 3});
        return;
    }
    size_t per = 1; // GL_POINTS
    if (fixedGl.beginMode == GL_TRIANGLES)
        per = 3;
    else if (fixedGl.beginMode == GL_LINES)
        per = 2;
    const size_t complete = n - n % per;
    if (fixedGl.indexed) {
        for (GLuint i = 0; i < complete; ++i)
            out.push_back(f + i);
    } else {
        fixedGl.vertices.resize(first + complete);
    }
}

inline void emitVertex(float x, float y, float z) {
    if (!fixedGl.inBegin)
        return;
    Vertex v;
    v.position[0] = x;
    v.position[1] = y;
    v.position[2] = z;
    std::memcpy(v.normal, fixedGl.normal, sizeof v.normal);
    std::memcpy(v.colour, fixedGl.colour, sizeof v.colour);
    std::memcpy(v.texCoord, fixedGl.texCoord, sizeof v.texCoord);
    if (fixedGl.vertices.empty()) {
        fixedGl.attributesVary = false;
        fixedGl.coloursVary = false;
    } else if (!fixedGl.attributesVary) {
        fixedGl.attributesVary = std::memcmp(v.normal, fixedGl.vertices.front().normal, 9 * sizeof(float)) != 0;
        fixedGl.coloursVary = std::memcmp(v.colour, fixedGl.vertices.front().colour, 4 * sizeof(float)) != 0;
    } else if (!fixedGl.coloursVary) {
        fixedGl.coloursVary = std::memcmp(v.colour, fixedGl.vertices.front().colour, 4 * sizeof(float)) != 0;
    }
    fixedGl.vertices.push_back(v);
}
} // namespace

void fixedEnd() {
    if (!fixedGl.inBegin)
        return;
    closePrimitives();
    fixedGl.inBegin = false;
    if (fixedGl.vertices.empty())
        fixedGl.batch = Batch::None;
}

void fixedVertex2f(GLfloat x, GLfloat y) { emitVertex(x, y, 0.0f); }
void fixedVertex3f(GLfloat x, GLfloat y, GLfloat z) { emitVertex(x, y, z); }

void fixedTexCoord2f(GLfloat s, GLfloat t) {
    fixedGl.texCoord[0] = s;
    fixedGl.texCoord[1] = t;
    fixedGl.texCoord[2] = 0.0f;
    fixedGl.texCoord[3] = 1.0f;
}
void fixedColor3f(GLfloat r, GLfloat g, GLfloat b) { fixedColor4f(r, g, b, 1.0f); }
void fixedColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    fixedGl.colour[0] = r;
    fixedGl.colour[1] = g;
    fixedGl.colour[2] = b;
    fixedGl.colour[3] = a;
}
void fixedNormal3f(GLfloat x, GLfloat y, GLfloat z) {
    fixedGl.normal[0] = x;
    fixedGl.normal[1] = y;
    fixedGl.normal[2] = z;
}

// ---- Matrices (the calls) --------------------------------------------------------------------------------

void fixedMatrixMode(GLenum mode) { fixedGl.matrixMode = mode; }

void fixedLoadIdentity() {
    if (float* m = currentMatrix()) {
        flush();
        std::memcpy(m, identity, sizeof identity);
    }
}

void fixedRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    float* m = currentMatrix();
    if (!m || angle == 0.0f)
        return;
    flush();
    float r[16];
    rotation(r, angle, x, y, z);
    multiply(m, m, r);
}

void fixedTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    float* m = currentMatrix();
    if (!m)
        return;
    flush();
    m[12] = m[0] * x + m[4] * y + m[8] * z + m[12];
    m[13] = m[1] * x + m[5] * y + m[9] * z + m[13];
    m[14] = m[2] * x + m[6] * y + m[10] * z + m[14];
    m[15] = m[3] * x + m[7] * y + m[11] * z + m[15];
}

void fixedTranslated(GLdouble x, GLdouble y, GLdouble z) {
    fixedTranslatef(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

namespace {
// A general product: the 1.1 pipeline takes an arbitrary matrix as general,
// with the four-term sums.
void multiplyGeneral(float* m, const float* b) {
    float out[16];
    for (int i = 0; i < 4; ++i) {
        const float ai0 = at(m, i, 0), ai1 = at(m, i, 1), ai2 = at(m, i, 2), ai3 = at(m, i, 3);
        for (int j = 0; j < 4; ++j)
            at(out, i, j) = ai0 * at(b, 0, j) + ai1 * at(b, 1, j) + ai2 * at(b, 2, j) + ai3 * at(b, 3, j);
    }
    std::memcpy(m, out, sizeof out);
}
} // namespace

void fixedMultMatrixf(const GLfloat* values) {
    float* m = currentMatrix();
    if (!m)
        return;
    flush();
    multiplyGeneral(m, values);
}

void fixedMultMatrixd(const GLdouble* values) {
    float f[16];
    for (int i = 0; i < 16; ++i)
        f[i] = static_cast<float>(values[i]);
    fixedMultMatrixf(f);
}

// gluOrtho2D is glOrtho with near -1 and far 1, its arguments in single
// precision.
void fixedOrtho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top) {
    float* m = currentMatrix();
    if (!m)
        return;
    flush();
    const float l = static_cast<float>(left), r = static_cast<float>(right);
    const float b = static_cast<float>(bottom), t = static_cast<float>(top);
    const float n = -1.0f, f = 1.0f;
    float o[16] = {};
    at(o, 0, 0) = 2.0f / (r - l);
    at(o, 0, 3) = -(r + l) / (r - l);
    at(o, 1, 1) = 2.0f / (t - b);
    at(o, 1, 3) = -(t + b) / (t - b);
    at(o, 2, 2) = -2.0f / (f - n);
    at(o, 2, 3) = -(f + n) / (f - n);
    at(o, 3, 3) = 1.0f;
    multiply(m, m, o);
}

// ---- Client arrays -----------------------------------------------------------------------------------------

namespace {
ClientArray* clientArray(GLenum a) {
    switch (a) {
    case GL_VERTEX_ARRAY: return &fixedGl.vertexArray;
    case GL_NORMAL_ARRAY: return &fixedGl.normalArray;
    case GL_COLOR_ARRAY: return &fixedGl.colourArray;
    case GL_TEXTURE_COORD_ARRAY: return &fixedGl.texCoordArray;
    default: return nullptr;
    }
}

void setPointer(ClientArray& a, GLint size, GLenum type, GLsizei stride, const void* p) {
    a.size = size;
    a.type = type;
    a.stride = stride;
    a.pointer = p;
}

// Copies elements 0 ... count - 1 of an enabled array into its buffer and
// points the attribute at it; a disabled array's attribute takes the current
// value, as in the 1.1 pipeline.
// Element i of a client array of floats into out[4] (missing components
// 0, 0, 0, 1), or the current value when the array is off.
void arrayElement(const ClientArray& a, size_t i, const float* current, float out[4]) {
    if (!a.enabled || !a.pointer) {
        std::memcpy(out, current, 4 * sizeof(float));
        return;
    }
    const size_t stride = a.stride ? static_cast<size_t>(a.stride) : static_cast<size_t>(a.size) * sizeof(float);
    const float* e = reinterpret_cast<const float*>(static_cast<const char*>(a.pointer) + i * stride);
    const float defaults[4] = {0, 0, 0, 1};
    for (int k = 0; k < 4; ++k)
        out[k] = k < a.size ? e[k] : defaults[k];
}

// GL_LINES from the client arrays, wide (see addWideLine).
void drawArrayLinesWide(GLint vertexCount, const GLuint* indices, GLsizei indexCount) {
    float mvp[16];
    modelViewProjection(mvp);
    const float width = static_cast<float>(wideLineWidth());
    const size_t n = indices ? static_cast<size_t>(indexCount) : static_cast<size_t>(vertexCount);
    const float origin[4] = {0, 0, 0, 1};
    for (size_t i = 0; i + 1 < n; i += 2) {
        const size_t ia = indices ? indices[i] : i, ib = indices ? indices[i + 1] : i + 1;
        float a[4], b[4], ca[4], cb[4];
        arrayElement(fixedGl.vertexArray, ia, origin, a);
        arrayElement(fixedGl.vertexArray, ib, origin, b);
        arrayElement(fixedGl.colourArray, ia, fixedGl.colour, ca);
        arrayElement(fixedGl.colourArray, ib, fixedGl.colour, cb);
        addWideLine(mvp, a, b, ca, cb, width);
    }
    drawWideLines(!fixedGl.colourArray.enabled);
}

// Binds a buffer (of target's kind) that holds these bytes: a kept one that
// holds them already, or the least recently used, which gets them.
void bindKept(GLenum target, const void* source, size_t bytes) {
    const bool indices = target == GL_ELEMENT_ARRAY_BUFFER;
    KeptUpload* kept = indices ? fixedGl.keptIndices : fixedGl.keptArrays;
    const int count = indices ? keptIndexCount : keptArrayCount;
    // The one that holds them, else the least recently used of those whose
    // copy has room (so that after the first frames the copies stop
    // growing: a frame allocates nothing), else the least recently used.
    KeptUpload *use = nullptr, *roomy = nullptr, *oldest = &kept[0];
    for (int i = 0; i < count && !use; ++i) {
        KeptUpload& k = kept[i];
        if (k.source == source && k.bytes == bytes)
            use = &k;
        else if (k.copy.capacity() >= bytes && k.lastUse <= fixedGl.drawStart && (!roomy || k.lastUse < roomy->lastUse))
            roomy = &k;
        if (k.lastUse < oldest->lastUse)
            oldest = &k;
    }
    const bool held = use != nullptr;
    if (!use)
        use = roomy ? roomy : oldest;
    use->lastUse = ++fixedGl.uploadClock;
    bindBuffer(target, use->buffer);
    if (held && std::memcmp(use->copy.data(), source, bytes) == 0)
        return;
    fixedGl.es.BufferData(target, static_cast<GLsizeiptr>(bytes), source, GL_STATIC_DRAW);
    const unsigned char* from = static_cast<const unsigned char*>(source);
    if (use->copy.capacity() < bytes) {
        size_t room = 4096; // the next power of two: room to grow into
        while (room < bytes)
            room *= 2;
        use->copy.reserve(room);
    }
    use->copy.assign(from, from + bytes);
    use->source = source;
    use->bytes = bytes;
    fixedGl.counters.uploads += 1;
    fixedGl.counters.bytes += bytes;
}

// The enabled client arrays into buffers, elements 0 ... count - 1, and the
// attributes pointed at them; the others take their current values. Arrays
// that share memory (interleaved: the colour and the position of one
// record) go up once, as one block, each attribute at its offset in it.
void bindArrays(GLint count) {
    struct Use {
        GLuint attribute;
        const ClientArray* array;
        const float* current;
        const unsigned char *begin, *end;
        GLsizei stride;
        int block;
    };
    const float position[4] = {0, 0, 0, 1};
    const float normal[4] = {fixedGl.normal[0], fixedGl.normal[1], fixedGl.normal[2], 0};
    Use uses[4] = {{attributePosition, &fixedGl.vertexArray, position, nullptr, nullptr, 0, -1},
                   {attributeNormal, &fixedGl.normalArray, normal, nullptr, nullptr, 0, -1},
                   {attributeColour, &fixedGl.colourArray, fixedGl.colour, nullptr, nullptr, 0, -1},
                   {attributeTexCoord, &fixedGl.texCoordArray, fixedGl.texCoord, nullptr, nullptr, 0, -1}};
    struct Block {
        const unsigned char *begin, *end;
    };
    Block blocks[4];
    int blockCount = 0;
    fixedGl.drawStart = fixedGl.uploadClock;
    for (Use& u : uses) {
        const ClientArray& a = *u.array;
        if (!a.enabled || !a.pointer || count <= 0)
            continue;
        const GLsizei element = a.size * static_cast<GLsizei>(sizeof(float));
        u.stride = a.stride ? a.stride : element;
        u.begin = static_cast<const unsigned char*>(a.pointer);
        u.end = u.begin + static_cast<size_t>(count - 1) * static_cast<size_t>(u.stride) + static_cast<size_t>(element);
        blocks[blockCount++] = {u.begin, u.end};
    }
    // Blocks that overlap become one, until none do.
    for (bool merged = true; merged;) {
        merged = false;
        for (int i = 0; i < blockCount && !merged; ++i)
            for (int j = i + 1; j < blockCount && !merged; ++j)
                if (blocks[i].begin < blocks[j].end && blocks[j].begin < blocks[i].end) {
                    blocks[i] = {std::min(blocks[i].begin, blocks[j].begin), std::max(blocks[i].end, blocks[j].end)};
                    blocks[j] = blocks[--blockCount];
                    merged = true;
                }
    }
    for (int b = 0; b < blockCount; ++b) {
        bindKept(GL_ARRAY_BUFFER, blocks[b].begin, static_cast<size_t>(blocks[b].end - blocks[b].begin));
        for (Use& u : uses)
            if (u.begin && blocks[b].begin <= u.begin && u.end <= blocks[b].end)
                pointAt(u.attribute, u.array->size, u.stride, static_cast<size_t>(u.begin - blocks[b].begin));
    }
    for (Use& u : uses)
        if (!u.begin)
            holdAt(u.attribute, u.current);
}

// Draws elements 0 ... count - 1 of the arrays with the given indices (none:
// in order), after the gathered batch. The current attributes stay as they
// were: the 1.1 pipeline leaves them undefined after an array draw, and the
// show sets what it needs itself.
void drawArrays(GLenum mode, GLint vertexCount, const GLuint* indices, GLsizei indexCount) {
    flush();
    if (!fixedGl.vertexArray.enabled || vertexCount <= 0)
        return;
    if (mode == GL_LINES && wideLineWidth() > 1) {
        drawArrayLinesWide(vertexCount, indices, indexCount);
        return;
    }
    EsCalls& es = fixedGl.es;
    useProgram(!fixedGl.colourArray.enabled);
    bindArrays(vertexCount);
    fixedGl.counters.draws += 1;
    fixedGl.counters.vertices += static_cast<uint64_t>(indices ? indexCount : vertexCount);
    if (!indices && mode != GL_QUADS) {
        es.DrawArrays(mode, 0, vertexCount);
        return;
    }
    if (mode != GL_QUADS) {
        // The caller's indices go into the buffer as they are.
        bindKept(GL_ELEMENT_ARRAY_BUFFER, indices, static_cast<size_t>(indexCount) * sizeof(GLuint));
        es.DrawElements(mode, indexCount, GL_UNSIGNED_INT, nullptr);
        return;
    }
    std::vector<GLuint>& out = fixedGl.scratchIndices;
    out.clear();
    {
        for (GLsizei i = 0; i + 3 < (indices ? indexCount : vertexCount); i += 4) {
            GLuint q[4];
            for (int k = 0; k < 4; ++k)
                q[k] = indices ? indices[i + k] : static_cast<GLuint>(i + k);
            out.insert(out.end(), {q[0], q[1], q[3], q[1], q[2], q[3]}); // as closePrimitives splits them
        }
        mode = GL_TRIANGLES;
    }
    bindKept(GL_ELEMENT_ARRAY_BUFFER, out.data(), out.size() * sizeof(GLuint));
    es.DrawElements(mode, static_cast<GLsizei>(out.size()), GL_UNSIGNED_INT, nullptr);
}
} // namespace

void fixedEnableClientState(GLenum a) {
    if (ClientArray* c = clientArray(a))
        c->enabled = true;
}
void fixedDisableClientState(GLenum a) {
    if (ClientArray* c = clientArray(a))
        c->enabled = false;
}
void fixedVertexPointer(GLint n, GLenum type, GLsizei stride, const GLvoid* p) {
    setPointer(fixedGl.vertexArray, n, type, stride, p);
}
void fixedNormalPointer(GLenum type, GLsizei stride, const GLvoid* p) {
    setPointer(fixedGl.normalArray, 3, type, stride, p);
}
void fixedColorPointer(GLint n, GLenum type, GLsizei stride, const GLvoid* p) {
    setPointer(fixedGl.colourArray, n, type, stride, p);
}
void fixedTexCoordPointer(GLint n, GLenum type, GLsizei stride, const GLvoid* p) {
    setPointer(fixedGl.texCoordArray, n, type, stride, p);
}

void fixedDrawArrays(GLenum mode, GLint first, GLsizei count) {
    if (first != 0) {
        // The show draws whole arrays; a later start goes through indices.
        std::vector<GLuint> indices(static_cast<size_t>(count));
        for (GLsizei i = 0; i < count; ++i)
            indices[static_cast<size_t>(i)] = static_cast<GLuint>(first + i);
        drawArrays(mode, first + count, indices.data(), count);
        return;
    }
    drawArrays(mode, count, nullptr, 0);
}

void fixedDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
    if (type != GL_UNSIGNED_INT || count <= 0)
        return; // the show hands 32-bit indices only
    const GLuint* in = static_cast<const GLuint*>(indices);
    GLuint highest = 0;
    for (GLsizei i = 0; i < count; ++i)
        highest = in[i] > highest ? in[i] : highest;
    drawArrays(mode, static_cast<GLint>(highest) + 1, in, count);
}

// ---- Lighting, texture generation, raster position ---------------------------------------------------------

namespace {
bool setCapability(GLenum cap, bool on) {
    switch (cap) {
    case GL_TEXTURE_2D: fixedGl.texture2d = on; return true;
    case GL_LIGHTING: fixedGl.lighting = on; return true;
    case GL_TEXTURE_GEN_S: fixedGl.texGenS = on; return true;
    case GL_TEXTURE_GEN_T: fixedGl.texGenT = on; return true;
    case GL_ALPHA_TEST: return true; // only ever disabled
    default: break;
    }
    if (cap >= GL_LIGHT0 && cap < GL_LIGHT0 + lightCount) {
        fixedGl.lights[cap - GL_LIGHT0].enabled = on;
        return true;
    }
    return false;
}
} // namespace

void fixedEnable(GLenum cap) {
    flush();
    if (cap == GL_CULL_FACE)
        fixedGl.cullFace = true;
    if (cap == GL_SCISSOR_TEST)
        fixedGl.scissorTest = true;
    if (!setCapability(cap, true))
        fixedGl.es.Enable(cap);
}
void fixedDisable(GLenum cap) {
    flush();
    if (cap == GL_CULL_FACE)
        fixedGl.cullFace = false;
    if (cap == GL_SCISSOR_TEST)
        fixedGl.scissorTest = false;
    if (!setCapability(cap, false))
        fixedGl.es.Disable(cap);
}

void fixedLightfv(GLenum light, GLenum name, const GLfloat* v) {
    if (light < GL_LIGHT0 || light >= GL_LIGHT0 + lightCount)
        return;
    flush();
    Light& l = fixedGl.lights[light - GL_LIGHT0];
    switch (name) {
    case GL_AMBIENT: std::memcpy(l.ambient, v, sizeof l.ambient); break;
    case GL_DIFFUSE: std::memcpy(l.diffuse, v, sizeof l.diffuse); break;
    case GL_SPECULAR: std::memcpy(l.specular, v, sizeof l.specular); break;
    case GL_POSITION: {
        // Into eye space through the model-view matrix, each row's terms
        // summed left to right.
        const float* m = fixedGl.modelView;
        for (int i = 0; i < 4; ++i)
            l.eyePosition[i] = m[i] * v[0] + m[4 + i] * v[1] + m[8 + i] * v[2] + m[12 + i] * v[3];
        break;
    }
    default: break; // attenuation and spots are never set
    }
}

void fixedShadeModel(GLenum) {} // always smooth

void fixedTexGeni(GLenum coord, GLenum name, GLint v) {
    if (name != GL_TEXTURE_GEN_MODE)
        return;
    flush();
    if (coord == GL_S)
        fixedGl.texGenModeS = v;
    else if (coord == GL_T)
        fixedGl.texGenModeT = v;
}

// The raster position as the 1.1 pipeline forms it on the processor (not
// through the vertex stage): eye = model-view x point, clip = projection x
// eye, each row's terms summed left to right; inside the clip volume, the
// window position is clip / w (times 1/w) times the half viewport plus its
// centre, and w is the clip w. Outside, the position stays as it was (1.1
// would also mark it invalid; nothing the show calls asks).
void fixedRasterPos3f(GLfloat x, GLfloat y, GLfloat z) {
    const float p[4] = {x, y, z, 1.0f};
    float eye[4], clip[4];
    const float* mv = fixedGl.modelView;
    const float* pr = fixedGl.projection;
    for (int i = 0; i < 4; ++i)
        eye[i] = mv[i] * p[0] + mv[4 + i] * p[1] + mv[8 + i] * p[2] + mv[12 + i] * p[3];
    for (int i = 0; i < 4; ++i)
        clip[i] = pr[i] * eye[0] + pr[4 + i] * eye[1] + pr[8 + i] * eye[2] + pr[12 + i] * eye[3];
    const float w = clip[3];
    const bool inside = -w <= clip[0] && clip[0] <= w && -w <= clip[1] && clip[1] <= w && -w <= clip[2] &&
                        clip[2] <= w;
    if (!inside)
        return;
    const float d = w == 0.0f ? 1.0f : 1.0f / w;
    const float scale[3] = {static_cast<float>(fixedGl.viewport[2]) / 2.0f,
                            static_cast<float>(fixedGl.viewport[3]) / 2.0f, 0.5f};
    const float centre[3] = {scale[0] + static_cast<float>(fixedGl.viewport[0]),
                             scale[1] + static_cast<float>(fixedGl.viewport[1]), 0.5f};
    for (int i = 0; i < 3; ++i)
        fixedGl.rasterPosition[i] = clip[i] * d * scale[i] + centre[i];
    fixedGl.rasterPosition[3] = w;
}

void fixedGetFloatv(GLenum name, GLfloat* v) {
    switch (name) {
    case GL_CURRENT_RASTER_POSITION: std::memcpy(v, fixedGl.rasterPosition, 4 * sizeof(float)); return;
    case GL_MODELVIEW_MATRIX: std::memcpy(v, fixedGl.modelView, 16 * sizeof(float)); return;
    case GL_PROJECTION_MATRIX: std::memcpy(v, fixedGl.projection, 16 * sizeof(float)); return;
    case GL_TEXTURE_MATRIX: std::memcpy(v, identity, 16 * sizeof(float)); return;
    case GL_CURRENT_COLOR: std::memcpy(v, fixedGl.colour, 4 * sizeof(float)); return;
    case GL_CURRENT_NORMAL: std::memcpy(v, fixedGl.normal, 3 * sizeof(float)); return;
    case GL_CURRENT_TEXTURE_COORDS: std::memcpy(v, fixedGl.texCoord, 4 * sizeof(float)); return;
    case GL_COLOR_CLEAR_VALUE: std::memcpy(v, fixedGl.clearColour, 4 * sizeof(float)); return;
    case GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT:
        // A limit of the context: asked once (every texture reads it).
        if (fixedGl.maxAnisotropy < 0)
            fixedGl.es.GetFloatv(name, &fixedGl.maxAnisotropy);
        *v = fixedGl.maxAnisotropy;
        return;
    default: break;
    }
    flush();
    fixedGl.es.GetFloatv(name, v);
}

const GLubyte* fixedGetString(GLenum name) { return fixedGl.es.GetString(name); }

// ---- Pass-through state, textures, the frame ------------------------------------------------------------------

void fixedGenTextures(GLsizei n, GLuint* t) { fixedGl.es.GenTextures(n, t); }
namespace {
// Level 0 of the bound texture is no longer a copy's (a new image, or gone).
void forgetCopiedImage(GLuint texture) {
    std::vector<CopiedImage>& c = fixedGl.copiedImages;
    c.erase(std::remove_if(c.begin(), c.end(), [&](const CopiedImage& i) { return i.texture == texture; }), c.end());
}
} // namespace

void fixedDeleteTextures(GLsizei n, const GLuint* t) {
    flush();
    for (GLsizei i = 0; i < n; ++i) {
        forgetCopiedImage(t[i]);
        if (t[i] == fixedGl.boundTexture)
            fixedGl.boundTexture = 0; // deleting a bound texture binds 0
    }
    fixedGl.es.DeleteTextures(n, t);
}
void fixedBindTexture(GLenum target, GLuint t) {
    flush();
    if (target == GL_TEXTURE_2D)
        fixedGl.boundTexture = t;
    fixedGl.es.BindTexture(target, t);
}
void fixedTexParameteri(GLenum target, GLenum name, GLint v) {
    flush();
    fixedGl.es.TexParameteri(target, name, v);
}
void fixedTexParameterf(GLenum target, GLenum name, GLfloat v) {
    flush();
    fixedGl.es.TexParameterf(target, name, v);
}

namespace {
// The 1.1 component counts as internal formats name the ES unsized formats.
GLint esInternalFormat(GLint internal, GLenum format) {
    switch (internal) {
    case 1: return GL_LUMINANCE;
    case 2: return GL_LUMINANCE_ALPHA;
    case 3: return GL_RGB;
    case 4: return GL_RGBA;
    default: return internal == static_cast<GLint>(format) ? internal : static_cast<GLint>(format);
    }
}
} // namespace

void fixedTexImage2D(GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum format,
                     GLenum type, const GLvoid* p) {
    flush();
    if (target == GL_TEXTURE_2D && level == 0)
        forgetCopiedImage(fixedGl.boundTexture);
    fixedGl.es.TexImage2D(target, level, esInternalFormat(internal, format), w, h, border, format, type, p);
}

void fixedCopyTexImage2D(GLenum target, GLint level, GLenum internal, GLint x, GLint y, GLsizei w, GLsizei h,
                         GLint border) {
    flush();
    if (target != GL_TEXTURE_2D || level != 0 || border != 0 || fixedGl.boundTexture == 0) {
        fixedGl.es.CopyTexImage2D(target, level, internal, x, y, w, h, border);
        return;
    }
    for (const CopiedImage& i : fixedGl.copiedImages)
        if (i.texture == fixedGl.boundTexture && i.internal == internal && i.width == w && i.height == h) {
            fixedGl.es.CopyTexSubImage2D(target, 0, 0, 0, x, y, w, h);
            return;
        }
    forgetCopiedImage(fixedGl.boundTexture);
    fixedGl.es.CopyTexImage2D(target, level, internal, x, y, w, h, border);
    fixedGl.copiedImages.push_back({fixedGl.boundTexture, internal, w, h});
}

// Only for images the show never has (not square powers of two): level 0
// and the context's own chain below it.
GLint fixedBuild2DMipmaps(GLenum target, GLint internal, GLsizei w, GLsizei h, GLenum format, GLenum type,
                          const void* p) {
    fixedTexImage2D(target, 0, internal, w, h, 0, format, type, p);
    fixedGl.es.GenerateMipmap(target);
    return 0;
}

void fixedPixelStorei(GLenum name, GLint v) {
    flush();
    fixedGl.es.PixelStorei(name, v);
}
void fixedBlendFunc(GLenum s, GLenum d) {
    flush();
    fixedGl.es.BlendFunc(s, d);
}
void fixedDepthFunc(GLenum f) {
    flush();
    fixedGl.es.DepthFunc(f);
}
void fixedCullFace(GLenum f) {
    flush();
    fixedGl.es.CullFace(f);
}
void fixedColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
    flush();
    fixedGl.colourMask[0] = r;
    fixedGl.colourMask[1] = g;
    fixedGl.colourMask[2] = b;
    fixedGl.colourMask[3] = a;
    fixedGl.es.ColorMask(r, g, b, a);
}
// Wide lines and large points are not in ES 3 and WebGL (a width other than
// 1 may be refused): the layer draws points of any size as sprites
// (gl_PointSize) and lines wider than 1 as quads (drawWideLines).
void fixedLineWidth(GLfloat width) {
    flush();
    fixedGl.lineWidth = width;
}
void fixedPointSize(GLfloat size) {
    flush();
    fixedGl.pointSize = size;
}
void fixedScissor(GLint x, GLint y, GLsizei w, GLsizei h) {
    flush();
    fixedGl.scissorBox[0] = x;
    fixedGl.scissorBox[1] = y;
    fixedGl.scissorBox[2] = w;
    fixedGl.scissorBox[3] = h;
    fixedGl.es.Scissor(x, y, w, h);
}
void fixedViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
    flush();
    fixedGl.viewport[0] = x;
    fixedGl.viewport[1] = y;
    fixedGl.viewport[2] = w;
    fixedGl.viewport[3] = h;
    fixedGl.es.Viewport(x, y, w, h);
}
void fixedClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
    flush();
    // As the context keeps it: clamped to 0 ... 1 (ES 3.0 clamps the clear colour).
    const float c[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i)
        fixedGl.clearColour[i] = std::min(1.0f, std::max(0.0f, c[i]));
    fixedGl.es.ClearColor(r, g, b, a);
}
void fixedClear(GLbitfield mask) {
    flush();
    fixedGl.es.Clear(mask);
}
void fixedReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, GLvoid* p) {
    flush();
    fixedGl.es.ReadPixels(x, y, w, h, format, type, p);
}
void fixedFinish() {
    flush();
    fixedGl.es.Finish();
}
void fixedFlush() {
    flush();
    fixedGl.es.Flush();
}

// ---- What the tests look at ---------------------------------------------------------------------------------------

FixedMatrices fixedMatrices() {
    FixedMatrices m{};
    std::memcpy(m.modelView, fixedGl.modelView, sizeof m.modelView);
    std::memcpy(m.projection, fixedGl.projection, sizeof m.projection);
    modelViewProjection(m.modelViewProjection);
    normalRows(fixedGl.modelView, m.normalRows);
    return m;
}

FixedGlCounters fixedGlCounters() { return fixedGl.counters; }

const char* fixedGlLastProgram() {
    return fixedGl.lastDrawProgram < 0 ? "" : shaderVariants[fixedGl.lastDrawProgram].name;
}
