// Offscreen surfaces: the host draws part of a chart once into a surface and pastes it back
// many times. Not built yet: each slot answers "not implemented" (status 2, or false) and
// writes no record.
#include "CRendererOgl.h"

int CRendererOgl::createSurface(int*) { return 2; }
int CRendererOgl::deleteSurface(int) { return 2; }
int CRendererOgl::beginSurface(int, float, float, float, float) { return 2; }
int CRendererOgl::endSurface(int) { return 2; }
int CRendererOgl::drawSurface(int, float, float, float, float) { return 2; }
bool CRendererOgl::isSurfaceValid(int) { return false; }
bool CRendererOgl::_probeOffscreenSupport() { return false; }
