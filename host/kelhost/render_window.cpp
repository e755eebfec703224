/*
 * Ties one renderer to one window and brackets each frame drawn into it. Construction stops at the
 * first failure and records it in m_error, so callers check error() before beginFrame().
 */
#include "render_window.h"

RenderWindow::RenderWindow(KelModuleLoader& module, int width, int height) : m_width(width), m_height(height)
{
    m_window = CreateWindowExA(0, "KelHost", "kelhost", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr, nullptr,
                               nullptr, nullptr);
    if (m_window == nullptr) {
        m_error = "cannot create a window";
        return;
    }
    m_object = module.createRenderer();
    if (!m_object) {
        m_error = module.error();
        return;
    }
    m_object.renderer->initialize(m_window);
    m_object.renderer->setTargetMode(KEL_TARGET_WINDOW);
    if (m_object.renderer->initializeContext() != 0)
        m_error = "the renderer could not create its OpenGL context";
}

RenderWindow::~RenderWindow()
{
    // The renderer was initialized with this window's handle, so it is released while the window
    // still exists.
    m_object.reset();
    if (m_window != nullptr)
        DestroyWindow(m_window);
}

bool RenderWindow::beginFrame()
{
    InvalidateRect(m_window, nullptr, FALSE);
    // A refusal leaves m_error set; later successful frames don't clear it.
    if (m_object.renderer->beginRendering(0) != 0) {
        m_error = "the renderer refused the frame";
        return false;
    }
    m_object.renderer->setViewport(0, 0, m_width, m_height, 0, 0, m_width, m_height);
    return true;
}

void RenderWindow::endFrame()
{
    m_object.renderer->endRendering(false);
}
