/*
 * Hands out one-byte allocations as device contexts and counts the live ones; DeleteDC drops the
 * path state before the handle's address is freed for reuse.
 */
#include "kelwin/gdi.h"

#include "live_counts.h"
#include "region_internal.h"

int GetDeviceCaps(HDC, int) { return 0; }

HDC CreateCompatibleDC(HDC)
{
    ++kelwin::liveCounts().deviceContexts;
    return reinterpret_cast<HDC>(new char);
}

BOOL DeleteDC(HDC dc)
{
    if (dc == nullptr)
        return FALSE;
    kelwinForgetDcPathState(dc);
    delete reinterpret_cast<char*>(dc);
    --kelwin::liveCounts().deviceContexts;
    return TRUE;
}

BOOL DeleteObject(HGDIOBJ object)
{
    return kelwinDeleteRegion(object) ? TRUE : FALSE;
}
