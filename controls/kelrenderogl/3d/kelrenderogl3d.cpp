// The 3D face's view and state: entering and leaving 3D mode, the camera, the model-view stack
// and object transforms, lights, the 3D colour setters, projecting and picking points, turning
// objects toward the eye and the 3D text scale.
#define KEL_LOG_SOURCE "kelrenderogl3d"

#include "CRenderer3D.h"
#include "KelGlState.h"
#include "KelLog.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <climits>
#include <cmath>

namespace {

// A window coordinate as an int, truncated toward zero and held in range; false for a value
// that is no number or infinite.
bool toWindowInt(double v, int* out)
{
    if (!std::isfinite(v)) {
        *out = 0;
        return false;
    }
    if (v >= static_cast<double>(INT_MAX))
        *out = INT_MAX;
    else if (v <= static_cast<double>(INT_MIN))
        *out = INT_MIN;
    else
        *out = static_cast<int>(v);
    return true;
}

bool allFinite(std::initializer_list<float> values)
{
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// Scales v to unit length; false when it is shorter than `least` (or not finite).
bool normalize(double v[3], double least = 0.0)
{
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!std::isfinite(length) || length <= least)
        return false;
    for (int i = 0; i < 3; ++i)
        v[i] /= length;
    return true;
}

} // namespace

int CRenderer3D::begin3D()
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<--->\n");
    m_host.enterScene();
    int x = 0, y = 0, width = 0, height = 0;
    m_host.sceneViewport(&x, &y, &width, &height);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    glMatrixMode(GL_PROJECTION);
    if (!m_in3D)
        kelgl::matrix(GL_PROJECTION_MATRIX, m_projection2D);
    glLoadIdentity();
    // A viewport without area has no aspect ratio; nothing of it shows either way.
    const double aspect = width > 0 && height > 0 ? static_cast<double>(width) / height : 1.0;
    gluPerspective(45.0, aspect, 0.1, 1000.0);

    glMatrixMode(GL_MODELVIEW);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glLoadIdentity();

    if (!m_in3D && m_lightingSuspended)
        glEnable(GL_LIGHTING);
    m_lightingSuspended = false;
    m_in3D = true;
    return 0;
}

int CRenderer3D::end3D()
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<--->\n");
    m_host.enterScene();
    // Outside 3D mode the 2D state is already in force; text queued there has no scene.
    if (!m_in3D) {
        m_textQueue.clear();
        return 0;
    }

    _drawTextQueue();
    glDisable(GL_DEPTH_TEST);
    _unwindModelView();
    m_lightingSuspended = kelgl::anyEnabled({GL_LIGHTING});
    if (m_lightingSuspended)
        glDisable(GL_LIGHTING);

    // The projection the 2D drawing had before begin3D, with the viewport and scissor box that
    // 3D mode never changed, so 2D drawing goes on where it left off.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(m_projection2D);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    m_in3D = false;
    return 0;
}

bool CRenderer3D::_pushModelView()
{
    glMatrixMode(GL_MODELVIEW);
    const int depth = kelgl::modelViewStackDepth();
    const int limit = kelgl::contextLimits().maxModelViewStackDepth;
    // A refused push leaves the current matrix alone, so that the host's matching pop takes
    // nothing away from the transforms beneath it.
    if (m_refusedPushes > 0 || depth >= limit) {
        ++m_refusedPushes;
        return false;
    }
    glPushMatrix();
    ++m_pushedMatrices;
    return true;
}

void CRenderer3D::_unwindModelView()
{
    glMatrixMode(GL_MODELVIEW);
    for (; m_pushedMatrices > 0; --m_pushedMatrices)
        glPopMatrix();
    m_refusedPushes = 0;
}

int CRenderer3D::popMatrix()
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<--->\n");
    m_host.enterScene();
    glMatrixMode(GL_MODELVIEW);
    if (m_refusedPushes > 0) {
        --m_refusedPushes;
        return 0;
    }
    // Entries the face did not push belong to someone else.
    if (m_pushedMatrices == 0)
        return 1;
    glPopMatrix();
    --m_pushedMatrices;
    return 0;
}

int CRenderer3D::pushTransform(const Transform3D* t)
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<--->\n");
    if (t == nullptr)
        return 1;
    m_host.enterScene();
    if (!_pushModelView())
        return 1;
    glMultMatrixd(t->matrix);
    return 0;
}

int CRenderer3D::getModelViewMatrix(double out[16])
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<--->\n");
    if (out == nullptr)
        return 1;
    m_host.enterScene();
    kelgl::matrix(GL_MODELVIEW_MATRIX, out);
    return 0;
}

int CRenderer3D::computeTransform(Transform3D* t)
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<--->\n");
    if (t == nullptr)
        return 1;
    m_host.enterScene();
    // Saved and loaded back rather than pushed, so that a full stack cannot change the result.
    glMatrixMode(GL_MODELVIEW);
    double saved[16];
    kelgl::matrix(GL_MODELVIEW_MATRIX, saved);
    glLoadIdentity();
    glTranslatef(t->translateX, t->translateY, t->translateZ);
    if (t->rotations != nullptr)
        for (uint32_t i = 0; i < t->rotationCount; ++i)
            glRotatef(t->rotations[i].angle, t->rotations[i].x, t->rotations[i].y, t->rotations[i].z);
    glScalef(t->scaleX, t->scaleY, t->scaleZ);
    kelgl::matrix(GL_MODELVIEW_MATRIX, t->matrix);
    glLoadMatrixd(saved);
    return 0;
}

int CRenderer3D::lookAt(float eyeX, float eyeY, float eyeZ, float centerX, float centerY, float centerZ, float upX,
                        float upY, float upZ)
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<---> eye=%f,%f,%f centre=%f,%f,%f\n", eyeX, eyeY, eyeZ, centerX, centerY,
            centerZ);
    if (!allFinite({eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ}))
        return 1;
    // Worked in double from unit vectors, so that no size of input overflows on the way.
    double f[3] = {static_cast<double>(centerX) - eyeX, static_cast<double>(centerY) - eyeY,
                   static_cast<double>(centerZ) - eyeZ};
    double u[3] = {upX, upY, upZ};
    // A camera with no view direction, or an up vector along it, has no orientation: the one
    // in force stays.
    if (!normalize(f) || !normalize(u))
        return 1;
    double side[3] = {f[1] * u[2] - f[2] * u[1], f[2] * u[0] - f[0] * u[2], f[0] * u[1] - f[1] * u[0]};
    if (!normalize(side, 1e-6))
        return 1;
    const double up[3] = {side[1] * f[2] - side[2] * f[1], side[2] * f[0] - side[0] * f[2],
                          side[0] * f[1] - side[1] * f[0]};
    const double m[16] = {side[0], up[0], -f[0], 0.0, side[1], up[1], -f[1], 0.0,
                          side[2], up[2], -f[2], 0.0, 0.0,     0.0,   0.0,   1.0};

    m_host.enterScene();
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(m);
    glTranslated(-static_cast<double>(eyeX), -static_cast<double>(eyeY), -static_cast<double>(eyeZ));
    m_eyePosition[0] = eyeX;
    m_eyePosition[1] = eyeY;
    m_eyePosition[2] = eyeZ;
    return 0;
}

int CRenderer3D::setColor(UINT r, UINT g, UINT b, UINT a)
{
    return m_host.setSceneColor(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b), static_cast<BYTE>(a));
}

int CRenderer3D::setFillColor(UINT r, UINT g, UINT b, UINT a)
{
    return m_host.setSceneFillColor(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b),
                                static_cast<BYTE>(a));
}

int CRenderer3D::setPen(UINT r, UINT g, UINT b, UINT a, UINT width, int lineType)
{
    return m_host.setScenePen(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b), static_cast<BYTE>(a),
                              static_cast<BYTE>(width), lineType, false);
}

int CRenderer3D::faceEye(float x, float y, float z)
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<---> %f,%f,%f\n", x, y, z);
    m_host.enterScene();
    if (!_pushModelView())
        return 1;
    float dx = m_eyePosition[0] - x, dy = m_eyePosition[1] - y;
    const float length = std::sqrt(dx * dx + dy * dy);
    glTranslatef(x, y, z);
    // Straight above or below the point there is no direction to turn to.
    if (length > 0.0f && std::isfinite(length)) {
        dx /= length;
        dy /= length;
        const float c = dx;
        if (c > -1.0f && c < 0.9999f)
            glRotatef(static_cast<float>(std::acos(c) * 180.0 / M_PI), 0.0f, 0.0f, dy);
    }
    glTranslatef(-x, -y, -z);
    return 0;
}

int CRenderer3D::pickPoint(unsigned x, unsigned y, Point3F* nearPoint, Point3F* depthPoint)
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<---> x=%u y=%u\n", x, y);
    m_host.enterScene();
    GLdouble modelView[16], projection[16];
    GLint viewport[4];
    kelgl::matrix(GL_MODELVIEW_MATRIX, modelView);
    kelgl::matrix(GL_PROJECTION_MATRIX, projection);
    m_host.sceneGlViewport(viewport);

    // Host rows count down from the top of the target, GL rows up from its bottom; the pixel is
    // looked at in its centre, where rasterisation sampled its depth.
    RECT bounds = {0, 0, 0, 0};
    long long width = viewport[0] + viewport[2], height = viewport[1] + viewport[3];
    if (m_host.sceneTargetRect(&bounds)) {
        width = bounds.right - bounds.left;
        height = bounds.bottom - bounds.top;
    }
    const long long row = height - 1 - static_cast<long long>(y);
    GLfloat depth = 1.0f;
    if (static_cast<long long>(x) < width && row >= 0)
        glReadPixels(static_cast<GLint>(x), static_cast<GLint>(row), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);

    const double wx = static_cast<double>(x) + 0.5, wy = static_cast<double>(row) + 0.5;
    double hx = 0.0, hy = 0.0, hz = 0.0, nx = 0.0, ny = 0.0, nz = 0.0;
    const bool hit = gluUnProject(wx, wy, depth, modelView, projection, viewport, &hx, &hy, &hz) == GL_TRUE;
    const bool nearOk = gluUnProject(wx, wy, 0.0, modelView, projection, viewport, &nx, &ny, &nz) == GL_TRUE;
    if (depthPoint != nullptr)
        *depthPoint = hit ? Point3F{static_cast<float>(hx), static_cast<float>(hy), static_cast<float>(hz)}
                          : Point3F{0.0f, 0.0f, 0.0f};
    if (nearPoint != nullptr)
        *nearPoint = nearOk ? Point3F{static_cast<float>(nx), static_cast<float>(ny), static_cast<float>(nz)}
                            : Point3F{0.0f, 0.0f, 0.0f};
    // A camera that cannot be inverted sees nothing there either.
    return depth == 1.0f || !hit ? 1 : 0;
}

int CRenderer3D::projectPoints(float x1, float y1, float, float x2, float y2, float, int out1[2], int out2[2])
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<--->\n");
    m_host.enterScene();
    GLdouble modelView[16], projection[16];
    GLint viewport[4];
    kelgl::matrix(GL_MODELVIEW_MATRIX, modelView);
    kelgl::matrix(GL_PROJECTION_MATRIX, projection);
    m_host.sceneGlViewport(viewport);

    bool projected = true;
    auto project = [&](float x, float y, int out[2]) {
        double wx = 0.0, wy = 0.0, wz = 0.0;
        int ix = 0, iy = 0;
        const bool ok = gluProject(x, y, 0.0, modelView, projection, viewport, &wx, &wy, &wz) == GL_TRUE &&
                        toWindowInt(wx, &ix) && toWindowInt(wy, &iy);
        projected = projected && ok;
        if (out != nullptr) {
            out[0] = ok ? ix : 0;
            out[1] = ok ? iy : 0;
        }
    };
    project(x1, y1, out1);
    project(x2, y2, out2);
    return projected ? 0 : 1;
}

int CRenderer3D::setLight(const Point3F* position, const Point3F* ambient, const Point3F* diffuse,
                          const Point3F* specular, int)
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<--->\n");
    m_host.enterScene();
    auto set = [](GLenum parameter, const Point3F* p) {
        if (p == nullptr)
            return;
        const GLfloat v[4] = {p->x, p->y, p->z, 1.0f};
        glLightfv(GL_LIGHT0, parameter, v);
    };
    set(GL_AMBIENT, ambient);
    set(GL_DIFFUSE, diffuse);
    set(GL_SPECULAR, specular);
    set(GL_POSITION, position);
    return 0;
}

int CRenderer3D::enableLight(unsigned light)
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<---> %u\n", light);
    m_host.enterScene();
    if (light < 8)
        glEnable(GL_LIGHT0 + light);
    return 0;
}

int CRenderer3D::disableLight(unsigned light)
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<---> %u\n", light);
    m_host.enterScene();
    if (light < 8)
        glDisable(GL_LIGHT0 + light);
    return 0;
}

int CRenderer3D::enableLighting(bool enable)
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<---> %d\n", enable ? 1 : 0);
    m_host.enterScene();
    // Outside 3D mode the wish waits for the next begin3D.
    if (!m_in3D) {
        m_lightingSuspended = enable;
        return 0;
    }
    if (enable)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    return 0;
}

double CRenderer3D::getTextScale() { return m_textScale3D; }

void CRenderer3D::setTextScale(double scale) { m_textScale3D = scale; }

int CRenderer3D::reserved1(int, int, int, int) { return 2; }

int CRenderer3D::reserved2(int, int, int) { return 2; }

int CRenderer3D::reserved3(int) { return 0; }
