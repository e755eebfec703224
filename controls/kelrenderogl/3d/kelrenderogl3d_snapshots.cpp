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

#include "CRenderer3D.h"
#include "KelGlState.h"
#include "KelLog.h"

#include <GL/gl.h>

#include <cmath>

namespace {

constexpr int kTile = 256;

// The largest side and corner offset a snapshot rectangle may have: the largest viewport.
double largestRectangle()
{
    const int* dims = kelgl::contextLimits().maxViewportDims;
    return static_cast<double>(dims[0] < dims[1] ? dims[1] : dims[0]);
}

} // namespace

void CSnapshotTiles::release()
{
    if (!textures.empty() && glIsTexture(textures[0]))
        glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    textures.clear();
    if (displayList != -1)
        glDeleteLists(static_cast<GLuint>(displayList), 1);
    displayList = -1;
}

int KelSnapshotTable::takeId()
{
    const int id = m_nextSnapshotId;
    unsigned next = static_cast<unsigned>(id) + 1u;
    if (static_cast<int>(next) == -1)
        next = 0;
    m_nextSnapshotId = static_cast<int>(next);
    return id;
}

std::unique_ptr<CSnapshotTiles>* KelSnapshotTable::find(int id)
{
    auto found = m_snapshots.find(id);
    return found == m_snapshots.end() ? nullptr : &found->second;
}

void KelSnapshotTable::reset(int id)
{
    std::unique_ptr<CSnapshotTiles>& slot = m_snapshots[id];
    if (slot != nullptr)
        slot->release();
    slot = nullptr;
}

bool KelSnapshotTable::erase(int id)
{
    auto found = m_snapshots.find(id);
    if (found == m_snapshots.end())
        return false;
    if (found->second != nullptr)
        found->second->release();
    m_snapshots.erase(found);
    return true;
}

void KelSnapshotTable::clear()
{
    for (auto& entry : m_snapshots)
        if (entry.second != nullptr)
            entry.second->release();
    m_snapshots.clear();
}

int CRenderer3D::createSnapshot(int* outId)
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<--->\n");
    if (outId == nullptr)
        return 1;
    const int id = m_snapshots.takeId();
    // An ID that came round releases the tiles of its old snapshot, in their context.
    const std::unique_ptr<CSnapshotTiles>* old = m_snapshots.find(id);
    if (old != nullptr && *old != nullptr)
        m_host.enterScene();
    m_snapshots.reset(id);
    *outId = id;
    return 0;
}

int CRenderer3D::setSnapshotRect(int id, float left, float top, float right, float bottom)
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<---> %d\n", id);
    const double width = static_cast<double>(right) - left, height = static_cast<double>(bottom) - top;
    if (!(width >= 0.0) || !(height >= 0.0))
        return 3;
    std::unique_ptr<CSnapshotTiles>* found = m_snapshots.find(id);
    if (found == nullptr)
        return 3;
    std::unique_ptr<CSnapshotTiles>& slot = *found;
    if (slot != nullptr && slot->width == width && slot->height == height)
        return 0;
    m_host.enterScene();
    const double limit = largestRectangle();
    if (width > limit || height > limit || !(std::fabs(left) <= limit) || !(std::fabs(top) <= limit))
        return 3;
    if (slot != nullptr)
        slot->release();

    auto tiles = std::make_unique<CSnapshotTiles>();
    tiles->width = width;
    tiles->height = height;
    tiles->left = left;
    tiles->top = top;
    int viewportHeight = 0;
    m_host.sceneViewport(nullptr, nullptr, nullptr, &viewportHeight);
    tiles->viewportHeight = viewportHeight;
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
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<---> %d\n", id);
    std::unique_ptr<CSnapshotTiles>* found = m_snapshots.find(id);
    if (found == nullptr)
        return 3;
    CSnapshotTiles* tiles = found->get();
    if (tiles == nullptr)
        return 1;
    m_host.enterScene();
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

void drawTiles(const CSnapshotTiles& tiles)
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
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<---> %d\n", id);
    std::unique_ptr<CSnapshotTiles>* found = m_snapshots.find(id);
    if (found == nullptr)
        return 3;
    CSnapshotTiles* tiles = found->get();
    if (tiles == nullptr)
        return 1;
    m_host.enterScene();
    if (!glIsTexture(tiles->textures[0]))
        return 1;

    const bool in3D = m_in3D;
    double modelView[16];
    if (in3D) {
        kelgl::matrix(GL_MODELVIEW_MATRIX, modelView);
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
    return m_snapshots.contains(id);
}

int CRenderer3D::deleteSnapshot(int id)
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<---> %d\n", id);
    m_host.enterScene();
    return m_snapshots.erase(id) ? 0 : 3;
}
