/*
 * Lets other code get a pbuffer's Drawable without its internals.
 */
#pragma once

#include "objects.h"

namespace kelwin {

struct Drawable* pbufferDrawable(Pbuffer* pbuffer);

} // namespace kelwin
