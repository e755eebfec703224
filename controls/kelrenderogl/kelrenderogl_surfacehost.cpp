// The slots of the offscreen surfaces, the image files and the saved background, which hand
// their work to the parts of surfaces/ (KelSurfaces, KelImages, KelBackground), and what the
// renderer gives those parts: they ask for nothing else of it.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "CRendererOgl.h"
#include "KelGlScopes.h"
#include "KelLog.h"

// Offscreen surfaces

HRESULT CRendererOgl::supportsOffscreenSurfaces(bool* out)
{
    m_queue.barrier();
    // The probe runs on the first call only; while the flag is set, later calls reuse the stored
    // answer.
    if (!m_offscreenSupportKnown) {
        m_offscreenSupported = m_surfaces.probe();
        m_offscreenSupportKnown = true;
    }
    // The answer travels through the output alone, as the status is S_OK whether surfaces are
    // supported or not. A null output is allowed and just makes sure that the probe has run.
    if (out != nullptr)
        *out = m_offscreenSupported;
    return S_OK;
}

int CRendererOgl::createSurface(int* outId)
{
    KEL_LOG(kellog::kTrace, m_rendererId, "<--->\n");
    const int id = m_surfaces.create();
    // The status is 0 whatever id came back, so a caller has to judge by the id, or ask
    // isSurfaceValid.
    if (outId != nullptr)
        *outId = id;
    return 0;
}

int CRendererOgl::beginSurface(int id, float left, float top, float right, float bottom)
{
    KEL_LOG(kellog::kTrace, m_rendererId, "<---> id=%d\n", id);
    KEL_GL_CHECK_OPERATION();
    // Called for its side effect: it fills m_offscreenSupported, which is handed to begin below.
    // Without it, the first surface could begin with an answer that was never probed.
    supportsOffscreenSurfaces(nullptr);
    // Bounds that do not fit are refused with 3 before any surface is begun.
    if (!KelSurfaces::fits(left, top, right, bottom))
        return 3;
    return m_surfaces.begin(id, left, top, right, bottom, m_offscreenSupported);
}

int CRendererOgl::endSurface(int id)
{
    KEL_LOG(kellog::kTrace, m_rendererId, "<---> id=%d\n", id);
    KEL_GL_CHECK_OPERATION();
    return m_surfaces.end(id);
}

int CRendererOgl::drawSurface(int id, float left, float top, float right, float bottom)
{
    KEL_LOG(kellog::kTrace, m_rendererId, "<---> id=%d\n", id);
    KEL_GL_CHECK_OPERATION();
    return m_surfaces.draw(id, left, top, right, bottom);
}

bool CRendererOgl::isSurfaceValid(int id) { return m_surfaces.isValid(id); }

int CRendererOgl::deleteSurface(int id)
{
    KEL_LOG(kellog::kTrace, m_rendererId, "<---> id=%d\n", id);
    KEL_GL_CHECK_OPERATION();
    return m_surfaces.remove(id);
}

// Images

int CRendererOgl::drawImage(const char* fileName, int x, int y)
{
    m_queue.barrier();
    KEL_LOG(kellog::kTrace, getRendererId(), "<---> fileName:%s, x:%d, y:%d\n", fileName != nullptr ? fileName : "",
            x, y);
    if (fileName == nullptr) {
        KEL_LOG(kellog::kError, getRendererId(), "ERROR drawImage: no file name\n");
        return 0;
    }
    // The outcome of the drawing is not reported; the slot answers 0 here just as it does for a
    // missing name.
    m_images.draw(fileName, x, y, getRendererId());
    return 0;
}

// Background save and restore

int CRendererOgl::saveBackground()
{
    KEL_LOG(kellog::kTrace, m_rendererId, "<--->\n");
    m_queue.barrier();
    return m_background.save() ? 0 : 1;
}

int CRendererOgl::restoreSavedBackground()
{
    KEL_LOG(kellog::kTrace, m_rendererId, "<--->\n");
    m_queue.barrier();
    return m_background.restore() ? 0 : 1;
}

// The surface host

int CRendererOgl::surfaceLogId() { return m_rendererId; }

// A null context tells the surface part that the renderer could not be entered.
HGLRC CRendererOgl::enterSurfaceTarget() { return _enterAfterBarrier() ? m_target.context : nullptr; }

bool CRendererOgl::holdTargetContext()
{
    // The switch is made only when another context is current, because wglMakeCurrent flushes the
    // one it leaves. Only the context is compared, not the device context.
    return wglGetCurrentContext() == m_target.context || wglMakeCurrent(m_target.dc, m_target.context);
}

HDC CRendererOgl::surfaceTargetDC() { return m_target.dc; }

HGLRC CRendererOgl::surfaceTargetContext() { return m_target.context; }

void CRendererOgl::pushSurfaceTarget(const RECT& bounds, HDC dc, HGLRC context)
{
    // Starts as a copy of the current target, so whatever is not set below, such as the target
    // mode, carries over to the surface. popSurfaceTarget is the counterpart.
    KelRenderTarget offscreen = m_target;
    offscreen.bounds = bounds;
    offscreen.offscreen = true;
    // Both handles are needed to switch. If either is null, the surface keeps the device context
    // and context of the target beneath it, and just its bounds and the offscreen mark differ.
    if (dc != nullptr && context != nullptr) {
        offscreen.dc = dc;
        offscreen.context = context;
    }
    _pushTarget(offscreen);
}

void CRendererOgl::popSurfaceTarget() { _popTarget(); }

void CRendererOgl::surfaceViewport(int* x, int* y, int* width, int* height) { getViewport(x, y, width, height); }

void CRendererOgl::viewSurface(int width, int height, int left, int top)
{
    // A surface has its own origin, so the viewport offset is cleared before the projection is
    // set. This overwrites the renderer's record, which restoreSurfaceViewport has to put back
    // afterwards.
    m_viewportX = m_viewportY = 0;
    _initializeOrthographicProjection(width, height, left, top);
}

void CRendererOgl::restoreSurfaceViewport(int x, int y, int width, int height)
{
    // In the window's own context nothing has moved, but the renderer's viewport records (and,
    // without pbuffers, the context itself) hold the surface's.
    setViewport(x, y, width, height, x, y, width, height);
    setViewport(x, y, width, height, x, y, width, height);
}

void CRendererOgl::setSurface2DState() { _set2DState(); }

void CRendererOgl::rasterAtWindowCorner() { setWindowPos(); }
