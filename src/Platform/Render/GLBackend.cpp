// The OpenGL ES 3.0 backend.
//
// Sections: shaders / GPU caches (meshes, textures) / scene passes / overlay / read-back.
//
// Meshes are lit (per vertex) by one directional light with a sky-ground ambient, a specular
// highlight and a rim term driven by the material's "_RimMin". Lines, particles, scene text and the
// overlay share one textured-quad shader. Scene data is uploaded only when its version changes.
//
// Meshes are drawn instanced, one call per batch of the frame: each instance brings its model
// and normal matrices and its material colour as vertex attributes. Renderers that draw their
// mesh as it is share one GPU copy of it; those with colours or blend shapes of their own keep
// their own copy.

#include "Platform/Render/GLBackend.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Time.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/LineRenderer.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/ParticleBurst.h"
#include "Platform/Render/TextMesh.h"

namespace ff::internal {

namespace {

// ---------------------------------------------------------------------------------------
// Shaders
// ---------------------------------------------------------------------------------------

// Lighting is worked out per vertex: the software rasteriser the desktop runs under pays for
// every instruction per pixel, and the shapes are finely enough divided for it to look smooth.
const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in mat4 iModel;
layout(location = 7) in mat3 iNormalMat;
layout(location = 10) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uCameraPos;
uniform float uRimMin;
uniform float uRimStrength;
uniform float uGloss;
uniform int uLit;
out vec4 vColor;
void main() {
    vec4 world = iModel * vec4(aPos, 1.0);
    gl_Position = uViewProj * world;
    vec4 base = iColor * aColor;
    if (uLit == 0) { vColor = base; return; }
    vec3 n = normalize(iNormalMat * aNormal);
    vec3 l = normalize(-uLightDir);
    vec3 v = normalize(uCameraPos - world.xyz);
    float diffuse = max(dot(n, l), 0.0);
    vec3 ambient = mix(vec3(0.30, 0.28, 0.28), vec3(0.46, 0.50, 0.58), n.y * 0.5 + 0.5);
    float highlight = pow(max(dot(n, normalize(l + v)), 0.0), 24.0) * uGloss;
    float grazing = 1.0 - max(dot(n, v), 0.0);
    float rim = uRimMin > 1.0 ? 0.0 : smoothstep(uRimMin, 1.0, grazing) * uRimStrength;
    vColor = vec4(base.rgb * (ambient + diffuse * vec3(0.85, 0.82, 0.78)) + vec3(highlight + rim), base.a);
}
)";

// The colour arrives already lit from the vertex stage, so a pixel costs only the interpolation;
// alpha passes through for the blended pass.
const char* kLitFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

// Positions are already in world space or overlay pixels, so there is no model matrix. Overlay
// vertices supply two position components, and GL fills the missing z with 0.
const char* kQuadVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Mode 0 tints the texture by the vertex colour. Mode 1 ignores the texture and draws a soft disc:
// r is the squared distance from the quad's centre, 0 in the middle and 2 at a corner. Everything
// past 1 is discarded, and the fade starts at 0.55, about 74% of the radius.
const char* kQuadFragment = R"(#version 300 es
precision mediump float;
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uMode;
out vec4 fragColor;
void main() {
    if (uMode == 1) {
        vec2 d = vUV * 2.0 - 1.0;
        float r = dot(d, d);
        if (r > 1.0) discard;
        fragColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(0.55, 1.0, r)));
    } else {
        fragColor = texture(uTex, vUV) * vColor;
    }
}
)";

// Returns 0 on failure after logging the driver's message, cut to the buffer's size. Zero is not a
// valid shader name, so Link can test for it.
GLuint Compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        Debug::LogError(std::string("GL: shader did not compile: ") + log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint Link(const char* vertex, const char* fragment) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment);
    if (!vs || !fs) return 0;
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it when the program that holds it goes.
    // The program is thus the one object left to delete.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        Debug::LogError(std::string("GL: program did not link: ") + log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// The layout must match the attribute pointers set in Initialize: five floats and four colour
// bytes, 24 bytes a vertex.
struct QuadVertex {
    float x, y, z;
    float u, v;
    uint8_t r, g, b, a;
};

// Clamping comes first because the narrowing cast would wrap: 1.2 would become 306 and then 50.
// With it 1.2 gives 255, and 0.5 gives 127.5, which rounds to 128.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// What each instance of a mesh draw brings (attributes 3 to 10 of the lit program).
struct MeshInstance {
    float model[16];
    float normalMat[9];
    float color[4];
};
constexpr GLuint kModelAttribute = 3, kNormalMatAttribute = 7, kColorAttribute = 10;
constexpr GLuint kFirstInstanceAttribute = 3, kInstanceAttributes = 8;

// Marks the instance attributes of the bound vertex array as advancing once an instance.
void EnableInstanceAttributes() {
    for (GLuint i = 0; i < kInstanceAttributes; ++i) {
        glEnableVertexAttribArray(kFirstInstanceAttribute + i);
        glVertexAttribDivisor(kFirstInstanceAttribute + i, 1);
    }
}

// Points the bound vertex array's instance attributes at instance `first` of `buffer`.
void PointInstanceAttributes(GLuint buffer, uint32_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const uintptr_t base = static_cast<uintptr_t>(first) * sizeof(MeshInstance);
    const GLsizei stride = sizeof(MeshInstance);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(
            kModelAttribute + c, 4, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<void*>(base + offsetof(MeshInstance, model) + c * 4 * sizeof(float)));
    for (GLuint c = 0; c < 3; ++c)
        glVertexAttribPointer(kNormalMatAttribute + c, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(MeshInstance, normalMat) +
                                                      c * 3 * sizeof(float)));
    glVertexAttribPointer(kColorAttribute, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(MeshInstance, color)));
}

MeshInstance InstanceOf(const Matrix4x4& model, Color color) {
    MeshInstance instance;
    std::copy_n(model.Data(), 16, instance.model);
    // Inverse transpose keeps normals right under non-uniform scale.
    const Matrix4x4 inv = model.Inverse();
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) instance.normalMat[c * 3 + row] = inv.m[row][c];
    instance.color[0] = color.r;
    instance.color[1] = color.g;
    instance.color[2] = color.b;
    instance.color[3] = color.a;
    return instance;
}

// Packs the index into the high half and the generation into the low half: index 5, generation 2
// gives 0x0000000500000002. Objects that share an index but differ in generation therefore get
// separate cache entries.
uint64_t KeyOf(const Object* o) {
    ObjectId id = o->Id();
    return (static_cast<uint64_t>(id.index) << 32) | id.generation;
}

class GLBackend final : public RenderBackend {
  public:
    ~GLBackend() override;
    bool Initialize() override;
    void Draw(const RenderFrame& frame) override;
    bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) override;
    uint32_t drawCalls() const override { return drawCalls_; }

  private:
    struct GpuMesh {
        GLuint vao = 0, positions = 0, normals = 0, colors = 0, indices = 0;
        std::weak_ptr<const Mesh> shared;  // the mesh of a copy that renderers share
        // Kept only to compare addresses, and not dereferenced, so it may outlive the mesh it
        // pointed to.
        const Mesh* mesh = nullptr;
        // Versions of the data last uploaded; Prepare compares them with the current ones to
        // decide which buffers to refill.
        uint64_t meshVersion = 0, deformVersion = 0, colorVersion = 0;
        GLsizei indexCount = 0;
        uint64_t lastUsed = 0;
    };
    struct GpuTexture {
        // Weak, so the cache does not keep a texture alive. It also tells a new texture from a
        // dead one whose address, the map key, has been reused.
        std::weak_ptr<Texture> texture;
        GLuint id = 0;
        uint64_t version = 0;
        uint64_t lastUsed = 0;
    };

    GpuMesh& Prepare(const MeshRenderer& renderer);
    static void Free(GpuMesh& mesh);
    GLuint TextureFor(const std::shared_ptr<Texture>& texture);
    void DrawPass(const CameraPass& pass, bool first);
    void DrawMeshes(const std::vector<MeshRenderer*>& list, const std::vector<MeshBatch>& batches,
                    const CameraPass& pass);
    void DrawQuads(const CameraPass& pass);
    void DrawOverlay(const DrawList2D& list, int width, int height);
    void FlushQuads(const Matrix4x4& viewProj, GLuint texture, int mode);
    void Evict();
    void WarmUp();

    GLuint lit_ = 0, quad_ = 0;
    struct {
        GLint viewProj, lightDir, cameraPos, rimMin, rimStrength, gloss, lit;
    } litU_{};
    struct {
        GLint viewProj, tex, mode;
    } quadU_{};
    GLuint quadVao_ = 0, quadVbo_ = 0, quadIbo_ = 0;
    GLuint overlayVao_ = 0, overlayVbo_ = 0, overlayIbo_ = 0;
    GLuint white_ = 0;
    GLuint instanceVbo_ = 0;
    std::vector<MeshInstance> instances_;  // keeps its capacity from frame to frame
    std::vector<QuadVertex> quads_;
    std::vector<uint32_t> quadIndices_;
    std::unordered_map<uint64_t, GpuMesh> meshes_;  // a renderer's own copy, by renderer
    std::unordered_map<const Mesh*, GpuMesh> sharedMeshes_;
    std::unordered_map<const Texture*, GpuTexture> textures_;
    uint64_t frame_ = 0;
    uint32_t drawCalls_ = 0;
    // Size of the last drawn frame, for ReadPixels; zero until the first Draw.
    int width_ = 0, height_ = 0;
};

// ---------------------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------------------

bool GLBackend::Initialize() {
    lit_ = Link(kLitVertex, kLitFragment);
    quad_ = Link(kQuadVertex, kQuadFragment);
    if (!lit_ || !quad_) return false;
    litU_ = {glGetUniformLocation(lit_, "uViewProj"),    glGetUniformLocation(lit_, "uLightDir"),
             glGetUniformLocation(lit_, "uCameraPos"),   glGetUniformLocation(lit_, "uRimMin"),
             glGetUniformLocation(lit_, "uRimStrength"), glGetUniformLocation(lit_, "uGloss"),
             glGetUniformLocation(lit_, "uLit")};
    glGenBuffers(1, &instanceVbo_);
    quadU_ = {glGetUniformLocation(quad_, "uViewProj"), glGetUniformLocation(quad_, "uTex"),
              glGetUniformLocation(quad_, "uMode")};

    auto makeQuadVao = [](GLuint& vao, GLuint& vbo, GLuint& ibo, bool twoD) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        GLsizei stride = twoD ? sizeof(Vertex2D) : sizeof(QuadVertex);
        GLint posSize = twoD ? 2 : 3;
        uintptr_t uv = twoD ? offsetof(Vertex2D, u) : offsetof(QuadVertex, u);
        uintptr_t color = twoD ? offsetof(Vertex2D, r) : offsetof(QuadVertex, r);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, posSize, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(uv));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(color));
        glBindVertexArray(0);
    };
    makeQuadVao(quadVao_, quadVbo_, quadIbo_, false);
    makeQuadVao(overlayVao_, overlayVbo_, overlayIbo_, true);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* gpu = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    Debug::Log(std::string("GL: ") + (version ? version : "?") + " on " + (gpu ? gpu : "?"));
    WarmUp();
    return glGetError() == GL_NO_ERROR;
}

// Drivers finish compiling a program only at its first draw, once for each set of states and
// vertex and texture formats it meets (the software rasteriser takes tens of milliseconds for
// each): drawing a triangle in every combination the frame uses, here at start-up, keeps that
// out of the first frame that shows them. The window is cleared before anything is presented.
void GLBackend::WarmUp() {
    const Matrix4x4 identity = Matrix4x4::Identity();
    glViewport(0, 0, 1, 1);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Meshes: the lit program with a mesh's vertex layout, opaque and see-through.
    // Wound clockwise, like the scene's outward faces.
    const Vector3 positions[3] = {{-1, -1, 0}, {0, 1, 0}, {1, -1, 0}};
    const Vector3 normals[3] = {Vector3::Up(), Vector3::Up(), Vector3::Up()};
    const Color colors[3] = {Color::White(), Color::White(), Color::White()};
    const uint32_t triangle[3] = {0, 1, 2};
    GLuint vao = 0, buffers[4];
    glGenVertexArrays(1, &vao);
    glGenBuffers(4, buffers);
    glBindVertexArray(vao);
    auto attribute = [](GLuint index, GLuint buffer, const void* data, GLsizeiptr size,
                        GLint components) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, size, data, GL_STATIC_DRAW);
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, 0, nullptr);
    };
    attribute(0, buffers[0], positions, sizeof positions, 3);
    attribute(1, buffers[1], normals, sizeof normals, 3);
    attribute(2, buffers[2], colors, sizeof colors, 4);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[3]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof triangle, triangle, GL_STATIC_DRAW);
    EnableInstanceAttributes();
    const MeshInstance instance = InstanceOf(identity, Color::White());
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof instance, &instance, GL_STREAM_DRAW);
    PointInstanceAttributes(instanceVbo_, 0);
    glUseProgram(lit_);
    glUniformMatrix4fv(litU_.viewProj, 1, GL_FALSE, identity.Data());
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    for (bool seeThrough : {false, true}) {
        if (seeThrough) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
        glDepthMask(seeThrough ? GL_FALSE : GL_TRUE);
        for (int lit : {1, 0}) {
            glUniform1i(litU_.lit, lit);
            glDrawElementsInstanced(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr, 1);
        }
    }
    glBindVertexArray(0);
    glDeleteBuffers(4, buffers);
    glDeleteVertexArrays(1, &vao);

    // Scene quads (lines, particles, labels) with and without the depth test, plain and with a
    // smooth texture like the font atlas; then the overlay with and without a clip.
    GLuint smooth = 0;
    const uint8_t pixels[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                255, 255, 255, 255, 255, 255, 255, 255};
    glGenTextures(1, &smooth);
    glBindTexture(GL_TEXTURE_2D, smooth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    auto quadTriangle = [this] {
        for (const Vector3& p : {Vector3{-1, -1, 0}, Vector3{1, -1, 0}, Vector3{0, 1, 0}})
            quads_.push_back({p.x, p.y, p.z, 0, 0, 255, 255, 255, 255});
        for (uint32_t i = 0; i < 3; ++i) quadIndices_.push_back(i);
    };
    glDisable(GL_CULL_FACE);  // after the see-through meshes: blending on, depth not written
    for (bool depthTest : {true, false}) {
        if (depthTest)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        for (GLuint texture : {white_, smooth})
            for (int mode : {0, 1}) {
                quadTriangle();
                FlushQuads(identity, texture, mode);
            }
    }
    glDepthMask(GL_TRUE);
    DrawList2D overlay;
    overlay.AddRect({0, 0, 1, 1}, Color::White());
    overlay.AddImage({0, 0, 1, 1}, nullptr, Color::White());
    DrawOverlay(overlay, 1, 1);
    overlay.Clear();
    overlay.PushClip({0, 0, 1, 1});
    overlay.AddRect({0, 0, 1, 1}, Color::White());
    overlay.PopClip();
    DrawOverlay(overlay, 1, 1);
    glDeleteTextures(1, &smooth);
    // The default font's atlas, which labels and the UI draw from, uploaded with its mipmaps.
    if (const std::shared_ptr<Font> font = Font::Default(); font && font->IsValid())
        TextureFor(font->atlas());

    glEnable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
}

GLBackend::~GLBackend() {
    for (auto& [key, m] : meshes_) Free(m);
    for (auto& [key, m] : sharedMeshes_) Free(m);
    for (auto& [key, t] : textures_) glDeleteTextures(1, &t.id);
    GLuint buffers[5] = {quadVbo_, quadIbo_, overlayVbo_, overlayIbo_, instanceVbo_};
    glDeleteBuffers(5, buffers);
    GLuint vaos[2] = {quadVao_, overlayVao_};
    glDeleteVertexArrays(2, vaos);
    glDeleteTextures(1, &white_);
    glDeleteProgram(lit_);
    glDeleteProgram(quad_);
}

// ---------------------------------------------------------------------------------------
// GPU caches
// ---------------------------------------------------------------------------------------

void GLBackend::Free(GpuMesh& m) {
    if (!m.vao) return;
    GLuint buffers[4] = {m.positions, m.normals, m.colors, m.indices};
    glDeleteBuffers(4, buffers);
    glDeleteVertexArrays(1, &m.vao);
    m = {};
}

GLBackend::GpuMesh& GLBackend::Prepare(const MeshRenderer& r) {
    const bool shared = r.DrawsMeshAsIs();
    GpuMesh& g = shared ? sharedMeshes_[r.mesh().get()] : meshes_[KeyOf(&r)];
    // A shared copy belongs to one mesh object; another one at the same address starts afresh.
    // Comparing owners needs no lock: the weak reference keeps the old owner block alive.
    if (shared && (g.shared.owner_before(r.mesh()) || r.mesh().owner_before(g.shared))) {
        Free(g);
        g.shared = r.mesh();
    }
    g.lastUsed = frame_;
    const Mesh& mesh = *r.mesh();
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        GLuint buffers[4];
        glGenBuffers(4, buffers);
        g.positions = buffers[0];
        g.normals = buffers[1];
        g.colors = buffers[2];
        g.indices = buffers[3];
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.positions);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vector3), nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, g.normals);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vector3), nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, g.colors);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Color), nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
        EnableInstanceAttributes();
        glBindVertexArray(0);
    }
    bool meshChanged = g.mesh != &mesh || g.meshVersion != mesh.version();
    if (meshChanged || (!shared && g.deformVersion != r.deformVersion())) {
        const auto& positions = r.DeformedVertices();
        const auto& normals = r.DeformedNormals();
        glBindBuffer(GL_ARRAY_BUFFER, g.positions);
        glBufferData(GL_ARRAY_BUFFER, positions.size() * sizeof(Vector3), positions.data(),
                     GL_DYNAMIC_DRAW);
        std::vector<Vector3> fallback;
        const std::vector<Vector3>* n = &normals;
        if (normals.size() != positions.size()) {
            fallback.assign(positions.size(), Vector3::Up());
            n = &fallback;
        }
        glBindBuffer(GL_ARRAY_BUFFER, g.normals);
        glBufferData(GL_ARRAY_BUFFER, n->size() * sizeof(Vector3), n->data(), GL_DYNAMIC_DRAW);
        g.deformVersion = r.deformVersion();
    }
    if (meshChanged) {
        glBindVertexArray(g.vao);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, mesh.triangles().size() * sizeof(uint32_t),
                     mesh.triangles().data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
        g.indexCount = static_cast<GLsizei>(mesh.triangles().size());
        g.colorVersion = 0;
    }
    if (meshChanged || (!shared && g.colorVersion != r.colorVersion())) {
        // A shared copy takes the mesh's colours, which are what its renderers hold.
        const auto& colors = shared ? mesh.colors() : r.vertexColors();
        std::vector<Color> fallback;
        const std::vector<Color>* c = &colors;
        if (colors.size() != mesh.vertexCount()) {
            fallback.assign(mesh.vertexCount(), Color::White());
            c = &fallback;
        }
        glBindBuffer(GL_ARRAY_BUFFER, g.colors);
        glBufferData(GL_ARRAY_BUFFER, c->size() * sizeof(Color), c->data(), GL_DYNAMIC_DRAW);
        g.colorVersion = r.colorVersion();
    }
    g.mesh = &mesh;
    g.meshVersion = mesh.version();
    return g;
}

GLuint GLBackend::TextureFor(const std::shared_ptr<Texture>& texture) {
    // Draw commands without a texture use the white texel, so they go through the same shader path
    // as textured ones.
    if (!texture) return white_;
    GpuTexture& g = textures_[texture.get()];
    // A newly made entry also takes this branch, because its empty weak pointer locks to null and
    // the texture is not null. Resetting the entry clears the stored version along with the name.
    if (g.texture.lock() != texture) {  // a new texture at a reused address
        if (g.id) glDeleteTextures(1, &g.id);
        g = {};
        g.texture = texture;
    }
    g.lastUsed = frame_;
    if (!g.id) glGenTextures(1, &g.id);
    // Uploading binds the texture on the active unit, so callers must bind what they want to draw
    // with afterwards. An unchanged version skips the upload and leaves the binding alone.
    if (g.version != texture->version()) {
        glBindTexture(GL_TEXTURE_2D, g.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, texture->pixels().data());
        bool smooth = texture->filter();
        // The upload replaces only level 0, and the smooth minifying filter reads the smaller
        // levels too, so they are rebuilt each time.
        if (smooth) glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
        // Clamping stops filtering at one edge from mixing in texels of the opposite edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        g.version = texture->version();
    }
    return g.id;
}

void GLBackend::Evict() {
    // Renderers and textures unseen for a while are gone or hidden; free their GPU copies.
    constexpr uint64_t kKeepFrames = 120;
    auto evictMeshes = [this](auto& meshes) {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (frame_ - it->second.lastUsed > kKeepFrames) {
                Free(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
    };
    evictMeshes(meshes_);
    evictMeshes(sharedMeshes_);
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.texture.expired() || frame_ - it->second.lastUsed > kKeepFrames) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Scene passes
// ---------------------------------------------------------------------------------------

void GLBackend::Draw(const RenderFrame& frame) {
    ++frame_;
    drawCalls_ = 0;
    width_ = frame.width;
    height_ = frame.height;
    glViewport(0, 0, frame.width, frame.height);
    glDisable(GL_SCISSOR_TEST);
    if (frame.passes.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (size_t i = 0; i < frame.passes.size(); ++i) DrawPass(frame.passes[i], i == 0);
    DrawOverlay(frame.overlay, frame.width, frame.height);
    if (frame_ % 60 == 0) Evict();
    // Wait for the frame to be rasterised: the software rasteriser otherwise keeps taking
    // new frames while its threads fall behind (a busy machine), and its memory grows without
    // bound.
    glFinish();
}

void GLBackend::DrawPass(const CameraPass& pass, bool first) {
    CameraClearFlags flags = pass.camera->clearFlags();
    if (flags == CameraClearFlags::SolidColor || (first && flags == CameraClearFlags::Nothing)) {
        Color bg = pass.camera->backgroundColor();
        glClearColor(bg.r, bg.g, bg.b, 1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (flags == CameraClearFlags::DepthOnly) {
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // left-handed scene: outward faces wind clockwise on screen
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    DrawMeshes(pass.opaque, pass.opaqueBatches, pass);

    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawMeshes(pass.transparent, pass.transparentBatches, pass);
    DrawQuads(pass);

    if (!pass.front.empty()) {
        // The front layer is drawn over everything else this camera drew.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDisable(GL_BLEND);
        DrawMeshes(pass.front, pass.frontBatches, pass);
    }
    glDepthMask(GL_TRUE);
}

void GLBackend::DrawMeshes(const std::vector<MeshRenderer*>& list,
                           const std::vector<MeshBatch>& batches, const CameraPass& pass) {
    if (list.empty()) return;
    glUseProgram(lit_);
    Matrix4x4 viewProj = pass.projection * pass.view;
    glUniformMatrix4fv(litU_.viewProj, 1, GL_FALSE, viewProj.Data());
    glUniform3f(litU_.cameraPos, pass.position.x, pass.position.y, pass.position.z);
    Vector3 light = Vector3{0.35f, -0.8f, 0.5f}.Normalized();
    glUniform3f(litU_.lightDir, light.x, light.y, light.z);
    static const Material kNone;  // what a renderer without a material is drawn with
    auto materialOf = [](const MeshRenderer& r) -> const Material& {
        return r.sharedMaterial() ? *r.sharedMaterial() : kNone;
    };
    instances_.clear();
    for (const MeshRenderer* r : list)
        instances_.push_back(
            InstanceOf(r->transform().LocalToWorldMatrix(), materialOf(*r).color()));
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, instances_.size() * sizeof(MeshInstance), instances_.data(),
                 GL_STREAM_DRAW);
    for (const MeshBatch& batch : batches) {
        // The members share buffers and shader properties: the first one stands for them all.
        const MeshRenderer& r = *list[batch.first];
        GpuMesh& g = Prepare(r);
        const Material& m = materialOf(r);
        glUniform1f(litU_.rimMin, m.rimMin());
        glUniform1f(litU_.rimStrength, m.rimStrength());
        glUniform1f(litU_.gloss, m.glossiness());
        glUniform1i(litU_.lit, m.shader() == ShaderKind::Lit ? 1 : 0);
        glBindVertexArray(g.vao);
        PointInstanceAttributes(instanceVbo_, batch.first);
        glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch.count));
        ++drawCalls_;
    }
    glBindVertexArray(0);
}

void GLBackend::FlushQuads(const Matrix4x4& viewProj, GLuint texture, int mode) {
    if (quadIndices_.empty()) return;
    glUseProgram(quad_);
    glUniformMatrix4fv(quadU_.viewProj, 1, GL_FALSE, viewProj.Data());
    glUniform1i(quadU_.tex, 0);
    glUniform1i(quadU_.mode, mode);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, quads_.size() * sizeof(QuadVertex), quads_.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, quadIndices_.size() * sizeof(uint32_t),
                 quadIndices_.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quadIndices_.size()), GL_UNSIGNED_INT,
                   nullptr);
    ++drawCalls_;
    glBindVertexArray(0);
    quads_.clear();
    quadIndices_.clear();
}

void GLBackend::DrawQuads(const CameraPass& pass) {
    Matrix4x4 viewProj = pass.projection * pass.view;
    Quaternion camRot = pass.camera->transform().rotation();
    Vector3 camRight = camRot * Vector3::Right();
    Vector3 camUp = camRot * Vector3::Up();
    auto put = [&](Vector3 p, float u, float v, Color c) {
        quads_.push_back({p.x, p.y, p.z, u, v, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)});
    };
    auto quad = [&](Vector3 a, Vector3 b, Vector3 c, Vector3 d, float u0, float v0, float u1,
                    float v1, Color ca, Color cb) {
        uint32_t base = static_cast<uint32_t>(quads_.size());
        put(a, u0, v0, ca);
        put(b, u1, v0, cb);
        put(c, u1, v1, cb);
        put(d, u0, v1, ca);
        quadIndices_.insert(quadIndices_.end(),
                            {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    glDisable(GL_CULL_FACE);

    // Lines: ribbons turned towards the camera.
    for (LineRenderer* line : pass.lines) {
        auto points = line->WorldPositions();
        size_t n = points.size();
        for (size_t i = 0; i + 1 < n; ++i) {
            float t0 = static_cast<float>(i) / (n - 1), t1 = static_cast<float>(i + 1) / (n - 1);
            Vector3 dir = (points[i + 1] - points[i]).Normalized();
            Vector3 toCam = (pass.position - points[i]).Normalized();
            Vector3 side = Vector3::Cross(dir, toCam).Normalized();
            float w0 = Lerp(line->startWidth(), line->endWidth(), t0) * 0.5f;
            float w1 = Lerp(line->startWidth(), line->endWidth(), t1) * 0.5f;
            Color c0 = Color::Lerp(line->startColor(), line->endColor(), t0);
            Color c1 = Color::Lerp(line->startColor(), line->endColor(), t1);
            uint32_t base = static_cast<uint32_t>(quads_.size());
            put(points[i] - side * w0, 0, 0, c0);
            put(points[i] + side * w0, 1, 0, c0);
            put(points[i + 1] + side * w1, 1, 1, c1);
            put(points[i + 1] - side * w1, 0, 1, c1);
            quadIndices_.insert(quadIndices_.end(),
                                {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    }
    FlushQuads(viewProj, white_, 0);

    for (ParticleBurst* burst : pass.particles) {
        float life = std::max(1e-3f, burst->settings().lifetime);
        for (const Particle& p : burst->particles()) {
            Vector3 r = camRight * (p.size * 0.5f), u = camUp * (p.size * 0.5f);
            Color c = p.color;
            c.a *= 1.0f - std::clamp(p.age / life, 0.0f, 1.0f);
            quad(p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u, 0,
                 0, 1, 1, c, c);
        }
    }
    FlushQuads(viewProj, white_, 1);

    static std::vector<GlyphQuad> glyphs;
    static std::vector<std::string> lines;
    for (TextMesh* label : pass.labels) {
        const Font& font = *label->font();
        if (!font.IsValid()) continue;
        constexpr float kPixels = 64.0f;
        float lineHeight = font.LineHeight(kPixels);
        float scale = label->characterSize() / lineHeight * label->transform().lossyScale().y;
        font.WrapLines(label->text(), kPixels, 0, lines);
        float boxWidth = 0;
        for (const auto& l : lines) boxWidth = std::max(boxWidth, font.MeasureWidth(l, kPixels));
        float boxHeight = lineHeight * lines.size();
        Vector2 anchor = label->anchor();
        Vector3 origin = label->transform().position();
        Vector3 right = label->faceCamera() ? camRight : label->transform().right();
        Vector3 up = label->faceCamera() ? camUp : label->transform().up();
        glyphs.clear();
        float baseline = boxHeight - font.Ascent(kPixels);
        for (const auto& l : lines) {
            float x = (boxWidth - font.MeasureWidth(l, kPixels)) * anchor.x;
            font.LayoutLine(l, kPixels, x, baseline, glyphs);
            baseline -= lineHeight;
        }
        auto at = [&](float x, float y) {
            return origin + right * ((x - anchor.x * boxWidth) * scale) +
                   up * ((y - anchor.y * boxHeight) * scale);
        };
        for (const GlyphQuad& g : glyphs)
            quad(at(g.x0, g.y0), at(g.x1, g.y0), at(g.x1, g.y1), at(g.x0, g.y1), g.u0, g.v0, g.u1,
                 g.v1, label->color(), label->color());
        if (label->drawOnTop()) glDisable(GL_DEPTH_TEST);
        FlushQuads(viewProj, TextureFor(font.atlas()), 0);
        glEnable(GL_DEPTH_TEST);
    }
    glEnable(GL_CULL_FACE);
}

// ---------------------------------------------------------------------------------------
// Overlay
// ---------------------------------------------------------------------------------------

void GLBackend::DrawOverlay(const DrawList2D& list, int width, int height) {
    if (list.commands().empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(quad_);
    Matrix4x4 ortho =
        Matrix4x4::Orthographic(0, static_cast<float>(width), 0, static_cast<float>(height), -1, 1);
    glUniformMatrix4fv(quadU_.viewProj, 1, GL_FALSE, ortho.Data());
    glUniform1i(quadU_.tex, 0);
    glUniform1i(quadU_.mode, 0);
    glActiveTexture(GL_TEXTURE0);
    // Textures first: uploading binds them, which must not happen between the draws.
    static std::vector<GLuint> ids;  // keeps its capacity: no allocation in a steady frame
    ids.clear();
    for (const auto& cmd : list.commands()) ids.push_back(TextureFor(cmd.texture));
    glBindVertexArray(overlayVao_);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
    glBufferData(GL_ARRAY_BUFFER, list.vertices().size() * sizeof(Vertex2D), list.vertices().data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, list.indices().size() * sizeof(uint32_t),
                 list.indices().data(), GL_STREAM_DRAW);
    for (size_t i = 0; i < list.commands().size(); ++i) {
        const auto& cmd = list.commands()[i];
        if (cmd.clip.width > 0) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(static_cast<GLint>(cmd.clip.x), static_cast<GLint>(cmd.clip.y),
                      static_cast<GLsizei>(std::ceil(cmd.clip.width)),
                      static_cast<GLsizei>(std::ceil(cmd.clip.height)));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, ids[i]);
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_INT,
            reinterpret_cast<void*>(static_cast<uintptr_t>(cmd.firstIndex) * sizeof(uint32_t)));
        ++drawCalls_;
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

// ---------------------------------------------------------------------------------------
// Read-back
// ---------------------------------------------------------------------------------------

bool GLBackend::ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) {
    // Fails before the first Draw, when there is no frame size yet.
    if (width_ <= 0 || height_ <= 0) return false;
    width = width_;
    height = height_;
    // Widened before multiplying, so that the byte count is not computed in int.
    std::vector<uint8_t> raw(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // An error left pending by earlier GL calls also ends here. By then width and height have been
    // written but rgba is unchanged, so callers must go by the return value.
    if (glGetError() != GL_NO_ERROR) return false;
    // GL reads bottom row first; images are stored top row first.
    rgba.resize(raw.size());
    size_t row = static_cast<size_t>(width) * 4;
    // Reverses the row order: for a height of 3, output row 0 comes from raw row 2 and row 2 from
    // raw row 0.
    for (int y = 0; y < height; ++y) std::copy_n(&raw[(height - 1 - y) * row], row, &rgba[y * row]);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window is opaque
    return true;
}

}  // namespace

// Construction makes no GL calls; the caller owns the result and must call Initialize with a
// current context before drawing.
std::unique_ptr<RenderBackend> CreateGLBackend() {
    return std::make_unique<GLBackend>();
}

}  // namespace ff::internal
