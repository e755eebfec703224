#include "kelwin/gdi.h"
int GetDeviceCaps(HDC, int) { return 0; }
