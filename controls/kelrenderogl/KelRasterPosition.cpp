#include "KelRasterPosition.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

// (x, y, 0, 1) through the model-view and projection matrices and the viewport, to window
// coordinates; false when the point lies at infinity (w of 0).
bool project(float x, float y, double* wx, double* wy)
{
    GLdouble modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    double eye[4];
    for (int row = 0; row < 4; ++row)
        eye[row] = modelview[row] * x + modelview[4 + row] * y + modelview[12 + row];
    double clip[4];
    for (int row = 0; row < 4; ++row)
        clip[row] = projection[row] * eye[0] + projection[4 + row] * eye[1] + projection[8 + row] * eye[2] +
                    projection[12 + row] * eye[3];
    if (clip[3] == 0.0)
        return false;
    *wx = viewport[0] + (clip[0] / clip[3] + 1.0) * viewport[2] / 2.0;
    *wy = viewport[1] + (clip[1] / clip[3] + 1.0) * viewport[3] / 2.0;
    return true;
}

} // namespace

void kelRasterPosition(float x, float y)
{
    glRasterPos2f(x, y);
    GLint valid = GL_FALSE;
    glGetIntegerv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    double wx = 0.0, wy = 0.0;
    if (valid == GL_TRUE || !project(x, y, &wx, &wy))
        return;

    // The centre of the viewport is inside the view volume whatever the matrices are.
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRasterPos2f(0.0f, 0.0f);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(mode));

    // Far beyond any window the text shows nothing; the bound keeps the move a finite float.
    wx = std::clamp(wx, -1e7, 1e7);
    wy = std::clamp(wy, -1e7, 1e7);
    GLfloat anchor[4] = {0, 0, 0, 0};
    glGetFloatv(GL_CURRENT_RASTER_POSITION, anchor);
    glBitmap(0, 0, 0.0f, 0.0f, static_cast<GLfloat>(wx - anchor[0]), static_cast<GLfloat>(wy - anchor[1]), nullptr);
}
