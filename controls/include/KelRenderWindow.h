/// @file
/// A window with a renderer drawing into it, in one object. Header-only.
#pragma once

#include "KelDcPixels.h"
#include "KelModuleLoader.h"

#include <functional>
#include <string>

/// A window of the platform layer with a renderer drawing into it: the renderer is bound to the
/// window (initialize, KEL_TARGET_WINDOW, initializeContext), each frame's viewport is the
/// whole window, and what the window shows is read back as a host reads it.
///
///     KelModuleLoader module;
///     KelRenderWindow window(module, 640, 400);
///     if (!window.error().empty() || window.beginFrame() != KEL_OK) return 1;
///     window.renderer()->filledRectangle(10, 10, 100, 60);
///     window.endFrame();
///     KelDcPixels pixels = window.presented();
///
/// The window must go before its loader.
class KelRenderWindow {
public:
    /// Runs on the new renderer before initializeContext, for settings that must come first.
    using Prepare = std::function<void(const KelRendererObject&)>;

    /// Makes the window and a renderer bound to it; error() says what failed.
    /// @param module the loaded module
    /// @param width,height the window's client size
    /// @param beforeContext run on the renderer before its context is made, or null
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
    /// Releases the renderer, then destroys the window.
    ~KelRenderWindow()
    {
        m_object.reset();
        if (m_window != nullptr)
            DestroyWindow(m_window);
    }
    KelRenderWindow(const KelRenderWindow&) = delete;
    KelRenderWindow& operator=(const KelRenderWindow&) = delete;

    /// @return empty while the renderer is ready to draw; else what went wrong last.
    const std::string& error() const { return m_error; }
    /// @return what initializeContext answered; -1 when it was not reached.
    int contextResult() const { return m_contextResult; }
    /// @return the renderer with its faces.
    const KelRendererObject& object() const { return m_object; }
    /// @return the renderer's 2D face; null when no renderer was made.
    IRenderer3* renderer() const { return m_object.renderer; }
    /// @return the window.
    HWND window() const { return m_window; }
    /// @return the client width frames are drawn over.
    int width() const { return m_width; }
    /// @return the client height frames are drawn over.
    int height() const { return m_height; }

    /// Invalidates the window, as a host's paint message would find it (after a resize or an
    /// expose), calls beginRendering and, when the frame opened, sets a viewport over the whole
    /// window.
    /// @return what beginRendering answered: KEL_OK to draw.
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
    /// endRendering: the frame is presented.
    void endFrame() { m_object.renderer->endRendering(false); }
    /// @return what the window shows now.
    KelDcPixels presented() const { return KelDcPixels::ofWindow(m_window, m_width, m_height); }

    /// Moves the window to the origin with a new client size (the renderer is not told).
    /// @param width,height the new size
    void resizeWindow(int width, int height)
    {
        MoveWindow(m_window, 0, 0, width, height, FALSE);
        m_width = width;
        m_height = height;
    }
    /// Drops the faces and hands the reference to the renderer's identity to the caller, whose
    /// Release is then the last one.
    /// @return the identity.
    IUnknown* takeRenderer() { return m_object.release(); }

private:
    int m_width, m_height;
    HWND m_window = nullptr;
    KelRendererObject m_object;
    std::string m_error;
    int m_contextResult = -1;
};
