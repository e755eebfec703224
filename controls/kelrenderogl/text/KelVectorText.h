// Text and pictures handed to the platform's vector export as what they are. In feedback mode,
// which the export runs OpenGL in, glyph quads would arrive as untextured boxes and bitmaps
// and pixel rectangles not at all; while an export runs, the drawing code hands labels over as
// text and images as images instead of drawing them.
#pragma once

#include "kelwin/kelwin.h"

#include <string>

// True when an export runs and took the label: its baseline starts at (x, y) in the current
// matrices, turned by escapement tenths of a degree counter-clockwise.
bool kelVectorText(const LOGFONTA& font, float x, float y, const std::string& utf8, int escapement,
                   const float colour[4]);
// True when an export runs and took the picture: BGRA rows bottom-up, its lower-left corner at
// (x, y) in the current matrices.
bool kelVectorImage(float x, float y, int width, int height, const BYTE* bgra, bool premultiplied);
// True when an export runs and took the texture's picture (premultiplied RGBA rows bottom-up,
// width x height texels), drawn into the rectangle whose lower-left corner is (left, lower) in
// the current matrices, width x height pixels large.
bool kelVectorTexture(unsigned int texture, int texelsWide, int texelsHigh, double left, double lower, double width,
                      double height);
