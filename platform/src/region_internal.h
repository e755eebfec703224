// What the device-context and GDI-object code needs from the path and region code.
#pragma once

#include "kelwin/types.h"

// Frees object when it is a region (the region's DeleteObject); false, with nothing done, when
// it is not one.
bool kelwinDeleteRegion(HGDIOBJ object);

// A region of the even-odd fill of the closed figures: figure i has counts[i] points, taken one
// after another from points. Null when memory runs out.
HRGN kelwinCreatePolyPolygonRegion(const POINT* points, const int* counts, int figures);
