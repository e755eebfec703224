/*
 * Both overloads only forward, to KelWritePng or the picture's savePng, and return a bool.
 */
#include "png_writer.h"

bool writePng(const char* path, int width, int height, const uint8_t* bgra, int stride)
{
    return KelWritePng(path, width, height, bgra, stride) != FALSE;
}

bool writePng(const char* path, const KelDcPixels& pixels) { return pixels.savePng(path); }
