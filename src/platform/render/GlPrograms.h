#pragma once
// The renderer's shader programs (render sources only): sources, compilation and uniform locations.
#include "platform/render/GlApi.h"

namespace platform::gl {

struct MeshProgram {
  GLuint id = 0;
  GLint model, viewProjection, normalMatrix, extrude, colour, emissive, unlit, lightDirection, lightColour, skyAmbient,
      groundAmbient, rim, eye, detail;

  // The plain program, or with `pattern` the ground's (the detail texture on unit 0). Throws RenderError
  // with the compiler log.
  void Load(bool pattern = false);
};

struct SkyProgram {
  GLuint id = 0;
  GLint inverseViewProjection, zenith, horizon, ground, groundBlend;

  void Load();  // throws RenderError with the compiler log
};

// A texture stretched over the whole viewport (the 3D scene drawn at a lower resolution, upscaled).
struct StretchProgram {
  GLuint id = 0;
  GLint picture;

  void Load();  // throws RenderError with the compiler log
};

struct QuadProgram {
  GLuint id = 0;
  GLint viewProjection;

  void Load();  // throws RenderError with the compiler log
};

}  // namespace platform::gl
