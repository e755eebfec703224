// The rendering context: the device context and OpenGL context of the renderer's target, their
// pixel format and initial state, making the right context current, the driver's version
// strings and the release of everything the renderer holds.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "CRendererOgl.h"
#include "KelGlScopes.h"
#include "KelLog.h"
#include "KelSysInfo.h"
#include "glh/glh_extensions.h"
#include "kelrenderogl_context.h"

#include <GL/gl.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Shared by the renderers of a thread: valid until the thread's next getVersion.
thread_local char s_versionText[1024];

// The buffer-region check runs once for the process until a renderer's clean-up drops its
// strings; the outcome is what later renderers go by. Renderers of several threads may make
// and drop contexts at once: the lock guards both flags.
std::mutex s_extensionsLock;
bool s_extensionsInitialized = false;
bool s_bufferRegionSupported = false;

void appendVersionText(const char* format, ...) __attribute__((format(printf, 1, 2)));
void appendVersionText(const char* format, ...)
{
    const size_t used = strlen(s_versionText);
    if (used + 1 >= sizeof(s_versionText))
        return;
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(s_versionText + used, sizeof(s_versionText) - used, format, arguments);
    va_end(arguments);
}

// The report prints handles by the low 32 bits of their value.
unsigned handleValue(const void* handle) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle)); }

const char* glText(GLenum name) { return reinterpret_cast<const char*>(glGetString(name)); }

} // namespace

PIXELFORMATDESCRIPTOR kelRequestedPixelFormat(int targetMode)
{
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    if (targetMode == KEL_TARGET_WINDOW)
        pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    else if (targetMode == KEL_TARGET_DC)
        pfd.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 32;
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}

int kelPickPixelFormat(const PIXELFORMATDESCRIPTOR* formats, int count)
{
    const DWORD needed = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    int chosen = 0;
    bool chosenSoftware = false;
    int chosenColorBits = 0;
    for (int i = 0; i < count; ++i) {
        const PIXELFORMATDESCRIPTOR& format = formats[i];
        if ((format.dwFlags & needed) != needed)
            continue;
        const bool software =
            (format.dwFlags & PFD_GENERIC_FORMAT) != 0 && (format.dwFlags & PFD_GENERIC_ACCELERATED) == 0;
        bool replace;
        if (chosen == 0)
            replace = true;
        else if (!chosenSoftware && !software)
            replace = true;
        else if (chosenSoftware && software)
            replace = false;
        else
            replace = format.cColorBits > chosenColorBits;
        if (replace) {
            chosen = i + 1;
            chosenSoftware = software;
            chosenColorBits = format.cColorBits;
        }
    }
    return chosen;
}

bool kelIsGenericSoftwareVendor(const char* vendor)
{
    return vendor != nullptr && strcmp(vendor, "Microsoft Corporation") == 0;
}

int CRendererOgl::initialize(HWND window)
{
    m_target.dc = nullptr;
    m_target.window = window;
    return _initializeInternal();
}

int CRendererOgl::initializeContext()
{
    return _initializeOgl();
}

int CRendererOgl::_initializeInternal()
{
    KEL_LOG(kellog::kTrace, m_rendererId, "<--->\n");
    m_penWidth = 1.0f;
    m_viewScale = 1.0f;
    m_viewportX = m_viewportY = m_viewportWidth = m_viewportHeight = 0;
    for (int i = 0; i < 4; ++i)
        m_penColor[i] = m_textColor[i] = m_fillColor[i] = 0.0f;
    m_painter.forgetLineBatch();
    m_showStatistics = false;
    m_fonts.reset();
    free(m_vendor);
    m_vendor = nullptr;

    LARGE_INTEGER frequency = {};
    const BOOL ok = QueryPerformanceFrequency(&frequency);
    m_counterFrequency = frequency.QuadPart;
    return ok;
}

int CRendererOgl::_initializeOgl()
{
    KEL_LOG(kellog::kTrace, m_rendererId, "<--->\n");
    _releaseVramShare();
    m_vramExceeded = false;
    m_slowFrame = false;

    const int mode = m_target.mode;
    if (mode != KEL_TARGET_WINDOW && mode != KEL_TARGET_DC)
        return 1;
    // A second call replaces the context (and, on a window, the device context) rather than
    // leaking the first. The font objects' lists and textures go with it. A surface still open
    // is left first: its target would otherwise pass for the window's.
    m_surfaces.leave();
    if (m_target.context != nullptr)
        m_fonts.releaseFontObjects();
    _releaseContext();
    if (mode == KEL_TARGET_WINDOW) {
        if (m_target.dc != nullptr && m_target.window != nullptr)
            ReleaseDC(m_target.window, m_target.dc);
        m_target.dc = GetDC(m_target.window);
    }

    PIXELFORMATDESCRIPTOR pfd = kelRequestedPixelFormat(mode);
    int index = ChoosePixelFormat(m_target.dc, &pfd);
    if (index == 0)
        index = _findPixelFormat(m_target.dc);
    DescribePixelFormat(m_target.dc, index, sizeof(pfd), &pfd);
    if (!SetPixelFormat(m_target.dc, index, &pfd))
        return 1;

    const bool noted = m_sysInfoCheck && kelsysinfo::appendLine("Creating Context for %04x\n", handleValue(m_target.dc));
    m_target.context = wglCreateContext(m_target.dc);
    if (noted)
        kelsysinfo::appendLine("Context Successful = %04x\n\n", handleValue(m_target.context));
    if (m_target.context == nullptr || !_enterAfterBarrier())
        return 1;

    // Nothing is known yet of the new context's view.
    m_target.view.forget();
    _setGlClearColor(m_clearColor[0] / 255.0f, m_clearColor[1] / 255.0f, m_clearColor[2] / 255.0f,
                     m_clearColor[3] / 255.0f);
    _set2DState();
    m_fastPathsProbed = false;

    _initializeOrthographicProjection(-1, -1, 0, 0);

    if (mode != KEL_TARGET_DC) {
        std::unique_lock<std::mutex> extensions(s_extensionsLock);
        if (!s_extensionsInitialized) {
            s_bufferRegionSupported = glh::initExtensions("WGL_ARB_buffer_region");
            s_extensionsInitialized = true;
        }
        if (!s_bufferRegionSupported)
            m_background.refuseRegions();
        extensions.unlock();
        m_background.setAuxBuffers(kelgl::contextLimits().auxBuffers);
    } else {
        // Auxiliary buffers are only looked for on window contexts.
        m_background.setAuxBuffers(0);
    }

    glEnable(GL_SCISSOR_TEST);
    m_target.view.scissorTest = true;
    m_target.view.scissorTestKnown = true;
    return 0;
}

int CRendererOgl::_findPixelFormat(HDC hdc)
{
    const int count = DescribePixelFormat(hdc, 0, 0, nullptr);
    if (count <= 0)
        return 0;
    std::vector<PIXELFORMATDESCRIPTOR> formats(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (DescribePixelFormat(hdc, i + 1, sizeof(PIXELFORMATDESCRIPTOR), &formats[static_cast<size_t>(i)]) == 0)
            formats[static_cast<size_t>(i)] = PIXELFORMATDESCRIPTOR{};
    }
    return kelPickPixelFormat(formats.data(), count);
}

void CRendererOgl::_set2DState()
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_DONT_CARE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_NORMALIZE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnableClientState(GL_VERTEX_ARRAY);
}

bool CRendererOgl::_enter()
{
    // Without a context of its own (printing has ended and none is made yet) the renderer draws
    // nothing: the thread's current context, whoever's it is, is let go, so that the drawing
    // cannot land in it.
    if (m_target.context == nullptr) {
        KEL_LOG_NOID(kellog::kError, "ERROR: no rendering context, nothing is drawn\n");
        if (kelgl::currentContext() != nullptr)
            wglMakeCurrent(nullptr, nullptr);
        return false;
    }
    // Only the device contexts are compared: a renderer has one context per device context.
    if (kelgl::currentDC() == m_target.dc)
        return true;
    if (!wglMakeCurrent(m_target.dc, m_target.context)) {
        KEL_LOG_NOID(kellog::kError, "ERROR: wglMakeCurrent failed in _enter()\n");
        return false;
    }
    return true;
}

void CRendererOgl::_pushTarget(const KelRenderTarget& target)
{
    // What waits was placed in the target in force and draws there.
    m_queue.barrier();
    m_targetStack.push_back(m_target);
    m_target = target;
    // Its view is read from its context when first needed, even where that context is the one
    // beneath: what is set there for it is not the view the target beneath comes back to.
    m_target.view.forget();
}

bool CRendererOgl::_popTarget()
{
    if (m_targetStack.empty())
        return false;
    m_queue.barrier();
    m_target = m_targetStack.back();
    m_targetStack.pop_back();
    return true;
}

const char* CRendererOgl::getVersion()
{
    s_versionText[0] = '\0';
    if (m_vendor == nullptr) {
        if (const char* vendor = glText(GL_VENDOR)) {
            KEL_LOG(kellog::kInfo, m_rendererId, "OpenGL Vendor : %s\n", vendor);
            m_vendor = strdup(vendor);
            appendVersionText("OpenGL Vendor : %s\n", vendor);
        }
        if (const char* renderer = glText(GL_RENDERER)) {
            KEL_LOG(kellog::kInfo, m_rendererId, "OpenGL Renderer : %s\n", renderer);
            appendVersionText("OpenGL Renderer : %s\n", renderer);
        }
    }
    if (const char* version = glText(GL_VERSION)) {
        KEL_LOG(kellog::kInfo, m_rendererId, "OpenGL Version : %s\n", version);
        appendVersionText("OpenGL Version : %s\n", version);
    }
    if (s_versionText[0] != '\0')
        appendVersionText("\n");
    if (m_sysInfoCheck) {
        m_sysInfoCheck = false;
        kelsysinfo::writeReport(s_versionText, getRendererId());
    }
    KEL_LOG(kellog::kTrace, m_rendererId, "<--- Version Info = %s\n",
            s_versionText[0] != '\0' ? s_versionText : "NULL");
    return s_versionText;
}

bool CRendererOgl::_isHardwareAccelerated()
{
    if (m_vendor == nullptr)
        getVersion();
    const bool accelerated = !kelIsGenericSoftwareVendor(m_vendor);
    KEL_LOG(kellog::kTrace, m_rendererId, "<---> HardwareAccelerated = %d\n", accelerated ? 1 : 0);
    return accelerated;
}

// Lets go of the rendering context (if it is the current one) and deletes it.
void CRendererOgl::_releaseContext()
{
    if (m_target.context == nullptr)
        return;
    // What still waits is drawn while its context lives.
    m_queue.barrier();
    // The saved background lives in the buffers of this context and goes with it.
    m_background.releaseRegion();
    // The pbuffer context shares this one's objects; the next surface makes it again.
    m_surfaces.destroyContext();
    m_surfaces.loseContext();
    if (kelgl::currentContext() == m_target.context)
        wglMakeCurrent(m_target.dc, nullptr);
    wglDeleteContext(m_target.context);
    m_target.context = nullptr;
    // A context made later may get the same handle: what was known of this one goes with it.
    kelgl::forgetContext();
    m_target.view.forget();
}

void CRendererOgl::_cleanup()
{
    KEL_LOG(kellog::kTrace, m_rendererId, "<--->\n");
    _releaseVramShare();
    m_queue.barrier();
    if (m_target.context != nullptr)
        _enter();

    m_surfaces.destroyAll();

    KEL_LOG(kellog::kFontDetail, m_rendererId, "Cleanup calling ClearFonts()\n");
    ClearFonts();
    _releaseRetained();
    m_images.cache().clear();
    m_background.deleteRegion();

    free(m_vendor);
    m_vendor = nullptr;

    {
        std::lock_guard<std::mutex> extensions(s_extensionsLock);
        if (s_extensionsInitialized) {
            glh::freeExtensionStrings();
            s_extensionsInitialized = false;
        }
    }

    wglMakeCurrent(m_target.dc, nullptr);
    if (m_target.context != nullptr) {
        wglDeleteContext(m_target.context);
        m_target.context = nullptr;
        kelgl::forgetContext();
        m_target.view.forget();
    }

    if (m_target.mode == KEL_TARGET_WINDOW && m_target.dc != nullptr && m_target.window != nullptr)
        ReleaseDC(m_target.window, m_target.dc);
    m_target.dc = nullptr;
    m_target.window = nullptr;
    m_fonts.releasePrivateFonts();

    setRendererId(-1);
}
