// Operations that are not built yet. Each answers "not implemented" (status 2; false, an
// empty text or nothing where the slot gives no status) and writes no record.
#include "CRendererOgl.h"

const char* CRendererOgl::getVersion() { return ""; }
int CRendererOgl::initializeContext() { return 2; }
int CRendererOgl::initialize(HWND) { return 2; }
int CRendererOgl::resize(int, int) { return 2; }
int CRendererOgl::beginRendering(int) { return 2; }
int CRendererOgl::endRendering(bool) { return 2; }
int CRendererOgl::setViewport(int, int, int, int, int, int, int, int) { return 2; }
void CRendererOgl::resetClipRect() { }
void CRendererOgl::setClipRect(const RECT*) { }
bool CRendererOgl::hasWindowMoved() { return false; }
int CRendererOgl::saveBackground() { return 2; }
int CRendererOgl::restoreSavedBackground() { return 2; }
int CRendererOgl::beginPrinting(HDC, const RECT*, int) { return 2; }
int CRendererOgl::endPrinting() { return 2; }
int CRendererOgl::_initializePrinterDC(const HDC*) { return 2; }
int CRendererOgl::setFont(int, const LOGFONTA*, int) { return 2; }
int CRendererOgl::setFont(int, int, int, const char*) { return 2; }
int CRendererOgl::setPointFont(int, const LOGFONTA*, int) { return 2; }
int CRendererOgl::enableSysInfoCheck(bool) { return 2; }
int CRendererOgl::cacheFont(int, LOGFONTA*) { return 2; }
int CRendererOgl::cachePointFont(int, const LOGFONTA*) { return 2; }
int CRendererOgl::activateFont(int, int) { return 2; }
int CRendererOgl::deleteFont(int) { return 2; }
int CRendererOgl::text(float, float, const WCHAR*, int, bool, unsigned) { return 2; }
int CRendererOgl::text(float, float, const char*, int, bool, unsigned) { return 2; }
int CRendererOgl::getTextExtent(const WCHAR*, int, int*, int*, unsigned) { return 2; }
int CRendererOgl::getTextExtent(const char*, int, int*, int*, unsigned) { return 2; }
int CRendererOgl::drawImage(const char*, int, int) { return 2; }
int CRendererOgl::createSurface(int*) { return 2; }
int CRendererOgl::deleteSurface(int) { return 2; }
int CRendererOgl::beginSurface(int, float, float, float, float) { return 2; }
int CRendererOgl::endSurface(int) { return 2; }
int CRendererOgl::drawSurface(int, float, float, float, float) { return 2; }
bool CRendererOgl::isSurfaceValid(int) { return false; }
void CRendererOgl::_cleanup() {}
bool CRendererOgl::_enter() { return false; }
bool CRendererOgl::_probeOffscreenSupport() { return false; }
