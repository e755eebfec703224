// The picture of `kelhost demo`: drawn inside an open frame whose viewport is the whole window.
#pragma once

#include "IRenderer.h"

void drawDemoScene(IRenderer3* renderer, int width, int height);

// After the frame: what the graphics path answers for a few mouse positions over the area chart.
void printDemoHitTests(IRenderer3* renderer, int width, int height);
