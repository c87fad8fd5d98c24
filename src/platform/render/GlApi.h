#pragma once
// OpenGL entry points for the render sources only; this header must never be included outside
// src/platform/render. The desktop build uses OpenGL 3.3 core (the system libOpenGL exports every core
// function, so no loader is needed); the browser build uses WebGL2, which is OpenGL ES 3.0.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#define EMBERFROST_GL_ES 1
#define EMBERFROST_GL_CONTEXT_NAME "OpenGL ES 3.0 (WebGL2)"
#else
#define EMBERFROST_GL_CONTEXT_NAME "OpenGL 3.3 core"
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
#endif

namespace platform::gl {

// The first line(s) of every shader: the same sources compile as GLSL 3.30 core and as GLSL ES 3.00.
#ifdef EMBERFROST_GL_ES
inline constexpr const char* kShaderHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
inline constexpr const char* kImGuiGlslVersion = "#version 300 es";
#else
inline constexpr const char* kShaderHeader = "#version 330 core\n";
inline constexpr const char* kImGuiGlslVersion = "#version 330 core";
#endif

}  // namespace platform::gl
