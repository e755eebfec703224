// The raster position for bitmap text and images that may start outside the viewport.
//
// glRasterPos of a point outside the view volume marks the raster position invalid, and
// OpenGL then drops every glBitmap and glDrawPixels until the next valid one: a label that
// starts a pixel left of the viewport would vanish whole. Instead the position is set at a
// point inside the volume and moved to the wanted one with an empty glBitmap, which keeps it
// valid wherever it lands; each glyph is then clipped to the pixels that show.
#pragma once

// As glRasterPos2f(x, y) in the current matrices, valid also outside the view volume.
void kelRasterPosition(float x, float y);
