// The renderer object: faces and identity, reference counting with the process-wide GDI+
// lifetime, the small interfaces and the slots that only store or answer values.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "CRendererOgl.h"
#include "KelLog.h"
#include "KelSysInfo.h"

#include <GL/gl.h>

#include <mutex>

namespace {
// GDI+ runs from the first reference to any renderer of the process until the last goes. The
// module's rule is one UI thread, but a host that makes and drops renderers on two threads
// must not start GDI+ twice or stop it under the other: the count is guarded.
std::mutex s_gdiplusLock;
bool s_gdiplusStarted = false;
ULONG_PTR s_gdiplusToken = 0;
int s_rendererRefs = 0;

void addRendererRef()
{
    std::lock_guard<std::mutex> guard(s_gdiplusLock);
    ++s_rendererRefs;
    if (s_gdiplusStarted)
        return;
    const GdiplusStartupInput input = {1, nullptr, FALSE, FALSE};
    GdiplusStartup(&s_gdiplusToken, &input, nullptr);
    s_gdiplusStarted = true;
}

void dropRendererRefs(int count)
{
    std::lock_guard<std::mutex> guard(s_gdiplusLock);
    s_rendererRefs -= count;
    if (s_rendererRefs <= 0 && s_gdiplusStarted) {
        GdiplusShutdown(s_gdiplusToken);
        s_gdiplusToken = 0;
        s_gdiplusStarted = false;
        s_rendererRefs = 0;
    }
}
} // namespace

CRendererOgl::CRendererOgl() : CRenderer3D(static_cast<KelSceneHost&>(*this))
{
    KEL_LOG(kellog::kTrace, m_rendererId, "<--->\n");
}

CRendererOgl::~CRendererOgl()
{
    _cleanup();
}

HRESULT CRendererOgl::QueryInterface(REFIID iid, void** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    IUnknown* face = nullptr;
    if (iid == IID_IUnknown || iid == IID_IKELTermControl)
        face = static_cast<IKELTermControl7*>(this);
    else if (iid == IID_IRenderer || iid == IID_IRenderer2 || iid == IID_IRenderer3)
        face = static_cast<IRenderer3*>(this);
    else if (iid == IID_IRenderer3D || iid == IID_IRenderer3D2)
        face = static_cast<IRenderer3D2*>(this);
    else if (iid == IID_IHardwareRendererErrorCodes)
        face = static_cast<IHardwareRendererErrorCodes*>(this);
    else if (iid == IID_IRenderFeatures)
        face = static_cast<IRenderFeatures*>(this);
    if (face == nullptr)
        return E_NOINTERFACE;
    face->AddRef();
    *out = face;
    return S_OK;
}

ULONG CRendererOgl::AddRef()
{
    addRendererRef();
    return CUserCtrlObject::AddRef();
}

ULONG CRendererOgl::Release()
{
    // The object goes before GDI+ does.
    const ULONG count = CUserCtrlObject::Release();
    dropRendererRefs(1);
    return count;
}

void CRendererOgl::destroy()
{
    // The references still held on this object no longer count toward the process's renderer
    // references, or GDI+ would never be shut down.
    const int held = m_refCount;
    delete this;
    if (held > 0)
        dropRendererRefs(held);
}

int CRendererOgl::getErrorCode()
{
    if (m_vramExceeded)
        return 1;
    if (m_slowFrame)
        return 2;
    return 0;
}

bool CRendererOgl::isFeatureEnabled(int feature)
{
    switch (feature) {
    case KEL_FEATURE_VRAM_BUDGET: return m_vramBudgetCheck;
    case KEL_FEATURE_SLOW_FRAME_CHECK: return m_slowFrameCheck;
    case KEL_FEATURE_RESERVED: return m_feature47;
    case KEL_FEATURE_GDI_FONT_RENDERING: return m_fonts.gdiRendering();
    case KEL_FEATURE_SURFACE_MARKERS_FIRST: return m_surfaceMarkersFirst;
    case KEL_FEATURE_IMAGE_CACHE_MEGABYTES: return m_images.cache().budget() > 0;
    case KEL_FEATURE_SMOOTH_TEXT: return m_fonts.smoothText();
    default: return false;
    }
}

void CRendererOgl::setFeatureEnabled(int feature, int enable)
{
    // Switching glyph rendering drops the glyph pages that waiting text may show.
    m_queue.barrier();
    const bool on = enable != 0;
    switch (feature) {
    case KEL_FEATURE_VRAM_BUDGET: m_vramBudgetCheck = on; break;
    case KEL_FEATURE_SLOW_FRAME_CHECK: m_slowFrameCheck = on; break;
    case KEL_FEATURE_RESERVED: m_feature47 = on; break;
    case KEL_FEATURE_GDI_FONT_RENDERING: m_fonts.setGdiRendering(on); break;
    case KEL_FEATURE_SURFACE_MARKERS_FIRST: m_surfaceMarkersFirst = on; break;
    case KEL_FEATURE_AVOID_RECT_SORTED: m_graphicsPath.setSortedAvoidRect(on); break;
    // Fonts already made keep their glyphs: text waiting to draw and 3D text still show them.
    case KEL_FEATURE_SMOOTH_TEXT: m_fonts.setSmoothText(on); break;
    case KEL_FEATURE_IMAGE_CACHE_MEGABYTES:
        m_images.cache().setBudget(enable < 0 ? CImageCache::kDefaultBudget : static_cast<size_t>(enable) << 20);
        break;
    default: break;
    }
}

int CRendererOgl::clear()
{
    // Works on whatever context is current: the host calls it inside a frame. Without a context
    // of the renderer's own, _enter refuses it (and records why); the answer stays 0.
    if (m_target.context == nullptr) {
        _enter();
        return 0;
    }
    m_queue.barrier();
    glClear(GL_COLOR_BUFFER_BIT);
    return 0;
}

HRESULT CRendererOgl::reserved107(int, bool* out)
{
    if (out != nullptr)
        *out = true;
    return S_OK;
}

int CRendererOgl::getDeviceCaps(int index)
{
    return GetDeviceCaps(m_target.dc, index);
}

void CRendererOgl::getViewport(int* x, int* y, int* width, int* height)
{
    if (x != nullptr)
        *x = m_viewportX;
    if (y != nullptr)
        *y = m_viewportY;
    if (width != nullptr)
        *width = m_viewportWidth;
    if (height != nullptr)
        *height = m_viewportHeight;
}

void CRendererOgl::setReservedPair(float a, float b)
{
    m_reservedPair[0] = a;
    m_reservedPair[1] = b;
}

void CRendererOgl::setPrintScale(float x, float y)
{
    m_printScaleX = x;
    m_printScaleY = y;
}

void CRendererOgl::onPropertyChanged(int key, int value)
{
    if (key == 0)
        m_lineSmoothing = value != 0;
}

int CRendererOgl::setLogMask(int mask)
{
    kellog::setMask(mask);
    return 0;
}

int CRendererOgl::enableSysInfoCheck(bool enable)
{
    // Only the first renderer of the process that asks gets the report.
    if (kelsysinfo::claimReport(enable))
        m_sysInfoCheck = true;
    return 0;
}
