// A window of the platform layer with a renderer drawing into it: the renderer is bound to the
// window (initialize, target mode 1, initializeContext), each frame's viewport is the whole
// window, and what the window shows is read back as a host reads it. Header-only.
//
//     KelModuleLoader module;
//     KelRenderWindow window(module, 640, 400);
//     if (!window.error().empty() || window.beginFrame() != 0) return 1;
//     window.renderer()->filledRectangle(10, 10, 100, 60);
//     window.endFrame();
//     KelDcPixels pixels = window.presented();
//
// The window must go before its loader.
#pragma once

#include "KelDcPixels.h"
#include "KelModuleLoader.h"

#include <functional>
#include <string>

class KelRenderWindow {
public:
    // Runs on the new renderer before initializeContext, for settings that must come first.
    using Prepare = std::function<void(const KelRendererObject&)>;

    KelRenderWindow(KelModuleLoader& module, int width, int height, const Prepare& beforeContext = nullptr)
        : m_width(width), m_height(height)
    {
        m_window = CreateWindowExA(0, "KelRenderWindow", "", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr,
                                   nullptr, nullptr, nullptr);
        m_object = module.createRenderer();
        if (m_window == nullptr) {
            m_error = "cannot create a window";
            return;
        }
        if (m_object.renderer == nullptr) {
            m_error = module.error();
            return;
        }
        if (beforeContext)
            beforeContext(m_object);
        m_object.renderer->initialize(m_window);
        m_object.renderer->setTargetMode(KEL_TARGET_WINDOW);
        m_contextResult = m_object.renderer->initializeContext();
        if (m_contextResult != 0) {
            m_error = "the renderer could not create its OpenGL context";
            const std::string reason = KelDescribeContextFailure();
            if (!reason.empty())
                m_error += ": " + reason;
        }
    }
    ~KelRenderWindow()
    {
        m_object.reset();
        if (m_window != nullptr)
            DestroyWindow(m_window);
    }
    KelRenderWindow(const KelRenderWindow&) = delete;
    KelRenderWindow& operator=(const KelRenderWindow&) = delete;

    // Empty while the renderer is ready to draw; else what went wrong last.
    const std::string& error() const { return m_error; }
    // What initializeContext answered; -1 when it was not reached.
    int contextResult() const { return m_contextResult; }
    const KelRendererObject& object() const { return m_object; }
    IRenderer3* renderer() const { return m_object.renderer; }
    HWND window() const { return m_window; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Invalidates the window, as a host's paint message would find it (after a resize or an
    // expose), calls beginRendering and, when the frame opened, sets a viewport over the whole
    // window. Answers beginRendering's status.
    int beginFrame()
    {
        InvalidateRect(m_window, nullptr, FALSE);
        const int status = m_object.renderer->beginRendering(0);
        if (status == 0)
            m_object.renderer->setViewport(0, 0, m_width, m_height, 0, 0, m_width, m_height);
        else
            m_error = "the renderer refused the frame";
        return status;
    }
    // endRendering: the frame is presented.
    void endFrame() { m_object.renderer->endRendering(false); }
    // What the window shows now.
    KelDcPixels presented() const { return KelDcPixels::ofWindow(m_window, m_width, m_height); }

    // Moves the window to the origin with a new client size (the renderer is not told).
    void resizeWindow(int width, int height)
    {
        MoveWindow(m_window, 0, 0, width, height, FALSE);
        m_width = width;
        m_height = height;
    }
    // Drops the faces and hands the reference to the renderer's identity to the caller, whose
    // Release is then the last one.
    IUnknown* takeRenderer() { return m_object.release(); }

private:
    int m_width, m_height;
    HWND m_window = nullptr;
    KelRendererObject m_object;
    std::string m_error;
    int m_contextResult = -1;
};
