#include "KelRasterPosition.h"
#include "KelGlState.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// (x, y, 0, 1) through the model-view and projection matrices and the viewport, to window
// coordinates; false when the point lies at infinity (w of 0).
bool project(float x, float y, double* wx, double* wy)
{
    GLdouble modelview[16], projection[16];
    GLint viewport[4];
    kelgl::matrix(GL_MODELVIEW_MATRIX, modelview);
    kelgl::matrix(GL_PROJECTION_MATRIX, projection);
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

bool KelRasterModel::read()
{
    glGetFloatv(GL_MODELVIEW_MATRIX, m_modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, m_projection);
    // w stays 1 through both: no division that could round.
    for (const float* m : {m_modelview, m_projection})
        if (m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f)
            return false;
    if (kelgl::clipPlaneEnabled())
        return false;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    m_scale[0] = 0.5f * static_cast<float>(viewport[2]);
    m_scale[1] = 0.5f * static_cast<float>(viewport[3]);
    m_translate[0] = m_scale[0] + static_cast<float>(viewport[0]);
    m_translate[1] = m_scale[1] + static_cast<float>(viewport[1]);
    return viewport[2] > 0 && viewport[3] > 0;
}

bool KelRasterModel::place(float x, float y, float* wx, float* wy) const
{
    // The driver's steps, each rounded to float in its order (the point's z of 0 and w of 1
    // kept as terms, as the driver keeps them).
    float eye[3];
    for (int row = 0; row < 3; ++row) {
        float sum = m_modelview[row] * x;
        sum += m_modelview[4 + row] * y;
        sum += m_modelview[8 + row] * 0.0f;
        sum += m_modelview[12 + row] * 1.0f;
        eye[row] = sum;
    }
    float clip[3];
    for (int row = 0; row < 3; ++row) {
        float sum = m_projection[row] * eye[0];
        sum += m_projection[4 + row] * eye[1];
        sum += m_projection[8 + row] * eye[2];
        sum += m_projection[12 + row] * 1.0f;
        clip[row] = sum;
    }
    // Well inside the view volume (w is 1), where the driver's clipping cannot drop it.
    const float inside = 1.0f - 1e-5f;
    for (const float c : clip)
        if (!(std::fabs(c) < inside))
            return false;
    // Divided by a w of 1, unchanged.
    const float px = clip[0] * m_scale[0];
    const float py = clip[1] * m_scale[1];
    const float fx = px + m_translate[0];
    const float fy = py + m_translate[1];

    // The same in double: a float result far from it means the steps above are not the ones
    // that ran.
    double e[3];
    for (int i = 0; i < 3; ++i)
        e[i] = double(m_modelview[i]) * x + double(m_modelview[4 + i]) * y + double(m_modelview[12 + i]);
    double exact[2];
    for (int row = 0; row < 2; ++row) {
        const double c = double(m_projection[row]) * e[0] + double(m_projection[4 + row]) * e[1] +
                         double(m_projection[8 + row]) * e[2] + double(m_projection[12 + row]);
        exact[row] = c * double(m_scale[row]) + double(m_translate[row]);
    }
    if (!(std::fabs(exact[0] - fx) < 1e-3 && std::fabs(exact[1] - fy) < 1e-3))
        return false;
    *wx = fx;
    *wy = fy;
    return true;
}
