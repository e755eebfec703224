// The lit 3D scene of `kelhost demo3d`, drawn in 3D mode with the camera already set: a floor,
// axes, three boxes, a retained grid of bars, an arc of panels, a surface chart and 3D labels.
#pragma once

#include "IRenderer.h"
#include "IRenderer3D.h"

void drawDemo3DScene(IRenderer3* renderer, IRenderer3D2* d3);
