// Operations that are not built yet. Each answers "not implemented" (status 2; false, an
// empty text or nothing where the slot gives no status) and writes no record.
#include "CRendererOgl.h"

int CRendererOgl::drawImage(const char*, int, int) { return 2; }
