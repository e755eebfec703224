// Decisions of the rendering context that depend only on their inputs.
#pragma once

#include "kelwin/wgl.h"

// The descriptor the renderer asks for: a double-buffered window format in target mode 1, a
// GDI-compatible bitmap format in target mode 2; no format flags in any other mode.
PIXELFORMATDESCRIPTOR kelRequestedPixelFormat(int targetMode);

// The one-based index of the format to take among `count` descriptors, or 0 when none draws
// double-buffered to a window with OpenGL. Accelerated formats win over generic software ones
// unless the software format has more colour bits; among accelerated formats the last wins.
int kelPickPixelFormat(const PIXELFORMATDESCRIPTOR* formats, int count);

// Whether the GL_VENDOR string names the generic software renderer. A missing string does not.
bool kelIsGenericSoftwareVendor(const char* vendor);
