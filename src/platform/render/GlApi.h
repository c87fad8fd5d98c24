#pragma once
// OpenGL 3.3 core entry points for the render sources only. The system libOpenGL exports every core
// function, so no loader is needed; this header must never be included outside src/platform/render.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
