// The OpenGL/WGL extension check and the entry points it loads through wglGetProcAddress.
//
// The check keeps, process-wide, the extension string it built on first use and the names that
// failed; both go with freeExtensionStrings(). Loaded entry points stay loaded for the life of
// the module, as every renderer of the process shares them.
#pragma once

#include "kelwin/wgl.h"

namespace glh {

// Checks a blank-separated list of names: each must be supported by the current context (or,
// for "GL_VERSION_1_2" to "GL_VERSION_1_5", by its version) and have all its entry points
// loaded. Every name that fails is appended to missingExtensions(); the answer is true only
// when none failed.
bool initExtensions(const char* names);
// Blank-separated names that failed so far; empty when none did.
const char* missingExtensions();
void freeExtensionStrings();

// Whether the blank-separated list `extensions` holds `name` as a whole word.
bool hasExtensionName(const char* extensions, const char* name);
// Whether a GL_VERSION string names version 1.minor or later.
bool isVersionSupported(const char* versionString, int minor);

// WGL_ARB_buffer_region
extern PFNWGLCREATEBUFFERREGIONARBPROC wglCreateBufferRegionARB;
extern PFNWGLDELETEBUFFERREGIONARBPROC wglDeleteBufferRegionARB;
extern PFNWGLSAVEBUFFERREGIONARBPROC wglSaveBufferRegionARB;
extern PFNWGLRESTOREBUFFERREGIONARBPROC wglRestoreBufferRegionARB;

} // namespace glh
