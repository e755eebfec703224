// Printing: for one page the renderer leaves its window and draws with an OpenGL context on the
// host's printer device context; endPrinting flushes the page and hands the renderer back to
// its window, without a context until the host creates one again.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "CRendererOgl.h"
#include "KelLog.h"

#include <GL/gl.h>

int CRendererOgl::beginPrinting(HDC printerDC, const RECT* rect, int)
{
    KEL_LOG(kellog::kTrace, m_rendererId, "--->\n");
    // Fonts built as display lists or textures belong to the context that goes now.
    _enter();
    ClearFonts();
    _releaseContext();

    // The window is kept even when it has no device context yet, so that printing never loses it.
    if (m_window != nullptr) {
        if (m_hdc != nullptr) {
            ReleaseDC(m_window, m_hdc);
            m_savedWindowDC = m_hdc;
        }
        m_savedWindow = m_window;
        m_window = nullptr;
        m_hdc = nullptr;
    }

    m_clipActive = false;
    m_savedTargetMode = getTargetMode();
    setTargetMode(KEL_TARGET_DC);
    _initializePrinterDC(&printerDC);
    if (rect != nullptr)
        setTargetRect(rect);
    initializeContext();

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    KEL_LOG(kellog::kTrace, m_rendererId, "<---\n");
    return 0;
}

int CRendererOgl::_initializePrinterDC(const HDC* dc)
{
    KEL_LOG(kellog::kTrace, m_rendererId, "<--->\n");
    m_window = nullptr;
    m_hdc = dc != nullptr ? *dc : nullptr;
    return _initializeInternal();
}

int CRendererOgl::endPrinting()
{
    KEL_LOG(kellog::kPrintEnd, m_rendererId, "--->\n");
    _enter();
    glFlush();
    // Letting the context go is what puts the drawing on the page.
    _releaseContext();

    // The window's device context was released when printing began; only a window whose class
    // gives it a private device context would hand back the same one, so it is obtained again.
    m_window = m_savedWindow;
    m_hdc = m_savedWindow != nullptr && m_savedWindowDC != nullptr ? GetDC(m_savedWindow) : nullptr;
    m_savedWindow = nullptr;
    m_savedWindowDC = nullptr;
    setTargetMode(m_savedTargetMode);
    KEL_LOG(kellog::kPrintEnd, m_rendererId, "<---\n");
    return 0;
}
