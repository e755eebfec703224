// The host environment that the module holds, and the identifiers drawn from it.
#pragma once

#include "kelwin/types.h"

namespace kelids {

// Keeps one reference to the environment (null drops it). Replacing it releases the old one.
void setEnvironment(IUnknown* environment);
IUnknown* environment();

// The environment's identifier service when it answers, else the module-wide counter.
int allocateId();
// The next value of the module-wide counter (500, 501, ...), shared by all renderers.
int nextLocalId();

} // namespace kelids
