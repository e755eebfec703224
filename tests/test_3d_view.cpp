// 3D view and state: entering and leaving 3D mode (and 2D drawing afterwards), the camera, the
// model-view stack and transforms, turning toward the eye, projecting and picking points, lights
// and lit pixels, the depth order, and the slots' places in the table.
#include "PixelProbes.h"
#include "Scene3D.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// Not-a-number and infinity are fed to the camera and to the point projection further down, where
// the answer must be a refusal and not a matrix or pixel computed from them.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Compares element by element, so a failure names the index in column-major order. A tolerance of
// 0 asks for equal values and is used where a call must leave a matrix untouched; a small
// tolerance is for matrices computed a second way.
void expectMatrixNear(const Matrix16& want, const Matrix16& got, double tolerance, const std::string& what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(want.m[i], got.m[i], tolerance) << what << " element " << i;
}

// Only the diagonal is written, so this relies on a default-constructed Matrix16 holding zeros in
// the other twelve elements.
Matrix16 identity()
{
    Matrix16 m;
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0;
    return m;
}

// gluPerspective(45, aspect, 0.1, 1000) written out.
Matrix16 perspective(double aspect)
{
    // f is the cotangent of half the 45 degree field of view, about 2.414. For an aspect of 2,
    // m[0] becomes about 1.207 while m[5] stays 2.414, so a wide viewport shows more at the sides
    // and the same height.
    const double f = 1.0 / std::tan(22.5 * M_PI / 180.0), n = 0.1, r = 1000.0;
    Matrix16 m;
    m.m[0] = f / aspect;
    m.m[5] = f;
    m.m[10] = (r + n) / (n - r);
    m.m[11] = -1.0;
    m.m[14] = 2.0 * r * n / (n - r);
    return m;
}

// p carried by a column-major matrix.
std::array<double, 3> apply(const Matrix16& m, double x, double y, double z)
{
    // The fourth row is left out and there is no division by w, so this suits model-view matrices
    // and transforms but not a projection matrix.
    return {m.m[0] * x + m.m[4] * y + m.m[8] * z + m.m[12], m.m[1] * x + m.m[5] * y + m.m[9] * z + m.m[13],
            m.m[2] * x + m.m[6] * y + m.m[10] * z + m.m[14]};
}

// A white floor of two quads over [-s, s] x [-s, s] at z = 0.
void drawFloor(IRenderer3* r, float s = 20.0f, DWORD colour = packed(255, 255, 255))
{
    // The quad is centred on the origin with half-side s, so callers choose s to decide which
    // pixels see the floor and which see nothing. The casts spell out the pointer types because
    // callSlot is told only the return type.
    const Point3F quad[4] = {{-s, -s, 0}, {s, -s, 0}, {s, s, 0}, {-s, s, 0}};
    const DWORD colours[4] = {colour, colour, colour, colour};
    // drawQuads3D is the renderer's table entry 115.
    callSlot<int>(r, 115, static_cast<const Point3F*>(quad), static_cast<const DWORD*>(colours),
                  static_cast<const DWORD*>(nullptr), 4);
}

// Each test gets its own 64 x 64 scene and opens its own frame, either by hand with beginFrame and
// endFrame or through s.frame. The small square window keeps the numbers simple: the aspect is 1
// and the centre lies at 32, 32.
class View3D : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(s.ready()); }
    // A failed ASSERT returns from the test at once, and one test ends without closing its frame,
    // so a frame still open is closed here before the scene is destroyed.
    void TearDown() override
    {
        if (s.f.renderer()->isRendering())
            s.f.endFrame();
    }
    IRenderer3D2* d3() { return s.d3; }
    IRenderer3* r() { return s.f.renderer(); }
    Scene3D s{64, 64};
};

} // namespace

// Takes the 2D matrices and boxes after setViewport, enters 3D mode, leaves it and compares. The
// projection must come back exactly, with tolerance 0, because later 2D drawing depends on it.
TEST_F(View3D, Begin3DSetsThePerspectiveAndEnd3DGivesTheTwoDimensionalStateBack)
{
    struct Case {
        const char* what;
        int x, y, width, height;
        // The expected aspect is that of the viewport, not of the window: 64 / 32 gives 2 and 20 /
        // 40 gives 0.5.
        double aspect;
    } cases[] = {
        {"the whole window", 0, 0, 64, 64, 1.0},
        {"a wide viewport", 0, 16, 64, 32, 2.0},
        {"a tall viewport with an offset", 40, 0, 20, 40, 0.5},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(s.f.beginFrame());
        r()->setViewport(c.x, c.y, c.width, c.height, 0, 0, 64, 64);
        // These must be read after setViewport and before begin3D, since they are the state that
        // end3D has to give back.
        const Matrix16 projection2D = glMatrix(GL_PROJECTION_MATRIX);
        const auto viewport2D = glBox(GL_VIEWPORT), scissor2D = glBox(GL_SCISSOR_BOX);

        EXPECT_EQ(0, d3()->begin3D()) << c.what;
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << c.what;
        GLint depthFunc = 0, mode = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(GL_LEQUAL, depthFunc) << c.what;
        EXPECT_EQ(GL_MODELVIEW, mode) << c.what;
        expectMatrixNear(perspective(c.aspect), glMatrix(GL_PROJECTION_MATRIX), 1e-6, c.what);
        expectMatrixNear(identity(), glMatrix(GL_MODELVIEW_MATRIX), 0, c.what);
        // Entering 3D mode keeps the viewport rectangle and changes only how space is projected
        // into it.
        EXPECT_EQ(viewport2D, glBox(GL_VIEWPORT)) << c.what;

        EXPECT_EQ(0, d3()->end3D()) << c.what;
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST)) << c.what;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(GL_MODELVIEW, mode) << c.what;
        expectMatrixNear(projection2D, glMatrix(GL_PROJECTION_MATRIX), 0, c.what);
        expectMatrixNear(identity(), glMatrix(GL_MODELVIEW_MATRIX), 0, c.what);
        EXPECT_EQ(viewport2D, glBox(GL_VIEWPORT)) << c.what;
        EXPECT_EQ(scissor2D, glBox(GL_SCISSOR_BOX)) << c.what;
        s.f.endFrame();
    }
}

// Whatever a 3D interlude did, and however it was misused, 2D drawing after it covers the same
// pixels in the same colours as without it, in a viewport with an offset and a clip.
TEST_F(View3D, TwoDimensionalDrawingAfterThreeDimensionalModeLandsOnTheSamePixels)
{
    // Draws the same 2D picture around a given interlude and returns the frame's pixels. The
    // viewport, clip and first pen colour are set before the interlude, so a viewport or clip that
    // it disturbs shows up in the rectangle and the line drawn afterwards.
    auto drawFrame = [&](const std::function<void()>& interlude) {
        EXPECT_TRUE(s.f.beginFrame());
        clearTo(r(), 0, 0, 0);
        r()->setViewport(8, 4, 48, 40, 0, 0, 64, 64);
        const RECT clip = {10, 6, 50, 40};
        r()->setClipRect(&clip);
        r()->setColor(BYTE{0}, BYTE{0}, BYTE{255}, BYTE{255});
        interlude();
        r()->setColor(BYTE{255}, BYTE{255}, BYTE{0}, BYTE{255});
        r()->setFillColor(BYTE{255}, BYTE{0}, BYTE{0}, BYTE{255});
        r()->rectangle(2, 2, 30, 20, true, 0);
        r()->moveTo(0.0f, 30.0f, RAL_LINES);
        r()->lineTo(60.0f, 34.0f, true);
        s.f.endFrame();
        return s.f.pixels();
    };
    // The reference picture has an empty interlude; every case is compared with it pixel for
    // pixel, without tolerance.
    const auto plain = drawFrame([] {});
    struct Case {
        const char* what;
        std::function<void()> interlude;
    } cases[] = {
        {"an empty 3D mode", [&] { d3()->begin3D(), d3()->end3D(); }},
        {"a camera, a transform left pushed, a light and lighting on",
         [&] {
             // The pushed transform is left on the stack and lighting is left on, so end3D alone
             // has to clear both away before the 2D drawing.
             d3()->begin3D();
             d3()->lookAt(3, 4, 5, 0, 0, 0, 0, 0, 1);
             Transform3D t{1, 2, 3, 2, 2, 2, nullptr, 0, {}};
             d3()->computeTransform(&t);
             d3()->pushTransform(&t);
             const Point3F at{0, 0, 10}, white{1, 1, 1};
             d3()->setLight(&at, &white, &white, &white, 0);
             d3()->enableLight(0);
             d3()->enableLighting(true);
             d3()->end3D();
         }},
        {"the model-view stack pushed past its depth",
         [&] {
             d3()->begin3D();
             Transform3D t{0, 0, 1, 1, 1, 1, nullptr, 0, {}};
             d3()->computeTransform(&t);
             // OpenGL promises a model-view stack of at least 32 entries. At that size one entry
             // is in use already, so 31 of the 40 pushes fit and the last 9 find the stack full.
             for (int i = 0; i < 40; ++i)
                 d3()->pushTransform(&t);
             d3()->end3D();
         }},
        {"end3D without begin3D", [&] { d3()->end3D(); }},
        {"begin3D twice", [&] { d3()->begin3D(), d3()->begin3D(), d3()->end3D(); }},
        {"popMatrix more often than pushed", [&] { d3()->begin3D(), d3()->popMatrix(), d3()->popMatrix(), d3()->end3D(); }},
    };
    for (const Case& c : cases) {
        // Twice: what the interlude left behind must not show in the frame after it either.
        EXPECT_EQ(plain, drawFrame(c.interlude)) << c.what;
        EXPECT_EQ(plain, drawFrame([] {})) << c.what << ", the frame after";
    }
}

// The matrix is translation times rotations times scale, so a point is scaled first and moved
// last. In the third case (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and moved to (5,
// 2, 0).
TEST_F(View3D, ComputeTransformComposesTranslationRotationsAndScaleAndLeavesTheMatrixAlone)
{
    const Rotation3D quarterAboutZ[] = {{0, 0, 1, 90}};
    // Rotations multiply in list order, so the last one acts on a point first. (0, 1, 0) goes to
    // (0, 0, 1) by the turn about x, and the turn about z leaves it there; the other order would
    // end at (-1, 0, 0).
    const Rotation3D zThenX[] = {{0, 0, 1, 90}, {1, 0, 0, 90}};
    struct Case {
        const char* what;
        Transform3D t;
        // Where the transform takes three points.
        std::array<std::array<double, 3>, 3> images;
    } cases[] = {
        {"a pure translation", {1, 2, 3, 1, 1, 1, nullptr, 0, {}}, {{{1, 2, 3}, {2, 2, 3}, {1, 3, 3}}}},
        {"scale only", {0, 0, 0, 2, 3, 4, nullptr, 0, {}}, {{{0, 0, 0}, {2, 0, 0}, {0, 3, 0}}}},
        {"translation, a quarter turn, scale", {5, 0, 0, 2, 1, 1, quarterAboutZ, 1, {}},
         {{{5, 0, 0}, {5, 2, 0}, {4, 0, 0}}}},
        {"two rotations in order", {0, 0, 0, 1, 1, 1, zThenX, 2, {}}, {{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
        {"a null rotation list counts as none", {0, 0, 0, 1, 1, 1, nullptr, 7, {}},
         {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}},
    };
    ASSERT_TRUE(s.f.beginFrame());
    d3()->begin3D();
    // A camera that is not the identity is loaded first, so that a computation done on OpenGL's
    // current matrix and not put back would be noticed.
    d3()->lookAt(3, 4, 5, 0, 0, 0, 0, 0, 1);
    const Matrix16 camera = glMatrix(GL_MODELVIEW_MATRIX);
    // The cases are not const because computeTransform writes its result into the matrix member of
    // the transform it is given.
    for (Case& c : cases) {
        EXPECT_EQ(0, d3()->computeTransform(&c.t)) << c.what;
        Matrix16 m;
        std::copy(c.t.matrix, c.t.matrix + 16, m.m.begin());
        const double points[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        for (int i = 0; i < 3; ++i) {
            const auto got = apply(m, points[i][0], points[i][1], points[i][2]);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(c.images[i][k], got[k], 1e-6) << c.what << " point " << i;
        }
        expectMatrixNear(camera, glMatrix(GL_MODELVIEW_MATRIX), 0, c.what);
    }
    EXPECT_EQ(1, d3()->computeTransform(nullptr));
    d3()->end3D();
}

// Pushes and pops must pair up even when the stack is full: a refused push answers 1 and leaves
// the matrix alone, but still counts as one push for the pops that follow.
TEST_F(View3D, PushTransformAndPopMatrixAreBalancedAndAFullStackRefusesWithoutHarm)
{
    ASSERT_TRUE(s.f.beginFrame());
    d3()->begin3D();
    d3()->lookAt(3, 4, 5, 0, 0, 0, 0, 0, 1);
    const Matrix16 camera = glMatrix(GL_MODELVIEW_MATRIX);
    Transform3D shift{0, 0, 1, 1, 1, 1, nullptr, 0, {}};
    d3()->computeTransform(&shift);

    double read[16];
    EXPECT_EQ(0, d3()->pushTransform(&shift));
    EXPECT_EQ(0, d3()->getModelViewMatrix(read));
    // The pushed matrix is camera times shift, so its translation column, elements 12 to 14, is
    // where the camera takes the point (0, 0, 1).
    const auto moved = apply(camera, 0, 0, 1);
    EXPECT_NEAR(moved[0], read[12], 1e-6);
    EXPECT_NEAR(moved[2], read[14], 1e-6);
    EXPECT_EQ(0, d3()->popMatrix());
    expectMatrixNear(camera, glMatrix(GL_MODELVIEW_MATRIX), 0, "after one push and pop");

    // A pop without a push takes nothing away.
    EXPECT_EQ(1, d3()->popMatrix());
    expectMatrixNear(camera, glMatrix(GL_MODELVIEW_MATRIX), 0, "after a pop too many");

    GLint limit = 0;
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &limit);
    // Eight more than the limit, whatever the driver's limit is. With 32 entries this makes 40
    // pushes: 31 fit above the camera's entry and 9 are refused.
    const int pushes = limit + 8;
    int refused = 0;
    Matrix16 deepest;
    for (int i = 0; i < pushes; ++i) {
        const int result = d3()->pushTransform(&shift);
        // The results can be summed because a push answers 0 when it was done and 1 when it was
        // refused.
        refused += result;
        // Only an accepted push updates the record, so after the loop it holds the last matrix
        // that really went on the stack.
        if (result == 0)
            deepest = glMatrix(GL_MODELVIEW_MATRIX);
    }
    EXPECT_EQ(9, refused) << "one entry is the camera's, the rest stand above the limit";
    expectMatrixNear(deepest, glMatrix(GL_MODELVIEW_MATRIX), 0, "a refused push changes nothing");
    // A glPushMatrix on a full stack would raise GL_STACK_OVERFLOW, so a clean error state shows
    // that the refusal came before OpenGL was asked.
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    // All pushes are popped, the refused ones included, and each pop answers 0. If refused pushes
    // were not counted, the caller's matching pops would remove entries too early and the last
    // ones would answer 1.
    for (int i = 0; i < pushes; ++i)
        EXPECT_EQ(0, d3()->popMatrix());
    expectMatrixNear(camera, glMatrix(GL_MODELVIEW_MATRIX), 1e-12, "every push popped");
    EXPECT_EQ(1, d3()->pushTransform(nullptr));
    EXPECT_EQ(1, d3()->getModelViewMatrix(nullptr));
    d3()->end3D();
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(1, depth);
    s.f.endFrame();
}

// A valid camera must carry the eye to the origin and the centre onto the negative z axis at its
// distance from the eye. A refused one must answer 1 and keep the previous camera.
TEST_F(View3D, LookAtPutsTheEyeAtTheOriginAndRefusesACameraWithoutOrientation)
{
    struct Camera {
        Point3F eye, centre, up;
    };
    // The last two cameras have up vectors of extreme length. In float the square of FLT_MAX
    // overflows to infinity and that of 1e-30 falls to zero, yet only the direction of up matters,
    // so both must be accepted.
    const Camera good[] = {
        {{0, 0, 10}, {0, 0, 0}, {0, 1, 0}},
        {{3, 4, 5}, {0, 0, 0}, {0, 0, 1}},
        {{-20, 1, 2}, {1, 2, 3}, {0, 0, 1}},
        {{0, 0, 10}, {0, 0, 0}, {0, FLT_MAX, 0}},
        {{0, 0, 10}, {0, 0, 0}, {1e-30f, 0, 0}},
    };
    ASSERT_TRUE(s.f.beginFrame());
    d3()->begin3D();
    for (const Camera& c : good) {
        EXPECT_EQ(0, d3()->lookAt(c.eye.x, c.eye.y, c.eye.z, c.centre.x, c.centre.y, c.centre.z, c.up.x, c.up.y,
                                  c.up.z));
        const Matrix16 m = glMatrix(GL_MODELVIEW_MATRIX);
        const auto eye = apply(m, c.eye.x, c.eye.y, c.eye.z);
        const auto centre = apply(m, c.centre.x, c.centre.y, c.centre.z);
        const double distance = std::sqrt(std::pow(c.centre.x - c.eye.x, 2) + std::pow(c.centre.y - c.eye.y, 2) +
                                          std::pow(c.centre.z - c.eye.z, 2));
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(0.0, eye[k], 1e-4);
        EXPECT_NEAR(0.0, centre[0], 1e-4);
        EXPECT_NEAR(0.0, centre[1], 1e-4);
        EXPECT_NEAR(-distance, centre[2], 1e-4);
    }
    // The last good camera is still loaded, and each refusal below must leave exactly this matrix
    // in place.
    const Matrix16 kept = glMatrix(GL_MODELVIEW_MATRIX);
    // In order: eye and centre coincide, so there is no view direction; up lies along the view
    // direction; up has no length; and two cameras have a coordinate that is not finite.
    const Camera bad[] = {
        {{1, 2, 3}, {1, 2, 3}, {0, 0, 1}},
        {{0, 0, 10}, {0, 0, 0}, {0, 0, 1}},
        {{0, 0, 10}, {0, 0, 0}, {0, 0, 0}},
        {{kNaN, 0, 10}, {0, 0, 0}, {0, 1, 0}},
        {{0, 0, kInf}, {0, 0, 0}, {0, 1, 0}},
    };
    for (const Camera& c : bad) {
        EXPECT_EQ(1, d3()->lookAt(c.eye.x, c.eye.y, c.eye.z, c.centre.x, c.centre.y, c.centre.z, c.up.x, c.up.y,
                                  c.up.z));
        expectMatrixNear(kept, glMatrix(GL_MODELVIEW_MATRIX), 0, "a refused camera");
    }
    d3()->end3D();
    s.f.endFrame();
}

// The turn is about a vertical axis through the given point, not through the origin. The point
// itself must therefore stay put while the tip of a unit x axis starting there swings toward the
// eye.
TEST_F(View3D, FaceEyeTurnsTheLocalXAxisTowardTheEyeAboutZ)
{
    struct Case {
        const char* what;
        Point3F eye, at;
        double dx, dy; // where the local x axis points afterwards
    } cases[] = {
        {"eye along +y", {2, 10, 0}, {2, 0, 0}, 0, 1},
        {"eye along -y", {0, -5, 3}, {0, 0, 0}, 0, -1},
        {"eye at 45 degrees", {5, 5, 1}, {0, 0, 0}, M_SQRT1_2, M_SQRT1_2},
        {"eye straight above: no turn", {1, 1, 10}, {1, 1, 0}, 1, 0},
        {"eye along +x: no turn", {10, 0, 0}, {0, 0, 0}, 1, 0},
        {"eye along -x: no turn", {-10, 0, 0}, {0, 0, 0}, 1, 0},
    };
    ASSERT_TRUE(s.f.beginFrame());
    d3()->begin3D();
    for (const Case& c : cases) {
        // The camera stores the eye; the matrix under the turn is made plain to read it.
        const bool above = c.eye.x == c.at.x && c.eye.y == c.at.y;
        // The up vector must not be parallel to the view, or lookAt refuses. Looking straight down
        // takes y as up, all other cases take z.
        ASSERT_EQ(0, d3()->lookAt(c.eye.x, c.eye.y, c.eye.z, c.at.x, c.at.y, c.at.z, 0, above ? 1 : 0, above ? 0 : 1));
        glLoadIdentity();
        EXPECT_EQ(0, d3()->faceEye(c.at.x, c.at.y, c.at.z)) << c.what;
        const Matrix16 m = glMatrix(GL_MODELVIEW_MATRIX);
        const auto centre = apply(m, c.at.x, c.at.y, c.at.z);
        // Subtracting the carried centre from the carried tip removes any translation and leaves
        // the direction of the local x axis alone.
        const auto tip = apply(m, c.at.x + 1.0, c.at.y, c.at.z);
        EXPECT_NEAR(c.at.x, centre[0], 1e-5) << c.what;
        EXPECT_NEAR(c.at.y, centre[1], 1e-5) << c.what;
        EXPECT_NEAR(c.dx, tip[0] - centre[0], 1e-5) << c.what;
        EXPECT_NEAR(c.dy, tip[1] - centre[1], 1e-5) << c.what;
        EXPECT_NEAR(0.0, tip[2] - centre[2], 1e-5) << c.what;
        // faceEye pushes a matrix of its own, so each call needs one popMatrix; here that also
        // takes the stack back for the next case.
        EXPECT_EQ(0, d3()->popMatrix()) << c.what;
    }
    d3()->end3D();
    s.f.endFrame();
}

// A pixel picked on the floor gives a point on the floor that projects back onto the same pixel,
// and the near point lies under the pixel's centre; for a table of cameras.
TEST_F(View3D, PickedPointsProjectBackOntoTheirPixels)
{
    const Point3F eyes[] = {{0, -10, 8}, {6, 6, 4}, {-3, 2, 12}, {0.5f, -0.5f, 30}};
    // Rows count from the top, as the host counts them. Window coordinates count from the bottom,
    // so row 40 of 64 becomes 63 - 40 = 23.
    const std::pair<unsigned, unsigned> pixels[] = {{32, 40}, {10, 50}, {60, 60}, {0, 63}, {63, 45}};
    for (const Point3F& eye : eyes) {
        ASSERT_TRUE(s.f.beginFrame());
        clearTo(r(), 0, 0, 0);
        d3()->begin3D();
        ASSERT_EQ(0, d3()->lookAt(eye.x, eye.y, eye.z, 0, 0, 0, 0, 0, 1));
        drawFloor(r(), 200.0f);
        for (const auto& [x, y] : pixels) {
            Point3F nearPoint{}, hit{};
            ASSERT_EQ(0, d3()->pickPoint(x, y, &nearPoint, &hit)) << eye.x << "," << eye.y << " pixel " << x << "," << y;
            // The floor is at z = 0, so eye.z alone is the height difference. The tolerance below
            // grows with the square of the distance because a perspective depth buffer gets
            // coarser that way: at 10 units it allows 0.02.
            const double distance = std::sqrt(std::pow(hit.x - eye.x, 2) + std::pow(hit.y - eye.y, 2) + eye.z * eye.z);
            // The depth buffer's 24 bits are the only loss on the way.
            EXPECT_NEAR(0.0, hit.z, 2e-4 * distance * distance);
            int back[2] = {-1, -1}, unused[2];
            // The 123 stands where the picked z would go and must make no difference, because
            // projectPoints ignores z.
            EXPECT_EQ(0, d3()->projectPoints(hit.x, hit.y, 123.0f, 0, 0, 0, back, unused));
            EXPECT_EQ(static_cast<int>(x), back[0]);
            EXPECT_EQ(63 - static_cast<int>(y), back[1]);

            // The near point must lie on the near plane, at window depth 0, and under the middle
            // of the pixel: for pixel 32, 40 that is 32.5, 23.5.
            const WindowPoint w = projectNow(nearPoint.x, nearPoint.y, nearPoint.z);
            EXPECT_NEAR(x + 0.5, w.x, 1e-3);
            EXPECT_NEAR(63 - y + 0.5, w.y, 1e-3);
            EXPECT_NEAR(0.0, w.z, 1e-4);
        }
        d3()->end3D();
        s.f.endFrame();
    }
}

// The camera looks level at height 2 over a floor reaching only 5 units each way, so the upper
// half of the window sees no geometry and its depth stays at the cleared value of 1.
TEST_F(View3D, PickingWhereNothingWasDrawnAnswersOneWithAPointOnTheFarPlane)
{
    ASSERT_TRUE(s.f.beginFrame());
    d3()->begin3D();
    d3()->lookAt(0, -10, 2, 0, 0, 2, 0, 0, 1);
    drawFloor(r(), 5.0f);
    struct Case {
        const char* what;
        unsigned x, y;
    } cases[] = {
        {"the sky", 32, 2},
        {"the top row", 32, 0},
        {"right of the window", 64, 40},
        {"below the window", 10, 64},
        {"far outside", 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        Point3F nearPoint{}, hit{};
        EXPECT_EQ(1, d3()->pickPoint(c.x, c.y, &nearPoint, &hit)) << c.what;
        // For pixels outside the window only the answer 1 is checked; the points have a defined
        // place on the far plane only for pixels inside it.
        if (c.x < 64 && c.y < 64) {
            EXPECT_NEAR(1.0, projectNow(hit.x, hit.y, hit.z).z, 1e-4) << c.what;
        }
    }
    Point3F nearPoint{}, hit{};
    // Row 62 is the lowest row that still meets the floor: its ray comes down at about y = -4.94,
    // just inside the edge at -5, while that of row 63 comes down in front of it.
    EXPECT_EQ(0, d3()->pickPoint(32, 62, &nearPoint, &hit)) << "the floor";
    EXPECT_EQ(0, d3()->pickPoint(32, 62, nullptr, nullptr)) << "no place to put the points";
    d3()->end3D();
    s.f.endFrame();
}

TEST_F(View3D, ProjectPointsIgnoresZAndAnswersOneForPointsWithoutAWindowPosition)
{
    ASSERT_TRUE(s.f.beginFrame());
    d3()->begin3D();
    d3()->lookAt(0, -10, 8, 0, 0, 0, 0, 0, 1);
    int a1[2], a2[2], b1[2], b2[2];
    // Both calls use the same x and y but different z, so equal pixels show that z takes no part.
    // The pixel is the window position cut to an integer.
    EXPECT_EQ(0, d3()->projectPoints(1, 2, 0, -3, 1, 0, a1, a2));
    EXPECT_EQ(0, d3()->projectPoints(1, 2, 50, -3, 1, -9, b1, b2));
    EXPECT_EQ(a1[0], b1[0]);
    EXPECT_EQ(a1[1], b1[1]);
    EXPECT_EQ(a2[0], b2[0]);
    EXPECT_EQ(a2[1], b2[1]);
    const WindowPoint w = projectNow(1, 2, 0);
    EXPECT_EQ(static_cast<int>(w.x), a1[0]);
    EXPECT_EQ(static_cast<int>(w.y), a1[1]);

    // A point that is no number has no window position.
    int out1[2] = {7, 7}, out2[2] = {7, 7};
    // The points are handled separately: the bad one is written as 0, 0 over the 7s, while the
    // good one still gets its pixel. One bad point is enough for the answer 1, also when both
    // outputs are null.
    EXPECT_EQ(1, d3()->projectPoints(kNaN, 2, 0, 1, 2, 0, out1, out2));
    EXPECT_EQ(0, out1[0]);
    EXPECT_EQ(0, out1[1]);
    EXPECT_EQ(a1[0], out2[0]);
    EXPECT_EQ(1, d3()->projectPoints(1, 2, 0, kInf, 2, 0, nullptr, nullptr));
    d3()->end3D();
    s.f.endFrame();
}

TEST_F(View3D, LightsAndLightingFollowTheirSwitches)
{
    ASSERT_TRUE(s.f.beginFrame());
    d3()->begin3D();
    GLfloat before[4][4];
    const GLenum parameters[4] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_POSITION};
    for (int i = 0; i < 4; ++i)
        glGetLightfv(GL_LIGHT0, parameters[i], before[i]);
    // A null argument means that this parameter keeps its value, so with four nulls nothing may
    // change.
    EXPECT_EQ(0, d3()->setLight(nullptr, nullptr, nullptr, nullptr, 0));
    for (int i = 0; i < 4; ++i) {
        GLfloat now[4];
        glGetLightfv(GL_LIGHT0, parameters[i], now);
        EXPECT_TRUE(std::equal(now, now + 4, before[i])) << "parameter " << i;
    }
    const Point3F position{1, 2, 3}, ambient{0.1f, 0.2f, 0.3f}, diffuse{0.4f, 0.5f, 0.6f};
    EXPECT_EQ(0, d3()->setLight(&position, &ambient, &diffuse, nullptr, 0));
    GLfloat v[4];
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, v);
    EXPECT_EQ((std::array<GLfloat, 4>{0.1f, 0.2f, 0.3f, 1.0f}), (std::array<GLfloat, 4>{v[0], v[1], v[2], v[3]}));
    glGetLightfv(GL_LIGHT0, GL_POSITION, v);
    EXPECT_FLOAT_EQ(1.0f, v[3]) << "a positional light";

    // The first, a middle and the last of the eight lights.
    for (unsigned n : {0u, 3u, 7u}) {
        EXPECT_EQ(0, d3()->enableLight(n));
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + n)) << n;
        EXPECT_EQ(0, d3()->disableLight(n));
        EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + n)) << n;
    }
    // Light 2 is left on as a witness. Numbers from 8 up must be ignored with answer 0, and the
    // loop below finds any light they reached, for example by wrapping 9 round to 1.
    d3()->enableLight(2);
    for (unsigned n : {8u, 9u, 0xFFFFFFFFu}) {
        EXPECT_EQ(0, d3()->enableLight(n));
        EXPECT_EQ(0, d3()->disableLight(n));
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    for (unsigned n = 0; n < 8; ++n)
        EXPECT_EQ(n == 2, glIsEnabled(GL_LIGHT0 + n) == GL_TRUE) << n;

    // Lighting is 3D state: it rests outside 3D mode and comes back with the next begin3D.
    EXPECT_EQ(0, d3()->enableLighting(true));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    d3()->end3D();
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    d3()->begin3D();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    d3()->enableLighting(false);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    d3()->end3D();
    // Outside 3D mode the request is only remembered, so 2D drawing stays unlit, and the next
    // begin3D puts it into force.
    d3()->enableLighting(true);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING)) << "asked for outside 3D mode";
    d3()->begin3D();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    d3()->end3D();
    s.f.endFrame();
}

// A white quad facing -z, lit by a white positional light 1000 units away: the default material
// gives 0.2 x 0.2 ambient of the scene plus 0.8 x cos(angle) diffuse, i.e. bytes 10 (light behind
// the face), 112 (60 degrees), 214 (straight on); unlit, the quad shows its own colour.
TEST_F(View3D, LitFacesShowTheDiffuseTermOfTheirAngleToTheLight)
{
    struct Case {
        const char* what;
        bool lighting;
        double angle; // from the face's normal, degrees
        int expected;
    } cases[] = {
        {"unlit", false, 0, 255},
        {"straight on", true, 0, 214},
        {"at 60 degrees", true, 60, 112},
        {"behind the face", true, 180, 10},
    };
    const int tolerance = 2;
    for (const Case& c : cases) {
        s.frame([&] {
            // The camera comes before the light because OpenGL transforms a light's position by
            // the model-view matrix current when it is set.
            d3()->lookAt(0, 0, -5, 0, 0, 0, 0, 1, 0);
            const double a = c.angle * M_PI / 180.0;
            // The angle is measured from the -z direction, so 60 degrees puts the light at about
            // (866, 0, -500). At that distance its direction hardly varies over the quad, and one
            // grey value holds for all of it.
            const Point3F position{static_cast<float>(1000 * std::sin(a)), 0, static_cast<float>(-1000 * std::cos(a))};
            // The light's ambient and specular colours are black, which leaves the scene's ambient
            // and the diffuse term: at 60 degrees 0.04 + 0.8 x 0.5 = 0.44, or 112 of 255.
            const Point3F black{0, 0, 0}, white{1, 1, 1};
            d3()->setLight(&position, &black, &white, &black, 0);
            d3()->enableLight(0);
            d3()->enableLighting(c.lighting);
            const Point3F quad[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
            const DWORD colours[4] = {packed(255, 255, 255), packed(255, 255, 255), packed(255, 255, 255),
                                      packed(255, 255, 255)};
            callSlot<int>(r(), 115, static_cast<const Point3F*>(quad), static_cast<const DWORD*>(colours),
                          static_cast<const DWORD*>(nullptr), 4);
            d3()->enableLighting(false);
        });
        const Rgb grey{c.expected, c.expected, c.expected};
        EXPECT_TRUE(showsPixels(s.f.image(), {{32, 32, grey, c.what}, {28, 36, grey, c.what}}, tolerance));
    }
}

// Drawing both orders separates a depth test from mere overpainting: without the test, the order
// near first would show blue in the middle.
TEST_F(View3D, TheNearerOfTwoQuadsHidesTheFartherInEitherDrawingOrder)
{
    const Point3F nearQuad[4] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}};
    const Point3F farQuad[4] = {{-2, -2, 1}, {2, -2, 1}, {2, 2, 1}, {-2, 2, 1}};
    const DWORD red[4] = {packed(255, 0, 0), packed(255, 0, 0), packed(255, 0, 0), packed(255, 0, 0)};
    const DWORD blue[4] = {packed(0, 0, 255), packed(0, 0, 255), packed(0, 0, 255), packed(0, 0, 255)};
    auto quad = [&](const Point3F* p, const DWORD* c) {
        callSlot<int>(r(), 115, p, c, static_cast<const DWORD*>(nullptr), 4);
    };
    for (bool nearFirst : {true, false}) {
        s.frame([&] {
            d3()->lookAt(0, 0, -6, 0, 0, 0, 0, 1, 0);
            if (nearFirst) {
                quad(nearQuad, red);
                quad(farQuad, blue);
            } else {
                quad(farQuad, blue);
                quad(nearQuad, red);
            }
        });
        // The near quad reaches about 15 pixels from the centre and the far one about 22. Row 14
        // is some 17 pixels up, so it sees only the far quad, and row 1 lies beyond both.
        EXPECT_TRUE(showsPixels(s.f.image(), {{32, 32, Rgb{255, 0, 0}, "both quads"},
                                              {32, 14, Rgb{0, 0, 255}, "only the far quad"},
                                              {32, 1, Rgb{0, 0, 0}, "neither"}}))
            << (nearFirst ? "near first" : "far first");
    }
}

// Slots called by number, as a host compiled elsewhere does.
TEST_F(View3D, SlotsSitAtTheirPlacesInTheTable)
{
    // The text scale can be set and read before any frame is begun, and the numbered and the named
    // call must see the same value.
    callSlot<void>(d3(), 36, 0.25);
    EXPECT_EQ(0.25, callSlot<double>(d3(), 35));
    EXPECT_EQ(0.25, d3()->getTextScale());
    EXPECT_EQ(2, callSlot<int>(d3(), 25, 1, 2, 3, 4));
    EXPECT_EQ(2, callSlot<int>(d3(), 26, 1, 2, 3));
    EXPECT_EQ(0, callSlot<int>(d3(), 52, 1));

    ASSERT_TRUE(s.f.beginFrame());
    EXPECT_EQ(0, callSlot<int>(d3(), 4));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(0, callSlot<int>(d3(), 9, 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f));
    double m[16];
    EXPECT_EQ(0, callSlot<int>(d3(), 7, m));
    EXPECT_DOUBLE_EQ(-10.0, m[14]);
    Transform3D t{0, 0, 2, 1, 1, 1, nullptr, 0, {}};
    EXPECT_EQ(0, callSlot<int>(d3(), 8, &t));
    EXPECT_EQ(2.0, t.matrix[14]);
    EXPECT_EQ(0, callSlot<int>(d3(), 6, static_cast<const Transform3D*>(&t)));
    // The camera's -10 and the transform's +2 add up to -8, which shows that slot 6 multiplies
    // onto the current matrix and does not replace it.
    EXPECT_DOUBLE_EQ(-8.0, glMatrix(GL_MODELVIEW_MATRIX).m[14]);
    EXPECT_EQ(0, callSlot<int>(d3(), 5));
    // Slot 34 is faceEye, which pushes; the second call of slot 5 pops that entry, as the first
    // popped the transform.
    EXPECT_EQ(0, callSlot<int>(d3(), 34, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(0, callSlot<int>(d3(), 5));
    EXPECT_EQ(0, callSlot<int>(d3(), 49, 1u));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_EQ(0, callSlot<int>(d3(), 50, 1u));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
    EXPECT_EQ(0, callSlot<int>(d3(), 51, true));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    const Point3F ambient{0.5f, 0.25f, 0.125f};
    EXPECT_EQ(0, callSlot<int>(d3(), 48, static_cast<const Point3F*>(nullptr), &ambient,
                               static_cast<const Point3F*>(nullptr), static_cast<const Point3F*>(nullptr), 0));
    GLfloat v[4];
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, v);
    EXPECT_EQ(0.25f, v[1]);
    Point3F a{}, b{};
    // Nothing has been drawn in this frame, so the pick finds no surface and answers 1.
    EXPECT_EQ(1, callSlot<int>(d3(), 32, 1u, 1u, &a, &b));
    int p1[2], p2[2];
    EXPECT_EQ(0, callSlot<int>(d3(), 43, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, p1, p2));
    // The camera looks straight at the origin, which therefore lands in the middle of the 64 pixel
    // wide window.
    EXPECT_EQ(32, p1[0]);
    EXPECT_EQ(0, callSlot<int>(d3(), 3));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));

    // The 3D colour setters are the renderer's: the pen and fill colours they set are its own.
    EXPECT_EQ(0, callSlot<int>(d3(), 10, 10u, 20u, 30u, 40u));
    BYTE c[4];
    // The last argument chooses the colour to read back: 0 gives the one set through slot 10 and 2
    // the one set through slot 11.
    r()->getColor(&c[0], &c[1], &c[2], &c[3], 0);
    EXPECT_EQ((std::array<BYTE, 4>{10, 20, 30, 40}), (std::array<BYTE, 4>{c[0], c[1], c[2], c[3]}));
    EXPECT_EQ(0, callSlot<int>(d3(), 11, 50u, 60u, 70u, 80u));
    r()->getColor(&c[0], &c[1], &c[2], &c[3], 2);
    EXPECT_EQ((std::array<BYTE, 4>{50, 60, 70, 80}), (std::array<BYTE, 4>{c[0], c[1], c[2], c[3]}));
    // The fifth argument is the line width, read back from OpenGL below.
    EXPECT_EQ(0, callSlot<int>(d3(), 12, 1u, 2u, 3u, 255u, 3u, 0));
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(3.0f, width);
    s.f.endFrame();
}
