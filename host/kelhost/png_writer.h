// Writes 32-bit BGRA pixels (GDI's DIB byte order, top row first) as an 8-bit RGB PNG file, with
// the layer's KelWritePng: false with errno telling why.
#pragma once

#include "KelDcPixels.h"

#include <cstdint>

bool writePng(const char* path, int width, int height, const uint8_t* bgra, int stride);
// A picture read back from a DC; false when it is empty or the file cannot be written.
bool writePng(const char* path, const KelDcPixels& pixels);
