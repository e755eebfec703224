// Operations that are not built yet. Each answers "not implemented" (status 2; false, an
// empty text or nothing where the slot gives no status) and writes no record.
#include "CRendererOgl.h"

int CRendererOgl::setFont(int, const LOGFONTA*, int) { return 2; }
int CRendererOgl::setFont(int, int, int, const char*) { return 2; }
int CRendererOgl::setPointFont(int, const LOGFONTA*, int) { return 2; }
int CRendererOgl::cacheFont(int, LOGFONTA*) { return 2; }
int CRendererOgl::cachePointFont(int, const LOGFONTA*) { return 2; }
int CRendererOgl::activateFont(int, int) { return 2; }
int CRendererOgl::deleteFont(int) { return 2; }
int CRendererOgl::text(float, float, const WCHAR*, int, bool, unsigned) { return 2; }
int CRendererOgl::text(float, float, const char*, int, bool, unsigned) { return 2; }
int CRendererOgl::getTextExtent(const WCHAR*, int, int*, int*, unsigned) { return 2; }
int CRendererOgl::getTextExtent(const char*, int, int*, int*, unsigned) { return 2; }
int CRendererOgl::drawImage(const char*, int, int) { return 2; }
