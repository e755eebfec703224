// The EGL error of the last failed context creation, for KelDescribeContextFailure.
#pragma once

#include <EGL/egl.h>

namespace kelwin {

void noteContextFailure(EGLint eglError);

} // namespace kelwin
