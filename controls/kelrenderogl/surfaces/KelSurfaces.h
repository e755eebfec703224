// The renderer's offscreen surfaces: their table, the pictures they captured and the textures
// that show them, and the one pbuffer context they are all drawn in (kelrenderogl_surfaces.cpp).
// The renderer's slots check their arguments and trace; what they do is done here.
#pragma once

#include "KelSurfaceHost.h"

#include <memory>
#include <unordered_map>

class KelSurfaces {
public:
    explicit KelSurfaces(KelSurfaceHost& host);
    ~KelSurfaces();
    KelSurfaces(const KelSurfaces&) = delete;
    KelSurfaces& operator=(const KelSurfaces&) = delete;

    // Whether surfaces can be drawn offscreen here: makes the pbuffer context once the entry
    // points and a pixel format for it are found.
    bool probe();
    // Whether a surface at this rectangle can be made: sides that are numbers, not negative and
    // not beyond what a surface can hold, and corners whose pixels have int coordinates.
    static bool fits(float left, float top, float right, float bottom);

    // The ID of a new, empty surface.
    int create();
    // 3 for an unknown ID, else 0: drawing goes into the surface (rectangle checked by fits)
    // until it ends. `offscreen` is what the probe found.
    int begin(int id, float left, float top, float right, float bottom, bool offscreen);
    // 3 for an unknown ID, 1 for a surface not being drawn, else 0: its picture is taken.
    int end(int id);
    // 3 for an unknown ID, 1 when the surface has no picture the current context can show.
    int draw(int id, float left, float top, float right, float bottom);
    bool isValid(int id);
    // 3 for an unknown ID; drawing goes back to the window first.
    int remove(int id);

    // The surface being drawn, or -1.
    int openId() const { return m_openId; }
    // Ends drawing into the open surface, if one is open, without capturing it: the target and
    // the viewport from before it are back.
    void leave();
    // The window's context is going: the surfaces' textures go with it and their pictures must
    // be taken again in the next one.
    void loseContext();
    // The pbuffer context goes; the next surface makes it again.
    void destroyContext();
    // Every surface and the pbuffer context go.
    void destroyAll();

private:
    struct Surface;
    bool _initializeSurfaceContext();
    // The pbuffer context at width x height, sharing the window context's objects.
    bool _createSurfaceContext(int width, int height);

    KelSurfaceHost& m_host;
    std::unordered_map<int, std::unique_ptr<Surface>> m_surfaces; // null until first begun
    int m_nextId = 0;
    int m_openId = -1;
    // Without pbuffers the open surface is drawn in the window's own context, whose blending
    // and clear colour it changes and puts back.
    bool m_openInWindowContext = false;
    RECT m_openRect = {0, 0, 0, 0};
    int m_savedViewport[4] = {0, 0, 0, 0}; // x, y, width, height before the open surface
    float m_savedClearColor[4] = {0, 0, 0, 0};
    // One pbuffer context for all surfaces, remade larger when a surface needs it.
    HPBUFFERARB m_pbuffer = nullptr;
    HDC m_pbufferDC = nullptr;
    HGLRC m_pbufferContext = nullptr;
    int m_pbufferWidth = 256, m_pbufferHeight = 256;
    int m_pbufferPixelFormat = 0;
};
