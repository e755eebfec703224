// Offscreen surfaces: the host draws part of a chart once, between beginSurface and endSurface,
// and pastes the captured picture back with drawSurface as often as it likes.
//
// All surfaces share one pbuffer context, created at 256 x 256 by the first probe and remade at
// the new size whenever a surface needs more width or height. While a surface is drawn its
// target is pushed over the window's: entering it makes the pbuffer context current and the surface
// rectangle maps onto the pbuffer's lower-left pixels, so the host keeps its own coordinates.
// endSurface reads the pixels into system memory; the first drawSurface after that copies them
// into textures of the window's context, later ones draw quads. The pbuffer context shares the
// window context's display lists and textures.
// Without pbuffers a surface is drawn into the window's back buffer and captured from there.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "KelSurfaces.h"
#include "KelGlState.h"
#include "KelLog.h"
#include "KelVectorText.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// The pbuffer and pixel-format entry points, loaded once for the process.
struct PbufferEntryPoints {
    bool loaded = false;
    bool complete = false;
    PFNWGLGETEXTENSIONSSTRINGARBPROC getExtensionsString = nullptr;
    PFNWGLCREATEPBUFFERARBPROC createPbuffer = nullptr;
    PFNWGLGETPBUFFERDCARBPROC getPbufferDC = nullptr;
    PFNWGLRELEASEPBUFFERDCARBPROC releasePbufferDC = nullptr;
    PFNWGLDESTROYPBUFFERARBPROC destroyPbuffer = nullptr;
    PFNWGLQUERYPBUFFERARBPROC queryPbuffer = nullptr;
    PFNWGLGETPIXELFORMATATTRIBIVARBPROC getPixelFormatAttribiv = nullptr;
    PFNWGLGETPIXELFORMATATTRIBFVARBPROC getPixelFormatAttribfv = nullptr;
    PFNWGLCHOOSEPIXELFORMATARBPROC choosePixelFormat = nullptr;
};
PbufferEntryPoints s_wgl;

// A surface keeps its picture premultiplied, with the coverage of everything drawn in its alpha,
// so that a translucent drawing pasted over the host's picture blends as it would have directly:
// colours blend as in the window, alpha accumulates as coverage. Without the separate blend
// function (OpenGL 1.4) alpha blends like the colours.
using BlendFuncSeparateProc = void (*)(GLenum, GLenum, GLenum, GLenum);
BlendFuncSeparateProc s_blendFuncSeparate = nullptr;
bool s_blendFuncSeparateLoaded = false;

void useSurfaceBlending()
{
    static std::mutex loading; // renderers of several threads may come here first at once
    std::unique_lock<std::mutex> loaded(loading);
    if (!s_blendFuncSeparateLoaded) {
        s_blendFuncSeparateLoaded = true;
        s_blendFuncSeparate = reinterpret_cast<BlendFuncSeparateProc>(wglGetProcAddress("glBlendFuncSeparate"));
    }
    loaded.unlock();
    if (s_blendFuncSeparate != nullptr)
        s_blendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

template <typename Proc> bool loadEntryPoint(const char* name, Proc* out)
{
    *out = reinterpret_cast<Proc>(wglGetProcAddress(name));
    return *out != nullptr;
}

bool loadPbufferEntryPoints()
{
    static std::mutex loading; // renderers of several threads may come here first at once
    std::lock_guard<std::mutex> loaded(loading);
    if (!s_wgl.loaded) {
        s_wgl.loaded = true;
        // Every name is looked up, also after a missing one.
        bool all = loadEntryPoint("wglGetExtensionsStringARB", &s_wgl.getExtensionsString);
        all = loadEntryPoint("wglCreatePbufferARB", &s_wgl.createPbuffer) && all;
        all = loadEntryPoint("wglGetPbufferDCARB", &s_wgl.getPbufferDC) && all;
        all = loadEntryPoint("wglReleasePbufferDCARB", &s_wgl.releasePbufferDC) && all;
        all = loadEntryPoint("wglDestroyPbufferARB", &s_wgl.destroyPbuffer) && all;
        all = loadEntryPoint("wglQueryPbufferARB", &s_wgl.queryPbuffer) && all;
        all = loadEntryPoint("wglGetPixelFormatAttribivARB", &s_wgl.getPixelFormatAttribiv) && all;
        all = loadEntryPoint("wglGetPixelFormatAttribfvARB", &s_wgl.getPixelFormatAttribfv) && all;
        all = loadEntryPoint("wglChoosePixelFormatARB", &s_wgl.choosePixelFormat) && all;
        s_wgl.complete = all;
    }
    return s_wgl.complete;
}

// Whether a blank-separated list names `name` as one whole word.
bool listsExtension(const char* list, const char* name)
{
    const size_t length = strlen(name);
    for (const char* at = list; (at = strstr(at, name)) != nullptr; at += length) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends)
            return true;
    }
    return false;
}

// The largest side a surface may have: its pixels are held in memory (4 bytes each) and in
// textures, which drivers offer up to about this size.
constexpr int kMaxSurfaceSide = 8192;

// One tile's share of a captured picture: columns [x0, x1) and rows [y0, y1) counted from the
// top, both within the capture.
struct TileSpan {
    int x0, x1, y0, y1;
};

} // namespace

// One begun surface: its size and place as given to beginSurface, the picture last captured
// (RGBA rows, bottom row first) and the textures of the window's context that show it (made in
// `context`, the one current when the surface was begun).
//
// The texture grid is laid out in tiles of 258 pixels; a capture larger in area than one tile
// takes a single tile of its longer side. Each tile's texture holds its own part of the
// picture, so that a surface of several tiles draws back whole.
struct KelSurfaces::Surface {
    Surface(double w, double h, double x, double y, HGLRC current)
        : width(w), height(h), left(x), top(y), context(current)
    {
        _layoutTiles(258);
        textures.resize(static_cast<size_t>(tilesX) * tilesY);
        glGenTextures(static_cast<GLsizei>(textures.size()), textures.data());
    }

    void _layoutTiles(int size)
    {
        tileSize = size;
        if (std::max(width, height) <= size) {
            tilesX = tilesY = 1;
        } else {
            tilesX = static_cast<int>(width) / size + 1;
            tilesY = static_cast<int>(height) / size + 1;
        }
    }

    // The pixels of the lower-left w x h corner of the current context's drawable.
    void capture(int w, int h)
    {
        if (int64_t(tileSize) * tileSize < int64_t(w) * h)
            _layoutTiles(std::max(w, h));
        capturedWidth = w;
        capturedHeight = h;
        pixels.assign(static_cast<size_t>(w) * h * 4, 0);
        if (w > 0 && h > 0) {
            glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glPixelStorei(GL_PACK_ROW_LENGTH, 0);
            glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            glPopClientAttrib();
        }
        pendingUpload = true;
        captured = true;
    }

    TileSpan span(int i, int j) const
    {
        return TileSpan{std::min(i * tileSize, capturedWidth), std::min((i + 1) * tileSize, capturedWidth),
                        std::min(j * tileSize, capturedHeight), std::min((j + 1) * tileSize, capturedHeight)};
    }

    void _upload()
    {
        uploaded = true;
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, capturedWidth);
        for (int j = 0; j < tilesY; ++j) {
            for (int i = 0; i < tilesX; ++i) {
                const TileSpan t = span(i, j);
                glBindTexture(GL_TEXTURE_2D, textures[static_cast<size_t>(j) * tilesX + i]);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
                // The captured rows run bottom-up: the tile's lowest row is the one nearest the
                // capture's bottom.
                glPixelStorei(GL_UNPACK_SKIP_PIXELS, t.x0);
                glPixelStorei(GL_UNPACK_SKIP_ROWS, capturedHeight - t.y1);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, std::max(1, t.x1 - t.x0), std::max(1, t.y1 - t.y0), 0,
                             GL_RGBA, GL_UNSIGNED_BYTE, t.x1 > t.x0 && t.y1 > t.y0 ? pixels.data() : nullptr);
            }
        }
        glPopClientAttrib();
    }

    // Draws the picture into the rectangle at (x, y) of size w x h, each tile in its share of it.
    // Texture row 1 lands at the top of the rectangle on the y-down screen.
    void draw(double x, double y, double w, double h)
    {
        if (pendingUpload) {
            pendingUpload = false;
            _upload();
        }
        if (capturedWidth < 1 || capturedHeight < 1)
            return;
        const double sx = w / capturedWidth, sy = h / capturedHeight;
        glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); // the picture is premultiplied
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        for (int j = 0; j < tilesY; ++j) {
            for (int i = 0; i < tilesX; ++i) {
                const TileSpan t = span(i, j);
                if (t.x1 <= t.x0 || t.y1 <= t.y0)
                    continue;
                const double left = x + t.x0 * sx, right = x + t.x1 * sx;
                const double upper = y + t.y0 * sy, lower = y + t.y1 * sy;
                if (kelVectorTexture(textures[static_cast<size_t>(j) * tilesX + i], t.x1 - t.x0, t.y1 - t.y0, left,
                                     lower, right - left, lower - upper))
                    continue;
                glBindTexture(GL_TEXTURE_2D, textures[static_cast<size_t>(j) * tilesX + i]);
                glBegin(GL_TRIANGLE_FAN);
                glTexCoord2f(0.0f, 1.0f);
                glVertex2d(left, upper);
                glTexCoord2f(0.0f, 0.0f);
                glVertex2d(left, lower);
                glTexCoord2f(1.0f, 0.0f);
                glVertex2d(right, lower);
                glTexCoord2f(1.0f, 1.0f);
                glVertex2d(right, upper);
                glEnd();
            }
        }
        glPopAttrib();
    }

    // Only in the surface's own context, `current` being the one made current: once that
    // context is gone (printing, a new context), its names may belong to other objects of the
    // current one.
    void _deleteTextures(HGLRC current)
    {
        if (!textures.empty() && current != nullptr && current == context)
            glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
        textures.clear();
    }

    double width, height, left, top;
    HGLRC context;
    std::vector<GLuint> textures;
    int tileSize = 258, tilesX = 1, tilesY = 1;
    bool pendingUpload = false;
    bool captured = false;
    int capturedWidth = 0, capturedHeight = 0;
    std::vector<uint8_t> pixels;
    // The textures hold a picture: they have been bound and filled at least once.
    bool uploaded = false;
};


KelSurfaces::KelSurfaces(KelSurfaceHost& host) : m_host(host) {}

// The GL objects went with destroyAll, which the renderer's clean-up calls while its context lives.
KelSurfaces::~KelSurfaces() = default;

bool KelSurfaces::fits(float left, float top, float right, float bottom)
{
    const double w = double(right) - left, h = double(bottom) - top;
    const auto inRange = [](float v) { return std::isfinite(v) && std::fabs(v) < 1e9f; };
    return inRange(left) && inRange(top) && inRange(right) && inRange(bottom) && w >= 0 && h >= 0 &&
           w <= kMaxSurfaceSide && h <= kMaxSurfaceSide;
}

bool KelSurfaces::probe() { return _initializeSurfaceContext(); }

bool KelSurfaces::_initializeSurfaceContext()
{
    KEL_LOG(kellog::kTrace, m_host.surfaceLogId(), "<--->\n");
    m_host.enterSurfaceTarget();
    m_pbufferWidth = m_pbufferHeight = 256;
    if (!loadPbufferEntryPoints())
        return false;
    const HDC dc = m_host.surfaceTargetDC();
    const char* extensions = s_wgl.getExtensionsString(dc);
    if (extensions == nullptr || !listsExtension(extensions, "WGL_ARB_pbuffer") ||
        !listsExtension(extensions, "WGL_ARB_pixel_format"))
        return false;
    const int attributes[] = {WGL_SUPPORT_OPENGL_ARB, 1, WGL_DRAW_TO_PBUFFER_ARB, 1, WGL_RED_BITS_ARB, 8,
                              WGL_GREEN_BITS_ARB, 8, WGL_BLUE_BITS_ARB, 8, WGL_ALPHA_BITS_ARB, 8,
                              WGL_DOUBLE_BUFFER_ARB, 0, 0};
    UINT count = 0;
    int format = 0;
    if (!s_wgl.choosePixelFormat(dc, attributes, nullptr, 1, &format, &count) || count == 0)
        return false;
    m_pbufferPixelFormat = format;
    return _createSurfaceContext(256, 256);
}

bool KelSurfaces::_createSurfaceContext(int width, int height)
{
    KEL_LOG(kellog::kTrace, m_host.surfaceLogId(), "<---> w=%d,h=%d\n", width, height);
    destroyContext();
    m_pbufferWidth = width;
    m_pbufferHeight = height;
    if (!s_wgl.complete || m_pbufferPixelFormat == 0)
        return false;
    const HDC dc = m_host.surfaceTargetDC();
    const HGLRC context = m_host.surfaceTargetContext();
    const int attributes[] = {WGL_PBUFFER_LARGEST_ARB, 1, 0};
    m_pbuffer = s_wgl.createPbuffer(dc, m_pbufferPixelFormat, width, height, attributes);
    if (m_pbuffer == nullptr)
        return false;
    m_pbufferDC = s_wgl.getPbufferDC(m_pbuffer);
    m_pbufferContext = wglCreateContext(m_pbufferDC);
    // Display lists and textures of the window's context (cached polygons, fonts) draw in a
    // surface as well. Without the share a font would make glyph textures in one context and
    // bind them in the other.
    if (m_pbufferContext != nullptr && context != nullptr)
        wglShareLists(context, m_pbufferContext);
    if (m_pbufferContext == nullptr || !wglMakeCurrent(m_pbufferDC, m_pbufferContext)) {
        destroyContext();
        m_host.enterSurfaceTarget();
        return false;
    }
    // The 2D state of the window's context.
    m_host.setSurface2DState();
    glEnableClientState(GL_COLOR_ARRAY);
    glEnable(GL_SCISSOR_TEST);
    wglMakeCurrent(dc, context);
    return true;
}

void KelSurfaces::destroyContext()
{
    if (m_pbufferContext != nullptr) {
        // Its context may still be current, as when a surface is open.
        if (wglGetCurrentContext() == m_pbufferContext)
            wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(m_pbufferContext);
        kelgl::forgetContext(); // a later context may get its handle
    }
    if (m_pbuffer != nullptr) {
        s_wgl.releasePbufferDC(m_pbuffer, m_pbufferDC);
        s_wgl.destroyPbuffer(m_pbuffer);
    }
    m_pbuffer = nullptr;
    m_pbufferDC = nullptr;
    m_pbufferContext = nullptr;
}

int KelSurfaces::create()
{
    const int id = m_nextId++;
    m_surfaces.emplace(id, nullptr);
    return id;
}

int KelSurfaces::begin(int id, float left, float top, float right, float bottom, bool offscreen)
{
    const auto found = m_surfaces.find(id);
    if (found == m_surfaces.end())
        return 3;

    // Surfaces do not nest: one still open is left without its picture.
    leave();
    const HGLRC window = m_host.enterSurfaceTarget();
    m_host.surfaceViewport(&m_savedViewport[0], &m_savedViewport[1], &m_savedViewport[2], &m_savedViewport[3]);

    const double w = double(right) - left, h = double(bottom) - top;
    const RECT rect = {static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
                       static_cast<LONG>(bottom)};
    const int rectWidth = rect.right - rect.left, rectHeight = rect.bottom - rect.top;
    // The pbuffer is remade at exactly the new size whenever either side grows, and after the
    // window's context it shares with was replaced. Either way the window's context is current
    // again afterwards.
    if (rectWidth > m_pbufferWidth || rectHeight > m_pbufferHeight)
        _createSurfaceContext(std::max(rectWidth, 1), std::max(rectHeight, 1));
    else if (offscreen && m_pbufferContext == nullptr)
        _createSurfaceContext(m_pbufferWidth, m_pbufferHeight);

    // Textures and their names are made while the window's context is current.
    std::unique_ptr<Surface>& surface = found->second;
    if (surface == nullptr || surface->width != w || surface->height != h || surface->context != window) {
        if (surface != nullptr)
            surface->_deleteTextures(window);
        surface = std::make_unique<Surface>(w, h, left, top, window);
    }

    m_openInWindowContext = m_pbufferContext == nullptr || m_pbufferDC == nullptr;
    if (m_openInWindowContext)
        m_host.pushSurfaceTarget(rect, nullptr, nullptr);
    else
        m_host.pushSurfaceTarget(rect, m_pbufferDC, m_pbufferContext);
    m_openId = id;
    m_openRect = rect;
    m_host.enterSurfaceTarget();

    // Without pbuffers the window's own context draws the surface: what is changed here for
    // the surface is put back when it ends. The host may have set the clear colour itself.
    if (m_openInWindowContext)
        glGetFloatv(GL_COLOR_CLEAR_VALUE, m_savedClearColor);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    useSurfaceBlending();
    m_host.viewSurface(rectWidth, rectHeight, rect.left, rect.top);
    return 0;
}

int KelSurfaces::end(int id)
{
    const auto found = m_surfaces.find(id);
    m_host.enterSurfaceTarget();
    if (m_pbuffer != nullptr) {
        int lost = 0;
        s_wgl.queryPbuffer(m_pbuffer, WGL_PBUFFER_LOST_ARB, &lost);
    }
    if (found == m_surfaces.end())
        return 3;
    // Only the surface being drawn has a picture to take.
    if (found->second == nullptr || id != m_openId)
        return 1;
    found->second->capture(m_openRect.right - m_openRect.left, m_openRect.bottom - m_openRect.top);
    leave();
    return 0;
}

void KelSurfaces::leave()
{
    if (m_openId == -1)
        return;
    m_openId = -1;
    m_host.popSurfaceTarget();
    m_host.enterSurfaceTarget();
    if (m_openInWindowContext) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(m_savedClearColor[0], m_savedClearColor[1], m_savedClearColor[2], m_savedClearColor[3]);
    }
    const int* v = m_savedViewport;
    m_host.restoreSurfaceViewport(v[0], v[1], v[2], v[3]);
}

int KelSurfaces::draw(int id, float left, float top, float right, float bottom)
{
    const auto found = m_surfaces.find(id);
    const HGLRC current = m_host.enterSurfaceTarget();
    if (found == m_surfaces.end())
        return 3;
    Surface* surface = found->second.get();
    // A picture not yet taken, or textures of another context than the current one (as while
    // drawing into another surface), would draw a blank quad in the pen's colour.
    if (surface == nullptr || !surface->captured || surface->textures.empty() || current == nullptr ||
        current != surface->context)
        return 1;
    surface->draw(left, top, double(right) - left, double(bottom) - top);
    return 0; // drawn in its own context, the textures now hold the picture
}

bool KelSurfaces::isValid(int id)
{
    if (id == -1)
        return false;
    const auto found = m_surfaces.find(id);
    if (found == m_surfaces.end() || found->second == nullptr || found->second->textures.empty())
        return false;
    // Asked outside the renderer's operations: whichever context is current decides.
    const Surface& surface = *found->second;
    return surface.uploaded && surface.context != nullptr && wglGetCurrentContext() == surface.context;
}

int KelSurfaces::remove(int id)
{
    // Drawing goes back to the window, whose context holds the textures.
    leave();
    const HGLRC current = m_host.enterSurfaceTarget();
    const auto found = m_surfaces.find(id);
    if (found == m_surfaces.end())
        return 3;
    if (found->second != nullptr)
        found->second->_deleteTextures(current);
    m_surfaces.erase(found);
    return 0;
}

// The next context may get the handle the old one had, so a surface must not recognise its
// context by the handle alone once the context was deleted.
void KelSurfaces::loseContext()
{
    for (auto& entry : m_surfaces) {
        if (entry.second == nullptr)
            continue;
        entry.second->textures.clear();
        entry.second->context = nullptr;
    }
}

void KelSurfaces::destroyAll()
{
    leave();
    const HGLRC current = m_host.enterSurfaceTarget();
    for (auto& entry : m_surfaces)
        if (entry.second != nullptr)
            entry.second->_deleteTextures(current);
    m_surfaces.clear();
    destroyContext();
}
