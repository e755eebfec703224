// Decisions of the frame cycle that depend only on their inputs.
#pragma once

#include "kelwin/types.h"

// Whether a window rectangle (screen coordinates) reaches beyond the desktop: right of the
// desktop's right edge times the number of monitors, or below its bottom.
bool kelIsBeyondDesktop(const RECT& window, const RECT& desktop, int monitors);

// The bytes a window's back buffer counts against the video-memory budget: 32 per pixel.
unsigned long long kelBackBufferBudget(const RECT& client);
