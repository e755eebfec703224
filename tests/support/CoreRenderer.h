// A renderer built from the module's own sources (linked from kelrenderogl_core, not loaded),
// drawing into a window of its own: for tests and benchmarks that use the renderer's internal
// switch between the designed GL call sequence and the faster calls for the same picture.
#pragma once

#include "CRendererOgl.h"
#include "RendererTestSupport.h"

#include <functional>
#include <vector>

class CoreRenderer {
public:
    CoreRenderer(int width, int height) : m_width(width), m_height(height)
    {
        m_window = CreateWindowExA(0, "KelTest", "", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr, nullptr,
                                   nullptr, nullptr);
        m_renderer = new CRendererOgl;
        static_cast<CUserCtrlObject*>(m_renderer)->AddRef();
        m_renderer->initialize(m_window);
        m_renderer->setTargetMode(KEL_TARGET_WINDOW);
        m_ready = m_window != nullptr && m_renderer->initializeContext() == 0;
    }
    ~CoreRenderer()
    {
        static_cast<CUserCtrlObject*>(m_renderer)->Release();
        if (m_window != nullptr)
            DestroyWindow(m_window);
    }
    CoreRenderer(const CoreRenderer&) = delete;
    CoreRenderer& operator=(const CoreRenderer&) = delete;

    bool ready() const { return m_ready; }
    CRendererOgl* renderer() const { return m_renderer; }

    // One frame drawn by `draw` with the designed calls or the fast ones; the presented image.
    std::vector<Rgba> frame(bool designed, const std::function<void(CRendererOgl*)>& draw)
    {
        m_renderer->setDesignedCallSequence(designed);
        InvalidateRect(m_window, nullptr, FALSE);
        if (m_renderer->beginRendering(0) != 0)
            return {};
        m_renderer->setViewport(0, 0, m_width, m_height, 0, 0, m_width, m_height);
        draw(m_renderer);
        m_renderer->endRendering(false);
        HDC dc = GetDC(m_window);
        DcPixels pixels(dc, m_width, m_height);
        ReleaseDC(m_window, dc);
        return pixels.all();
    }

private:
    int m_width, m_height;
    HWND m_window = nullptr;
    CRendererOgl* m_renderer = nullptr;
    bool m_ready = false;
};
