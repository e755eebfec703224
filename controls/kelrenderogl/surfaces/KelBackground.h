// The saved background (kelrenderogl_background.cpp): the drawn picture kept so that a host
// redraws only its overlay, in an auxiliary colour buffer of the context when it has one, else
// in a WGL buffer region this part owns. The renderer's slots trace; saving and restoring are
// done here.
#pragma once

#include "KelSurfaceHost.h"

class KelBackground {
public:
    explicit KelBackground(KelSurfaceHost& host) : m_host(host) {}
    KelBackground(const KelBackground&) = delete;
    KelBackground& operator=(const KelBackground&) = delete;

    // False when neither copy could be taken or put back.
    bool save();
    bool restore();

    // A context was made: with this many auxiliary buffers.
    void setAuxBuffers(int count) { m_auxBuffers = count; }
    // The process has no buffer regions: they are not tried again.
    void refuseRegions() { m_regionAvailable = false; }
    // The current target's context goes, and with it the region saved in its buffers: a region
    // kept past it would fail the next save and switch background saving off for good.
    void releaseRegion();
    // The renderer ends: the region goes in whatever context is current.
    void deleteRegion();

private:
    bool _writeAux();
    bool _readAux();
    bool _writeBufferRegion();
    bool _readBufferRegion();
    void _viewportSize(int* width, int* height);

    KelSurfaceHost& m_host;
    int m_auxBuffers = 0;
    bool m_regionAvailable = true;
    HANDLE m_region = nullptr;
    int m_regionWidth = 0, m_regionHeight = 0;
};
