// What device contexts ask of the printers: a printer DC's capabilities and its end.
#pragma once

#include "objects.h"

namespace kelwin {

// The capability of a DC made by CreateDC for a printer; false for any other DC.
bool printerDeviceCaps(const DeviceContext* dc, int index, int* value);
// A printer DC going away abandons the document it is in, leaving no file behind.
void destroyPrinter(DeviceContext* dc);

} // namespace kelwin
