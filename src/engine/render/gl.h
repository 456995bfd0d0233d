/// The OpenGL ES 3 declarations, for the renderer's own files alone.
#pragma once

#include <GLES3/gl3.h>
