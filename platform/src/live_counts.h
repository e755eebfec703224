#pragma once

#include "kelwin/diag.h"

namespace kelwin {
// The one tally of live platform objects; each kind of object adjusts its own field.
KelLiveCounts& liveCounts();
} // namespace kelwin
