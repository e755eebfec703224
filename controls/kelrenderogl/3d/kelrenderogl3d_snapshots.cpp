// Frame-buffer snapshots: a rectangle of the window copied into 256 x 256 textures (the last
// column and row only partly used) and drawn back in 2D where it was taken.
//
// A snapshot draws only while its own textures live in the current context: a drawSnapshot
// that finds them gone answers 1 and draws nothing. A rectangle no frame buffer could hold (a
// side or corner beyond the largest viewport GL allows, or not a number) is refused like a
// negative one, so that no request can ask for more textures than a window has pixels to fill.
// drawSnapshot draws in the 2D projection: in 3D mode it ends 3D mode (drawing the queued
// text), draws, and enters 3D mode again with the model-view matrix it found; outside 3D mode
// it stays outside.
#define KEL_LOG_SOURCE "kelrenderogl3d"

#include "CRendererOgl.h"
#include "KelLog.h"

#include <GL/gl.h>

#include <cmath>

namespace {

constexpr int kTile = 256;

// The largest side and corner offset a snapshot rectangle may have: the largest viewport.
double largestRectangle()
{
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    return static_cast<double>(dims[0] < dims[1] ? dims[1] : dims[0]);
}

} // namespace

void CRendererOgl::_freeSnapshotTiles(CSnapshotTiles& tiles)
{
    if (!tiles.textures.empty() && glIsTexture(tiles.textures[0]))
        glDeleteTextures(static_cast<GLsizei>(tiles.textures.size()), tiles.textures.data());
    tiles.textures.clear();
    if (tiles.displayList != -1)
        glDeleteLists(static_cast<GLuint>(tiles.displayList), 1);
    tiles.displayList = -1;
}

void CRendererOgl::_freeSnapshots()
{
    for (auto& entry : m_snapshots)
        if (entry.second != nullptr)
            _freeSnapshotTiles(*entry.second);
    m_snapshots.clear();
}

int CRenderer3D::createSnapshot(int* outId)
{
    CRendererOgl& r = owner();
    KEL_LOG(kellog::kTrace, r.m_rendererId, "<--->\n");
    if (outId == nullptr)
        return 1;
    const int id = r.m_nextSnapshotId;
    // The counter runs on through the negative numbers, never giving out -1.
    unsigned next = static_cast<unsigned>(id) + 1u;
    if (static_cast<int>(next) == -1)
        next = 0;
    r.m_nextSnapshotId = static_cast<int>(next);
    auto found = r.m_snapshots.find(id);
    if (found != r.m_snapshots.end() && found->second != nullptr) {
        r._enterAfterBarrier();
        CRendererOgl::_freeSnapshotTiles(*found->second);
    }
    r.m_snapshots[id] = nullptr;
    *outId = id;
    return 0;
}

int CRenderer3D::setSnapshotRect(int id, float left, float top, float right, float bottom)
{
    CRendererOgl& r = owner();
    KEL_LOG(kellog::kTrace, r.m_rendererId, "<---> %d\n", id);
    const double width = static_cast<double>(right) - left, height = static_cast<double>(bottom) - top;
    if (!(width >= 0.0) || !(height >= 0.0))
        return 3;
    auto found = r.m_snapshots.find(id);
    if (found == r.m_snapshots.end())
        return 3;
    std::unique_ptr<CRendererOgl::CSnapshotTiles>& slot = found->second;
    if (slot != nullptr && slot->width == width && slot->height == height)
        return 0;
    r._enterAfterBarrier();
    const double limit = largestRectangle();
    if (width > limit || height > limit || !(std::fabs(left) <= limit) || !(std::fabs(top) <= limit))
        return 3;
    if (slot != nullptr)
        CRendererOgl::_freeSnapshotTiles(*slot);

    auto tiles = std::make_unique<CRendererOgl::CSnapshotTiles>();
    tiles->width = width;
    tiles->height = height;
    tiles->left = left;
    tiles->top = top;
    tiles->viewportHeight = r.m_viewportHeight;
    if (width < kTile && height < kTile) {
        tiles->columns = tiles->rows = 1;
    } else {
        tiles->columns = static_cast<int>(width) / kTile + 1;
        tiles->rows = static_cast<int>(height) / kTile + 1;
    }
    tiles->textures.assign(static_cast<size_t>(tiles->columns) * tiles->rows, 0u);
    glGenTextures(static_cast<GLsizei>(tiles->textures.size()), tiles->textures.data());
    const std::vector<GLubyte> zero(static_cast<size_t>(kTile) * kTile * 4, 0);
    for (GLuint name : tiles->textures) {
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, 4, kTile, kTile, 0, GL_RGBA, GL_UNSIGNED_BYTE, zero.data());
    }
    slot = std::move(tiles);
    return 0;
}

int CRenderer3D::captureSnapshot(int id)
{
    CRendererOgl& r = owner();
    KEL_LOG(kellog::kTrace, r.m_rendererId, "<---> %d\n", id);
    auto found = r.m_snapshots.find(id);
    if (found == r.m_snapshots.end())
        return 3;
    CRendererOgl::CSnapshotTiles* tiles = found->second.get();
    if (tiles == nullptr)
        return 1;
    r._enterAfterBarrier();
    tiles->dirty = true;
    const int left = static_cast<int>(tiles->left), top = static_cast<int>(tiles->top);
    for (int i = 0; i < tiles->columns; ++i)
        for (int j = 0; j < tiles->rows; ++j) {
            glBindTexture(GL_TEXTURE_2D, tiles->textures[static_cast<size_t>(i) * tiles->rows + j]);
            const int y = static_cast<int>(tiles->viewportHeight - (top + kTile * (j + 1)));
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, left + kTile * i, y, kTile, kTile);
        }
    return 0;
}

namespace {

void drawTiles(const CRendererOgl::CSnapshotTiles& tiles)
{
    // The tiles show the captured pixels whatever the current colour is; the colour stays.
    glPushAttrib(GL_CURRENT_BIT);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    for (int i = 0; i < tiles.columns; ++i)
        for (int j = 0; j < tiles.rows; ++j) {
            glBindTexture(GL_TEXTURE_2D, tiles.textures[static_cast<size_t>(i) * tiles.rows + j]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
            const double x0 = tiles.left + kTile * i, y0 = tiles.top + kTile * j;
            double x1 = x0 + kTile, s1 = 1.0, y1 = y0 + kTile, t1 = 0.0;
            if (kTile * (i + 1) > tiles.width) {
                x1 = tiles.left + tiles.width;
                s1 = (tiles.width - kTile * i) / kTile;
            }
            if (kTile * (j + 1) > tiles.height) {
                y1 = tiles.top + tiles.height;
                t1 = 1.0 - (tiles.height - kTile * j) / kTile;
            }
            glBegin(GL_TRIANGLE_FAN);
            glTexCoord2d(0.0, 1.0);
            glVertex2d(x0, y0);
            glTexCoord2d(0.0, t1);
            glVertex2d(x0, y1);
            glTexCoord2d(s1, t1);
            glVertex2d(x1, y1);
            glTexCoord2d(s1, 1.0);
            glVertex2d(x1, y0);
            glEnd();
        }
    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glPopAttrib();
}

} // namespace

int CRenderer3D::drawSnapshot(int id, int, int, int, int)
{
    CRendererOgl& r = owner();
    KEL_LOG(kellog::kTrace, r.m_rendererId, "<---> %d\n", id);
    auto found = r.m_snapshots.find(id);
    if (found == r.m_snapshots.end())
        return 3;
    CRendererOgl::CSnapshotTiles* tiles = found->second.get();
    if (tiles == nullptr)
        return 1;
    r._enterAfterBarrier();
    if (!glIsTexture(tiles->textures[0]))
        return 1;

    const bool in3D = m_in3D;
    double modelView[16];
    if (in3D) {
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
        end3D();
    }
    if (tiles->dirty || tiles->displayList == -1) {
        if (tiles->displayList != -1)
            glDeleteLists(static_cast<GLuint>(tiles->displayList), 1);
        tiles->displayList = static_cast<int>(glGenLists(1));
        if (tiles->displayList != 0) {
            glNewList(static_cast<GLuint>(tiles->displayList), GL_COMPILE_AND_EXECUTE);
            drawTiles(*tiles);
            glEndList();
            tiles->dirty = false;
        } else {
            tiles->displayList = -1;
            drawTiles(*tiles);
        }
    } else {
        glCallList(static_cast<GLuint>(tiles->displayList));
    }
    if (in3D) {
        begin3D();
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(modelView);
    }
    return 0;
}

bool CRenderer3D::snapshotExists(int id)
{
    CRendererOgl& r = owner();
    return id != -1 && r.m_snapshots.count(id) != 0;
}

int CRenderer3D::deleteSnapshot(int id)
{
    CRendererOgl& r = owner();
    KEL_LOG(kellog::kTrace, r.m_rendererId, "<---> %d\n", id);
    r._enterAfterBarrier();
    auto found = r.m_snapshots.find(id);
    if (found == r.m_snapshots.end())
        return 3;
    if (found->second != nullptr)
        CRendererOgl::_freeSnapshotTiles(*found->second);
    r.m_snapshots.erase(found);
    return 0;
}
