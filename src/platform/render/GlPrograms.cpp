#include "platform/render/GlPrograms.h"

#include "platform/render/GlApi.h"
#include "platform/render/Renderer3D.h"

#include <array>
#include <string>

namespace platform::gl {

namespace {

// Lighting is evaluated per vertex: the shapes are low-poly and flat-coloured, so per-pixel light would look the
// same while costing most of a software rasteriser's frame.
constexpr const char* kMeshVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aOutlineNormal;
layout(location = 3) in vec4 aColour;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform float uExtrude;
uniform int uUnlit;
uniform vec3 uLightDirection;
uniform vec3 uLightColour;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform float uRim;
uniform vec3 uEye;
out vec3 vLight;
out vec4 vColour;
#ifdef PATTERN
out vec2 vGround;
#endif
void main() {
    vec3 world = (uModel * vec4(aPosition, 1.0)).xyz;
    if (uExtrude > 0.0) world += normalize(uNormalMatrix * aOutlineNormal) * uExtrude;
    vColour = aColour;
#ifdef PATTERN
    vGround = world.xz;
#endif
    gl_Position = uViewProjection * vec4(world, 1.0);
    if (uUnlit != 0) {
        vLight = vec3(1.0);
        return;
    }
    vec3 n = normalize(uNormalMatrix * aNormal);
    // Wrapped diffuse keeps the shadow side soft; the hemisphere ambient tints it from sky and floor.
    float diffuse = clamp((dot(n, -uLightDirection) + 0.3) / 1.3, 0.0, 1.0);
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    float edge = 1.0 - clamp(dot(n, normalize(uEye - world)), 0.0, 1.0);
    vLight = ambient + uLightColour * (diffuse * 0.62) + vec3(edge * edge * edge * uRim);
}
)";

// The ground's program (PATTERN defined) modulates the colour by the detail texture laid out in world
// space (one tile every 8 m): a fine grain and broad patches, both around 1 so the colour stays its average.
// It is a program of its own: a software rasteriser pays for a texture path in every fragment of a
// program that has one, taken or not.
constexpr const char* kMeshFragmentShader = R"(
in vec3 vLight;
in vec4 vColour;
uniform vec4 uColour;
uniform vec3 uEmissive;
#ifdef PATTERN
in vec2 vGround;
uniform sampler2D uDetail;
#endif
out vec4 fragColour;
void main() {
    vec4 base = uColour * vColour;
#ifdef PATTERN
    // One fetch: the grain in rgb; alpha holds the broad patches, read at the grain's own scale.
    vec4 detail = texture(uDetail, vGround * 0.125);
    base.rgb *= detail.rgb * 2.0 * (0.9 + 0.2 * detail.a);
#endif
    fragColour = vec4(min(base.rgb * vLight + uEmissive, vec3(1.0)), base.a);
}
)";

// Soft quads (blobs and halos), batched: corners are placed on the CPU, the fragment fades radially.
constexpr const char* kQuadVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec4 aColour;
layout(location = 3) in float aFalloff;
uniform mat4 uViewProjection;
out vec2 vLocal;
out vec4 vColour;
out float vFalloff;
void main() {
    vLocal = aLocal;
    vColour = aColour;
    vFalloff = aFalloff;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

constexpr const char* kQuadFragmentShader = R"(
in vec2 vLocal;
in vec4 vColour;
in float vFalloff;
out vec4 fragColour;
void main() {
    float r2 = dot(vLocal, vLocal);
    if (r2 >= 1.0) discard;
    // vFalloff 0: t^1.5 (blobs, soft edge); 1: t^2 (halos, bright core). No pow: it is dear on the CPU.
    float t = 1.0 - r2;
    fragColour = vec4(vColour.rgb, vColour.a * t * mix(sqrt(t), t, vFalloff));
}
)";

// The backdrop: one triangle over the whole screen; each pixel's view ray is rebuilt from the inverse
// view-projection and coloured by how far it climbs above or dips below the horizon.
constexpr const char* kSkyVertexShader = R"(
uniform mat4 uInverseViewProjection;
out vec4 vNear;
out vec4 vFar;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNear = uInverseViewProjection * vec4(corner, -1.0, 1.0);
    vFar = uInverseViewProjection * vec4(corner, 1.0, 1.0);
    gl_Position = vec4(corner, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragmentShader = R"(
in vec4 vNear;
in vec4 vFar;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform float uGroundBlend;
out vec4 fragColour;
void main() {
    vec3 ray = vFar.xyz / vFar.w - vNear.xyz / vNear.w;
    float y = ray.y / max(length(ray), 1e-6);
    vec3 colour = y >= 0.0 ? mix(uHorizon, uZenith, sqrt(clamp(y / 0.7, 0.0, 1.0)))
                           : mix(uHorizon, uGround, smoothstep(0.0, uGroundBlend, -y));
    fragColour = vec4(colour, 1.0);
}
)";

// A picture over the whole viewport: one triangle past its corners, read with the texture's own
// (linear) filtering.
constexpr const char* kStretchVertexShader = R"(
out vec2 vUv;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kStretchFragmentShader = R"(
in vec2 vUv;
uniform sampler2D uPicture;
out vec4 fragColour;
void main() {
    fragColour = vec4(texture(uPicture, vUv).rgb, 1.0);
}
)";

// Throws with the driver's log when `object` failed to `stage` ("compile", "link"); the object is deleted first.
template <typename GetStatus, typename GetLog, typename Delete>
void Check(GLuint object, GLenum status, GetStatus getStatus, GetLog getLog, Delete remove, const char* name,
           const char* stage) {
  GLint ok = GL_FALSE;
  getStatus(object, status, &ok);
  if (ok == GL_TRUE) return;
  std::array<char, 2048> log{};
  getLog(object, static_cast<GLsizei>(log.size()), nullptr, log.data());
  remove(object);
  throw RenderError(std::string("renderer: shader \"") + name + "\" does not " + stage + ": " + log.data());
}

GLuint CompileShader(GLenum type, const char* source, const char* name) {
  const GLuint shader = glCreateShader(type);
  // The version line (and precision, for GLSL ES) comes first; the sources are shared by both targets.
  const char* parts[] = {kShaderHeader, source};
  glShaderSource(shader, 2, parts, nullptr);
  glCompileShader(shader);
  Check(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, glDeleteShader, name, "compile");
  return shader;
}

GLuint LinkProgram(const char* vertex, const char* fragment, const char* name) {
  const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex, name);
  const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragment, name);
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  Check(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, glDeleteProgram, name, "link");
  return program;
}

}  // namespace

void MeshProgram::Load(bool pattern) {
  // The variant's define goes right after the version line.
  const auto variant = [pattern](const char* source) {
    std::string text(source);
    if (pattern) text.insert(text.find('\n') + 1, "#define PATTERN 1\n");
    return text;
  };
  const std::string vertex = variant(kMeshVertexShader), fragment = variant(kMeshFragmentShader);
  id = LinkProgram(vertex.c_str(), fragment.c_str(), pattern ? "ground" : "mesh");
  const auto at = [this](const char* name) { return glGetUniformLocation(id, name); };
  model = at("uModel");
  viewProjection = at("uViewProjection");
  normalMatrix = at("uNormalMatrix");
  extrude = at("uExtrude");
  colour = at("uColour");
  emissive = at("uEmissive");
  unlit = at("uUnlit");
  lightDirection = at("uLightDirection");
  lightColour = at("uLightColour");
  skyAmbient = at("uSkyAmbient");
  groundAmbient = at("uGroundAmbient");
  rim = at("uRim");
  eye = at("uEye");
  detail = at("uDetail");
}

void SkyProgram::Load() {
  id = LinkProgram(kSkyVertexShader, kSkyFragmentShader, "sky");
  const auto at = [this](const char* name) { return glGetUniformLocation(id, name); };
  inverseViewProjection = at("uInverseViewProjection");
  zenith = at("uZenith");
  horizon = at("uHorizon");
  ground = at("uGround");
  groundBlend = at("uGroundBlend");
}

void StretchProgram::Load() {
  id = LinkProgram(kStretchVertexShader, kStretchFragmentShader, "stretch");
  picture = glGetUniformLocation(id, "uPicture");
}

void QuadProgram::Load() {
  id = LinkProgram(kQuadVertexShader, kQuadFragmentShader, "soft quad");
  viewProjection = glGetUniformLocation(id, "uViewProjection");
}

}  // namespace platform::gl
