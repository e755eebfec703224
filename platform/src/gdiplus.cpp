// GDI+ start-up and shut-down. Nothing needs a running service here; the layer counts the
// live tokens so that a test can see the module start and stop GDI+ with its renderers.
#include "kelwin/gdiplus.h"

#include "live_counts.h"
#include "objects.h"

#include <mutex>
#include <set>

namespace {
std::set<ULONG_PTR>& liveTokens()
{
    static std::set<ULONG_PTR> tokens;
    return tokens;
}
ULONG_PTR s_lastToken = 0;
} // namespace

GpStatus GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void*)
{
    if (token == nullptr || input == nullptr)
        return InvalidParameter;
    if (input->GdiplusVersion != 1) {
        *token = 0;
        return GenericError;
    }
    std::lock_guard<std::recursive_mutex> guard(kelwin::layerLock());
    *token = ++s_lastToken;
    liveTokens().insert(*token);
    kelwin::liveCounts().gdiplusStarts = static_cast<int>(liveTokens().size());
    return Ok;
}

void GdiplusShutdown(ULONG_PTR token)
{
    std::lock_guard<std::recursive_mutex> guard(kelwin::layerLock());
    liveTokens().erase(token);
    kelwin::liveCounts().gdiplusStarts = static_cast<int>(liveTokens().size());
}
