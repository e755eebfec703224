// A headless window with a renderer drawing into it, as the demo and the gallery use it: the
// renderer is bound to the window (initialize, target mode 1, initializeContext), each frame's
// viewport is the whole window, and the presented pixels are read back as a host reads them.
#pragma once

#include "KelDcPixels.h"
#include "KelModuleLoader.h"

#include <string>

class RenderWindow {
public:
    RenderWindow(KelModuleLoader& module, int width, int height);
    ~RenderWindow();
    RenderWindow(const RenderWindow&) = delete;
    RenderWindow& operator=(const RenderWindow&) = delete;

    // Empty when the renderer is ready to draw; else what went wrong.
    const std::string& error() const { return m_error; }
    IRenderer3* renderer() const { return m_object.renderer; }
    IRenderer3D2* renderer3D() const { return m_object.renderer3D; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // beginRendering and the whole window as viewport; false (and error()) when refused.
    bool beginFrame();
    // endRendering: the frame is presented.
    void endFrame();
    // What the window shows.
    KelDcPixels presented() const { return KelDcPixels::ofWindow(m_window, m_width, m_height); }

private:
    int m_width, m_height;
    HWND m_window = nullptr;
    KelRendererObject m_object;
    std::string m_error;
};
