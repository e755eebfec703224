// The rendering context: pixel format and initial GL state, the version text, the generic
// software renderer test, the extension check, clean-up and leaks.
#include "FrameFixture.h"
#include "glh/glh_extensions.h"
#include "kelrenderogl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The sign bit is clear and the other 31 bits are set, so no record kind with a bit in the
// positive range is masked out.
constexpr int kAllRecords = 0x7FFFFFFF;

// glGetString returns null when no context is current. A std::string must not be built from null,
// so that case becomes an empty string.
std::string glText(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// Returns the position just past the match, so that chained calls prove an order as well as
// presence: searching "ab cd" for "ab" from 0 gives 2, and the next search starts there. A failed
// search returns npos, and searching on from npos fails again, so a miss early in a chain still
// shows at the end.
size_t findAfter(const std::string& text, const std::string& what, size_t from)
{
    const size_t at = text.find(what, from);
    return at == std::string::npos ? at : at + what.size();
}

} // namespace

TEST(Context, WindowContextIsDoubleBufferedRgbaWithTheTwoDimensionalState)
{
    FrameFixture w(160, 120);
    ASSERT_EQ(0, w.contextResult());
    EXPECT_EQ(w.window(), w.renderer()->getWindow());

    // This handle is later compared with wglGetCurrentDC, so GetDC has to hand back the same
    // device context the renderer made current.
    HDC dc = GetDC(w.window());
    PIXELFORMATDESCRIPTOR format = {};
    ASSERT_NE(0, DescribePixelFormat(dc, GetPixelFormat(dc), sizeof(format), &format));
    // The format's flags are masked with these three before the comparison, so further flags set
    // by the driver do not fail the test.
    const DWORD windowFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    EXPECT_EQ(windowFlags, format.dwFlags & windowFlags);
    EXPECT_EQ(PFD_TYPE_RGBA, format.iPixelType);
    EXPECT_GE(format.cDepthBits, 24);

    // The renderer's context is current on this thread: its state is readable here.
    ASSERT_EQ(dc, wglGetCurrentDC());
    // The back buffer is a pbuffer that SwapBuffers presents, so GL itself sees one buffer.
    GLboolean rgba = GL_FALSE;
    glGetBooleanv(GL_RGBA_MODE, &rgba);
    EXPECT_TRUE(rgba);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(GL_SRC_ALPHA, source);
    EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, destination);
    // The projection covers the whole window from the start.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(w.width(), viewport[2]);
    EXPECT_EQ(w.height(), viewport[3]);
}

TEST(Context, CreatingTheContextAgainReplacesTheFirst)
{
    FrameFixture w(160, 120);
    ASSERT_EQ(0, w.contextResult());
    // Counted while the fixture's own context is live. If the second initializeContext kept the
    // first context, the count afterwards would be one higher.
    const int contexts = KelGetLiveCounts().glContexts;
    EXPECT_EQ(0, w.renderer()->initializeContext());
    EXPECT_EQ(contexts, KelGetLiveCounts().glContexts);
}

// The renderer gets a window but no setTargetMode call. The attempt has to return 1 and leave no
// context behind.
TEST(Context, ContextCreationWithoutATargetModeFails)
{
    ModuleHost host;
    HWND window = CreateWindowExA(0, "KelTest", "", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                                  nullptr);
    IUnknown* object = host.createRenderer();
    auto* renderer = queryFace<IRenderer3>(object, IID_IRenderer3);
    renderer->initialize(window);
    EXPECT_EQ(1, renderer->initializeContext());
    EXPECT_EQ(0, KelGetLiveCounts().glContexts);
    renderer->Release();
    object->Release();
    DestroyWindow(window);
}

TEST(Context, VersionTextNamesVendorAndRendererOnlyInTheFirstAnswer)
{
    ModuleHost host;
    FrameFixture first(160, 120);
    ASSERT_EQ(0, first.contextResult());
    // A second renderer that has been initialised but has not read the driver yet; it reads the
    // strings of the context that is current.
    HWND window = CreateWindowExA(0, "KelTest", "", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                                  nullptr);
    IUnknown* object = host.createRenderer();
    auto* second = queryFace<IRenderer3>(object, IID_IRenderer3);
    second->initialize(window);

    // The expected strings come from the context of the first renderer, which is still current.
    // The second renderer makes no context of its own, so both sides read the same driver.
    const std::string vendor = glText(GL_VENDOR), name = glText(GL_RENDERER), version = glText(GL_VERSION);
    const std::string versionLine = "OpenGL Version : " + version + "\n";
    const char* answer = second->getVersion();
    // The first answer has three lines and a blank one, the second only the version line and a
    // blank one. The text is copied into a std::string here because the next call answers through
    // the same buffer and replaces what the pointer shows.
    EXPECT_EQ("OpenGL Vendor : " + vendor + "\nOpenGL Renderer : " + name + "\n" + versionLine + "\n",
              std::string(answer));
    EXPECT_EQ(versionLine + "\n", std::string(second->getVersion()));
    // One buffer for the whole module.
    EXPECT_EQ(answer, first.renderer()->getVersion());

    second->Release();
    object->Release();
    DestroyWindow(window);
}

// No window, target mode or context is set up. The caller still gets an empty string rather than
// null, and the log record carries the id set below as its "[4]" prefix.
TEST(Context, VersionWithoutAContextIsEmptyAndLoggedAsNull)
{
    ModuleHost host;
    IUnknown* object = host.createRenderer();
    auto* renderer = queryFace<IRenderer3>(object, IID_IRenderer3);
    renderer->setLogMask(kAllRecords);
    renderer->setRendererId(4);
    StderrCapture capture;
    EXPECT_STREQ("", renderer->getVersion());
    EXPECT_NE(std::string::npos, capture.finish().find("[4] kelrenderogl:"));
    EXPECT_NE(std::string::npos, capture.finish().find("getVersion <--- Version Info = NULL\n"));
    renderer->Release();
    object->Release();
}

TEST(Context, OnlyTheExactVendorOfTheGenericSoftwareRendererCountsAsSoftware)
{
    // Longer, shorter and differently cased names must all fail, so neither a prefix test nor a
    // comparison that ignores case would do. A null vendor must be accepted as input and counts as
    // not software.
    const struct {
        const char* vendor;
        bool software;
    } cases[] = {
        {"Microsoft Corporation", true},
        {"Microsoft Corporation (R)", false},
        {"Microsoft", false},
        {"microsoft corporation", false},
        {"Mesa", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.software, kelIsGenericSoftwareVendor(c.vendor)) << (c.vendor ? c.vendor : "(none)");
}

// A candidate needs all three window flags. The first one is taken; after that an accelerated
// format replaces an accelerated one whatever its colour depth, but replaces a software one only
// with more colour bits, and a software format replaces only an accelerated one, again only with
// more. In the last case 16-bit software gives way to accelerated 24, which gives way to software
// 32, so the answer is 3.
TEST(Context, PixelFormatSearchPrefersAcceleratedFormatsUnlessSoftwareHasMoreColour)
{
    const DWORD window = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    // The generic flag alone marks a software format. Together with the accelerated flag it counts
    // as accelerated, as does a format with neither.
    const DWORD software = window | PFD_GENERIC_FORMAT;
    const DWORD accelerated = window | PFD_GENERIC_FORMAT | PFD_GENERIC_ACCELERATED;
    struct Format {
        DWORD flags;
        BYTE colorBits;
    };
    const struct {
        const char* what;
        std::vector<Format> formats;
        // Positions count from 1, as pixel format indexes do in Windows, which leaves 0 free to
        // mean that nothing fits.
        int expected;
    } cases[] = {
        {"no formats", {}, 0},
        {"no candidate", {{PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL, 32}, {PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL, 32}}, 0},
        {"first candidate taken", {{PFD_DRAW_TO_BITMAP, 32}, {software, 16}}, 2},
        {"last accelerated wins", {{window, 16}, {accelerated, 16}, {window, 8}}, 3},
        {"accelerated replaces software with more colour", {{software, 16}, {window, 32}}, 2},
        {"accelerated with as much colour does not", {{software, 32}, {window, 32}}, 1},
        {"software never replaces software", {{software, 16}, {software, 32}}, 1},
        {"software with more colour replaces accelerated", {{window, 16}, {software, 32}}, 2},
        {"software with as much colour does not", {{window, 32}, {software, 32}}, 1},
        {"generic accelerated is not software", {{software, 16}, {accelerated, 24}, {software, 32}}, 3},
    };
    for (const auto& c : cases) {
        std::vector<PIXELFORMATDESCRIPTOR> descriptors;
        for (const Format& f : c.formats) {
            PIXELFORMATDESCRIPTOR d = {};
            d.dwFlags = f.flags;
            d.cColorBits = f.colorBits;
            descriptors.push_back(d);
        }
        // For the empty list data() may be null and the count is 0, so the search must not read a
        // descriptor before looking at the count.
        EXPECT_EQ(c.expected, kelPickPixelFormat(descriptors.data(), static_cast<int>(descriptors.size())))
            << c.what;
    }
}

TEST(Context, RequestedFormatFollowsTheTargetMode)
{
    // 0x25 is double buffer (0x01), draw to window (0x04) and OpenGL support (0x20). 0x38 is draw
    // to bitmap (0x08), GDI support (0x10) and OpenGL support (0x20), so a device context target
    // is asked for without a double buffer.
    EXPECT_EQ(0x25u, kelRequestedPixelFormat(KEL_TARGET_WINDOW).dwFlags);
    EXPECT_EQ(0x38u, kelRequestedPixelFormat(KEL_TARGET_DC).dwFlags);
    const PIXELFORMATDESCRIPTOR pfd = kelRequestedPixelFormat(KEL_TARGET_WINDOW);
    // 40 is the size of PIXELFORMATDESCRIPTOR in bytes, which Windows expects in nSize, along with
    // version 1.
    EXPECT_EQ(40, pfd.nSize);
    EXPECT_EQ(1, pfd.nVersion);
    EXPECT_EQ(32, pfd.cColorBits);
    EXPECT_EQ(32, pfd.cDepthBits);
}

TEST(Context, ExtensionNamesMatchWholeWordsAndVersionsByPrefix)
{
    // The list ends in a space, so the last name has to match with a separator after it.
    // "GL_EXT_tex" is only the start of a listed name and "ARB_multitexture" only the end of one;
    // a plain substring search would accept both.
    const char* list = "GL_ARB_multitexture GL_EXT_texture WGL_ARB_buffer_region ";
    EXPECT_TRUE(glh::hasExtensionName(list, "GL_EXT_texture"));
    EXPECT_TRUE(glh::hasExtensionName(list, "WGL_ARB_buffer_region"));
    EXPECT_FALSE(glh::hasExtensionName(list, "GL_EXT_tex"));
    EXPECT_FALSE(glh::hasExtensionName(list, "ARB_multitexture"));
    EXPECT_FALSE(glh::hasExtensionName(list, ""));

    // The question is whether the version reaches 1.minor. "2.1 Mesa 23" covers 1.5 although its
    // own minor number is 1, so the major number has to be weighed too. Text after the number
    // makes no difference.
    const struct {
        const char* version;
        int minor;
        bool supported;
    } cases[] = {
        {"1.1.0", 2, false}, {"1.2 Mesa", 2, true}, {"1.2", 3, false}, {"1.4", 5, false},
        {"1.5", 5, true},    {"2.1 Mesa 23", 5, true}, {"4.5 (Compatibility Profile)", 2, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.supported, glh::isVersionSupported(c.version, c.minor)) << c.version << " 1." << c.minor;
}

TEST(Context, ExtensionCheckLoadsBufferRegionsAndListsMissingNames)
{
    FrameFixture w(160, 120);
    ASSERT_EQ(0, w.contextResult());
    // This process's copy of the check, run on the renderer's current context.
    EXPECT_TRUE(glh::initExtensions("WGL_ARB_buffer_region GL_VERSION_1_2"));
    EXPECT_NE(nullptr, glh::wglCreateBufferRegionARB);
    EXPECT_NE(nullptr, glh::wglRestoreBufferRegionARB);
    EXPECT_STREQ("", glh::missingExtensions());
    // The supported name in the middle must be left out of the report. The other two keep the
    // order of the request and are joined by one space, with none at the end.
    EXPECT_FALSE(glh::initExtensions("GL_KEL_no_such_thing WGL_ARB_buffer_region WGL_KEL_nor_this"));
    EXPECT_STREQ("GL_KEL_no_such_thing WGL_KEL_nor_this", glh::missingExtensions());
    glh::freeExtensionStrings();
    EXPECT_STREQ("", glh::missingExtensions());
}

TEST(Context, DeviceContextTargetSkipsTheExtensionCheck)
{
    ModuleHost host;
    HDC page = KelCreatePrinterDC(64, 48, 96);
    IUnknown* object = host.createRenderer();
    auto* renderer = queryFace<IRenderer3>(object, IID_IRenderer3);
    // Mode, device context and target rectangle are all given before initializeContext, which
    // draws on the page here instead of a window.
    renderer->setTargetMode(KEL_TARGET_DC);
    renderer->_initializePrinterDC(&page);
    const RECT target = {0, 0, 64, 48};
    renderer->setTargetRect(&target);
    ASSERT_EQ(0, renderer->initializeContext());

    PIXELFORMATDESCRIPTOR format = {};
    DescribePixelFormat(page, GetPixelFormat(page), sizeof(format), &format);
    EXPECT_EQ(DWORD{PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL}, format.dwFlags & (PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL));
    // No buffer-region entry points were loaded in this process: saving has no way to go.
    EXPECT_EQ(1, renderer->saveBackground());

    // The renderer goes before the device context, since its GL context was made on that device
    // context.
    renderer->Release();
    object->Release();
    DeleteDC(page);
}

TEST(Context, FailedMakeCurrentIsAnErrorRecord)
{
    FrameFixture w(160, 120);
    ASSERT_EQ(0, w.contextResult());
    w.renderer()->setLogMask(kAllRecords);
    // With the window gone its device context can no longer be made current, and the next line
    // drops the context that still is. resize therefore has to make the context current again and
    // cannot succeed.
    DestroyWindow(w.window());
    wglMakeCurrent(nullptr, nullptr);
    StderrCapture capture;
    w.renderer()->resize(10, 10);
    const std::string records = capture.finish();
    EXPECT_NE(std::string::npos, records.find("e[")) << records;
    EXPECT_NE(std::string::npos, records.find("_enter ERROR: wglMakeCurrent failed in _enter()\n")) << records;
}

TEST(Context, CleanupRunsInOrderAndReleasesEverything)
{
    ModuleHost host;
    {
        FrameFixture w(160, 120);
        ASSERT_EQ(0, w.contextResult());
        w.renderer()->setLogMask(kAllRecords);
        w.renderer()->setRendererId(7);
        w.features()->setFeatureEnabled(KEL_FEATURE_VRAM_BUDGET, 1);
        ASSERT_EQ(0, w.beginFrameStatus());
        w.renderer()->endRendering(false);
        // Leaves a saved background behind, so that the clean-up has more than the context to
        // release.
        ASSERT_EQ(0, w.renderer()->saveBackground());

        // The reference is taken out of the fixture so that the Release below, inside the capture,
        // is the one that runs the clean-up.
        IUnknown* object = w.takeRenderer();
        StderrCapture capture;
        object->Release();
        const std::string records = capture.finish();
        // Each search starts where the last one ended, so the records must appear in this order:
        // id prefix, start of the clean-up, announcement of ClearFonts, ClearFonts itself.
        size_t at = findAfter(records, "[7] kelrenderogl:", 0);
        at = findAfter(records, ":_cleanup <--->\n", at);
        ASSERT_NE(std::string::npos, at) << records;
        at = findAfter(records, ":_cleanup Cleanup calling ClearFonts()\n", at);
        ASSERT_NE(std::string::npos, at) << records;
        at = findAfter(records, ":ClearFonts <--->\n", at);
        EXPECT_NE(std::string::npos, at) << records;
        EXPECT_EQ(0, KelGetLiveCounts().glContexts);
        EXPECT_EQ(1, KelGetLiveCounts().drawables) << "only the window's back buffer is left";
    }
    // Read after the inner block has ended, when the fixture and its window are gone too. Only
    // then can the window's back buffer be expected to have gone.
    const KelLiveCounts live = KelGetLiveCounts();
    EXPECT_EQ(0, live.windows);
    EXPECT_EQ(0, live.deviceContexts);
    EXPECT_EQ(0, live.drawables);
}

TEST(Context, TwoHundredRenderersWithWindowsLeaveNothingLive)
{
    ModuleHost host;
    // Repetition makes a small leak plain: one object left per round would show as 200 in the
    // counts below.
    for (int i = 0; i < 200; ++i) {
        FrameFixture w(32, 24);
        ASSERT_EQ(0, w.contextResult());
        ASSERT_EQ(0, w.beginFrameStatus());
        w.renderer()->saveBackground();
        w.renderer()->endRendering(false);
    }
    const KelLiveCounts live = KelGetLiveCounts();
    EXPECT_EQ(0, live.gdiplusStarts);
    EXPECT_EQ(0, live.windows);
    EXPECT_EQ(0, live.deviceContexts);
    EXPECT_EQ(0, live.gdiObjects);
    EXPECT_EQ(0, live.glContexts);
    EXPECT_EQ(0, live.drawables);
}
