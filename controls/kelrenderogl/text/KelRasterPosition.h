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

// glRasterPos2f's window position worked out on the CPU for bitmap text that must land on the
// driver's pixels without asking the driver once per label.
//
// The driver transforms the point in single precision, one step after the other: the
// model-view matrix, then the projection, the division by w, the viewport's scale and offset.
// Its float results are not the exact ones, and bitmap text floors them, so a position worked
// out more exactly would now and then land a pixel off. The model repeats the driver's float
// steps in their order instead, for affine matrices and no user clip plane, and trusts itself
// only once it has given the driver's own result bit for bit (`verify`); as a guard, a float
// result more than a thousandth of a pixel from the exact one, or a point near the edge of the
// view volume, is left to the driver.
class KelRasterModel {
public:
    // Reads the matrices, viewport and clip planes in force; false when the model cannot
    // stand for the driver in them.
    bool read();
    // The window position of (x, y) as glRasterPos2f would set it, true only where it is
    // certainly the driver's and valid.
    bool place(float x, float y, float* wx, float* wy) const;

private:
    float m_modelview[16] = {};
    float m_projection[16] = {};
    float m_scale[2] = {}, m_translate[2] = {};
};
