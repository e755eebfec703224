// The narrow strings' code page: Windows-1252 unless the host or the environment makes it UTF-8.
#pragma once

#include "kelwin/types.h"

#include <string>

namespace kelwin {

// The code points of `length` bytes in `codePage` (CP_ACP: the ANSI code page in force). UTF-8
// that is not well formed gives one U+FFFD for each maximal bad sequence, as Windows does.
std::u32string narrowToCodePoints(UINT codePage, const CHAR* text, size_t length);

} // namespace kelwin
