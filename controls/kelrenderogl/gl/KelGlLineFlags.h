// The scopes of the line operations that switch the line enable flags the module tracks
// instead of asking the driver (KelGlState.h).
#pragma once

#include "KelGlState.h"

namespace kelgl {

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
