#include "live_counts.h"

namespace kelwin {
KelLiveCounts& liveCounts()
{
    static KelLiveCounts counts{};
    return counts;
}
} // namespace kelwin

KelLiveCounts KelGetLiveCounts()
{
    return kelwin::liveCounts();
}
