// Writes 32-bit BGRA pixels (GDI's DIB byte order, top row first) as an 8-bit RGB PNG file.
#pragma once

#include <cstdint>

bool writePng(const char* path, int width, int height, const uint8_t* bgra, int stride);
