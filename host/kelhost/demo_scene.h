// The picture of `kelhost demo`: drawn inside an open frame whose viewport is the whole window.
#pragma once

#include "IRenderer.h"

void drawDemoScene(IRenderer3* renderer, int width, int height);

// The series that the demo records into the graphics path, added to it again without drawing,
// for a frame that only draws an overlay over the restored picture (a frame starts with an
// empty path): the path then answers as after the whole chart.
void recordDemoSeries(IRenderer3* renderer, int width, int height);
// The name of the series that the demo records into the graphics path.
inline const char* demoRecordedSeries() { return "measured"; }

// After the frame: what the graphics path answers for a few mouse positions over the area chart.
void printDemoHitTests(IRenderer3* renderer, int width, int height);
