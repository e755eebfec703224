// Printing: for one page the renderer leaves its window and draws with an OpenGL context on the
// host's printer device context; endPrinting flushes the page and hands the renderer back to
// the target it printed from, without a context until the host creates one again.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "CRendererOgl.h"
#include "KelLog.h"

#include <GL/gl.h>

int CRendererOgl::beginPrinting(HDC printerDC, const RECT* rect, int)
{
    KEL_LOG(kellog::kTrace, m_rendererId, "--->\n");
    m_surfaces.leave();
    // Fonts built as display lists or textures belong to the context that goes now.
    _enterAfterBarrier();
    ClearFonts();
    _releaseRetained();
    _releaseContext();

    // The target printed from is kept whole, also without a window or device context, so that
    // printing never loses it. Its window's device context is given back while the page is drawn.
    if (m_target.window != nullptr && m_target.dc != nullptr)
        ReleaseDC(m_target.window, m_target.dc);
    KelRenderTarget page;
    page.mode = KEL_TARGET_DC;
    page.bounds = rect != nullptr ? *rect : m_target.bounds;
    _pushTarget(page);

    m_clipActive = false;
    _initializePrinterDC(&printerDC);
    initializeContext();

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    _setGlClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    KEL_LOG(kellog::kTrace, m_rendererId, "<---\n");
    return 0;
}

int CRendererOgl::_initializePrinterDC(const HDC* dc)
{
    KEL_LOG(kellog::kTrace, m_rendererId, "<--->\n");
    m_target.window = nullptr;
    m_target.dc = dc != nullptr ? *dc : nullptr;
    return _initializeInternal();
}

int CRendererOgl::endPrinting()
{
    KEL_LOG(kellog::kPrintEnd, m_rendererId, "--->\n");
    _enterAfterBarrier();
    glFlush();
    // Letting the context go is what puts the drawing on the page.
    _releaseContext();

    // The window's device context was released when printing began; only a window whose class
    // gives it a private device context would hand back the same one, so it is obtained again.
    // The context went with printing.
    if (_popTarget()) {
        if (m_target.window != nullptr && m_target.dc != nullptr)
            m_target.dc = GetDC(m_target.window);
        m_target.context = nullptr;
    }
    KEL_LOG(kellog::kPrintEnd, m_rendererId, "<---\n");
    return 0;
}
