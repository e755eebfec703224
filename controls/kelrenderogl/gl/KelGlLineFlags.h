// The line enable flags the module tracks instead of asking the driver, and the scopes of the
// line operations that switch them.
#pragma once

namespace kelgl {

// GL_LINE_SMOOTH and GL_LINE_STIPPLE as the module last set them in the current context, so that
// operations that hand them back as they found them need not ask the driver at each call (a
// query makes the driver hand over its queued vertices first). What is known is read from GL
// once: after forgetTrackedFlags() (at the start of each frame, since the host may set GL state
// of its own between frames, and after a display list compiled, since what it switched went into
// the list only) and whenever another context is current. The module changes these flags only
// through setLineSmooth and setLineStipple.
bool lineSmoothEnabled();
void setLineSmooth(bool on);
bool lineStippleEnabled();
void setLineStipple(bool on);
void forgetTrackedFlags();

// GL_LINE_SMOOTH on for the duration of a line operation when `on` (the renderer's smoothing
// property). With leaveOn it is not switched off at the end (an ellipse fill leaves it for its
// outline).
class LineSmoothScope {
public:
    explicit LineSmoothScope(bool on, bool leaveOn = false) : m_off(on && !leaveOn)
    {
        if (on)
            setLineSmooth(true);
    }
    ~LineSmoothScope()
    {
        if (m_off)
            setLineSmooth(false);
    }
    LineSmoothScope(const LineSmoothScope&) = delete;
    LineSmoothScope& operator=(const LineSmoothScope&) = delete;

private:
    bool m_off;
};

// GL_LINE_SMOOTH on whatever the property says, and back to what it was.
class ForcedLineSmoothScope {
public:
    ForcedLineSmoothScope() : m_was(lineSmoothEnabled())
    {
        if (!m_was)
            setLineSmooth(true);
    }
    ~ForcedLineSmoothScope()
    {
        if (!m_was)
            setLineSmooth(false);
    }
    ForcedLineSmoothScope(const ForcedLineSmoothScope&) = delete;
    ForcedLineSmoothScope& operator=(const ForcedLineSmoothScope&) = delete;

private:
    bool m_was;
};

} // namespace kelgl
