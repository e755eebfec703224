// What the fonts and the text slots ask of the renderer they draw for, and all they ask: the
// renderer owns the context and its targets, the draw queue and the paint record; the text part
// owns the fonts (their descriptions' objects, the current font, the switches that choose how
// fonts are made) and how a label is placed and drawn.
#pragma once

#include "kelwin/wgl.h"

class KelDrawQueue;

class KelTextHost {
public:
    // The ID the renderer's log records carry.
    virtual int textLogId() = 0;
    // The barrier, then the current target's context made current; false when it could not be.
    virtual bool enterTextTarget() = 0;
    // What waits in the draw queue is drawn now.
    virtual void drawWaitingBeforeText() = 0;
    // The queue the glyph quads of an FTGL texture font wait in.
    virtual KelDrawQueue& glyphQueue() = 0;
    // The current target: its device context, GL context and kind (KEL_TARGET_WINDOW, _DC).
    virtual HDC textDC() = 0;
    virtual HGLRC textContext() = 0;
    virtual int textTargetMode() = 0;
    virtual bool textHardwareAccelerated() = 0;
    // The paint record's text colour, four floats.
    virtual const float* textColour() = 0;
    // Labels may wait in the draw queue: no line primitive is open, no 3D scene is drawn and the
    // text batch family holds on this context's driver.
    virtual bool labelsMayWait() = 0;
    // The opaque box behind a label, in the back colour, drawn before the label's glyphs.
    virtual void drawTextBackground(float left, float top, float right, float bottom) = 0;

protected:
    ~KelTextHost() = default;
};
