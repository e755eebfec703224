// The render context: what the renderer draws into (the target, with the targets it was laid
// over waiting beneath it), what each target's view is in GL (viewport, scissor, clear colour),
// and the colours and pen the painters draw with.
//
// The module keeps these records as it changes GL, so that its drawing reads them instead of
// asking the driver. GL is asked only where a record is not known: a target's view is read once
// from its context after the target is put in force, at the start of each frame (the host may
// draw with the context between frames), after a context is made and after the host's own code
// ran inside an operation (a colour map); the viewport again after each change, since the
// driver bounds what it is given. Inside a frame the view is the module's: the host sets it with
// setViewport and setClipRect. What the host does change between its calls in a frame (its own
// matrices, capabilities, feedback and selection) is asked when needed (KelGlState.h).
#pragma once

#include "IRenderer.h"
#include "kelwin/wgl.h"

// A target's view as its context holds it. Each part is valid only while its flag is set.
struct KelViewRecord {
    bool viewportKnown = false;
    int viewport[4] = {0, 0, 0, 0}; // x, y, width, height in GL window coordinates
    bool scissorKnown = false;
    int scissor[4] = {0, 0, 0, 0}; // the box in force: left, bottom, width, height
    bool scissorTestKnown = false;
    bool scissorTest = false;
    bool clearColorKnown = false;
    float clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    void forget() { viewportKnown = scissorKnown = scissorTestKnown = clearColorKnown = false; }
};

// What the renderer draws into: the host's window (target mode 1), a device context the host
// supplies (mode 2, also a printer's page), or an offscreen surface laid over either, which
// keeps the mode of the target beneath it. The host's target mode and rectangle are the mode
// and bounds of the current target.
struct KelRenderTarget {
    int mode = KEL_TARGET_NONE;
    HWND window = nullptr;
    HDC dc = nullptr;
    HGLRC context = nullptr;
    RECT bounds = {0, 0, 0, 0};
    bool offscreen = false;
    KelViewRecord view;

    // The rectangle that host coordinates map onto: a window's client area, the bounds of a
    // device context or surface. False for a target without one (mode 3, or a window that is gone).
    bool rect(RECT* out) const;
    // Host pixels in GL window coordinates of the drawable: x - *left, rows *bottom - y. A window
    // and a device context have host (0, 0) at their top-left corner, a surface lies within the
    // host's picture at its rectangle.
    void glOrigin(long long* left, long long* bottom) const;
};

// The colours and the pen every outline, fill and text draws with: colours as byte / 255, the
// width GL draws lines with, and the line-smoothing property. The renderer holds the one copy;
// GL's line width is set from it and never read back.
struct KelPaintRecord {
    float m_penColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_penWidth = 1.0f;
    float m_fillColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_textColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool m_lineSmoothing = false;
};
