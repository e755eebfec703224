// The target's rectangle in host and GL window coordinates.
#include "KelRenderContext.h"

#include "kelwin/user.h"

bool KelRenderTarget::rect(RECT* out) const
{
    // Offscreen is tested first because a surface laid over a window still has the window's mode.
    if (offscreen || mode == KEL_TARGET_DC) {
        *out = bounds;
        return true;
    }
    if (mode == KEL_TARGET_WINDOW)
        return GetClientRect(window, out) != FALSE;
    return false;
}

void KelRenderTarget::glOrigin(long long* left, long long* bottom) const
{
    // The zeros stand when rect() writes nothing. Bounds with top 100 and bottom 500 give 400 for
    // a device context, 500 for a surface.
    RECT r = {0, 0, 0, 0};
    rect(&r);
    *left = offscreen ? r.left : 0;
    *bottom = offscreen ? r.bottom : static_cast<long long>(r.bottom) - r.top;
}
