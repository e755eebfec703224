// Retained 3D objects: display lists compiled from the 3D primitives once and replayed by ID.
//
// Every draw slot replays any kind of object, and every delete slot deletes any kind. A deleted
// object is gone: its ID is no longer registered, drawing it draws nothing, and deleting it again
// releases nothing (so never a display-list name given to another object since). A replayed
// object leaves the current colour, line width and stipple as it found them.
//
// Surfaces: kelrenderogl3d_surfaces.cpp. Text objects: kelrenderogl3d_text.cpp.
#define KEL_LOG_SOURCE "kelrenderogl3d"

#include "CRenderer3D.h"
#include "KelBoxArrays.h"
#include "KelGlLineFlags.h"
#include "KelLog.h"
#include "KelMaterial3D.h"

#include <GL/gl.h>

#include <climits>

namespace {

// What a replayed list changes of the current state, given back at its end.
const GLbitfield kListState = GL_CURRENT_BIT | GL_LINE_BIT | GL_ENABLE_BIT;

// The boxes gathered before an array draw: enough for long runs, little memory beside the list.
const int kBoxArrayVertices = 1 << 16;

} // namespace

int CRenderer3D::_beginObject(int kind, int* outId)
{
    m_host.enterScene();
    const int id = m_resources.create(kind);
    *outId = id;
    const CGenericResource* object = m_resources.find(id);
    if (object == nullptr || object->m_displayList == -1)
        return -1;
    glNewList(static_cast<GLuint>(object->m_displayList), GL_COMPILE);
    glPushAttrib(kListState);
    return id;
}

void CRenderer3D::_endObject()
{
    glPopAttrib();
    glEndList();
    // The line flags a pen or a line switched while the list compiled went into the list only;
    // what the context has is read again when next asked.
    kelgl::forgetTrackedFlags();
}

int CRenderer3D::createQuadObject(int* outId, const Point3F* points, const DWORD* fillColors,
                                  const DWORD* edgeColors, int count, bool filled)
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<---> %d points\n", count);
    if (outId == nullptr)
        return 1;
    if (_beginObject(CResourceRegistry::kQuad, outId) == -1)
        return 0;
    drawQuads3D(points, filled ? fillColors : nullptr, edgeColors, count);
    _endObject();
    return 0;
}

int CRenderer3D::createPolylineObject(int* outId, int lineCount, int lineMode, const int* pointCounts,
                                      const Point3F* const* pointLists, const DWORD* const* colorLists, DWORD pen,
                                      int width, int lineType)
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<---> %d lines\n", lineCount);
    if (outId == nullptr)
        return 1;
    if (_beginObject(CResourceRegistry::kPolyline, outId) == -1)
        return 0;
    m_host.setScenePen(static_cast<BYTE>(pen & 0xFF), static_cast<BYTE>((pen >> 8) & 0xFF),
                       static_cast<BYTE>((pen >> 16) & 0xFF), static_cast<BYTE>(pen >> 24), static_cast<BYTE>(width),
                       lineType, true);
    if (pointCounts != nullptr && pointLists != nullptr) {
        for (int i = 0; i < lineCount; ++i) {
            if (colorLists == nullptr)
                drawLines3D(pointLists[i], pointCounts[i], lineMode);
            else
                drawSimpleLines3D(pointCounts[i], pointLists[i], colorLists[i], lineMode);
        }
    }
    _endObject();
    return 0;
}

int CRenderer3D::createBoxGridObject(int* outId, const Point3F* positions, Point3F anchor, const Point3F* sizes,
                                     const DWORD* firstColors, const DWORD* secondColors, const DWORD* edgeColors,
                                     const bool* enabled, int rows, int columns, bool drawEdges, bool drawFaces,
                                     bool useSecondColors, Point3F edgeMargin, int lineWidth, int lineType)
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<---> %d x %d\n", rows, columns);
    if (outId == nullptr)
        return 1;
    if (_beginObject(CResourceRegistry::kBoxGrid, outId) == -1)
        return 0;
    // Without the arrays every cell needs there are no boxes; second colours fall back to the first.
    const DWORD* seconds = useSecondColors && secondColors != nullptr ? secondColors : firstColors;
    const bool complete = positions != nullptr && sizes != nullptr && firstColors != nullptr &&
                          edgeColors != nullptr && enabled != nullptr;
    auto eachBox = [&](const auto& box) {
        for (long long row = 0; row < rows; ++row)
            for (long long column = 0; column < columns; ++column) {
                const size_t i = static_cast<size_t>(row * columns + column);
                if (enabled[i])
                    box(positions[i], sizes[i], firstColors[i], seconds[i], edgeColors[i]);
            }
    };
    m_host.setScenePen(0, 0, 0, 0, static_cast<BYTE>(lineWidth), lineType, true);
    if (complete)
        eachBox([&](Point3F p, Point3F size, DWORD first, DWORD second, DWORD edge) {
            drawBox3D(p.x, p.y, p.z, anchor.x, anchor.y, anchor.z, size.x, size.y, size.z, first, second, edge,
                      drawEdges, drawFaces, edgeMargin.x, edgeMargin.y, edgeMargin.z);
        });
    _endObject();
    // Lit, the driver's lighting of each box depends on the material state the box's own calls
    // give and take back, so only without lighting can the boxes be drawn in one state run: there
    // the same vertices in the same order, each box's faces before its edges, give the same
    // pixels. That list is replayed when lighting is off.
    CGenericResource* object = m_resources.find(*outId);
    if (!complete || !m_host.sceneFastPaths() || object == nullptr)
        return 0;
    const GLuint list = glGenLists(1);
    if (list == 0 || list > static_cast<GLuint>(INT_MAX))
        return 0;
    object->m_unlitList = static_cast<int>(list);
    glNewList(list, GL_COMPILE);
    glPushAttrib(kListState);
    m_host.setScenePen(0, 0, 0, 0, static_cast<BYTE>(lineWidth), lineType, true);
    glPushAttrib(GL_CURRENT_BIT | GL_LIGHTING_BIT);
    kelgl::setStandardMaterial();
    kel3d::BoxArrays boxes;
    eachBox([&](Point3F p, Point3F size, DWORD first, DWORD second, DWORD edge) {
        boxes.add(p.x, p.y, p.z, anchor.x, anchor.y, anchor.z, size.x, size.y, size.z, first, second, edge, drawEdges,
                  drawFaces, edgeMargin.x, edgeMargin.y, edgeMargin.z);
        if (boxes.vertices() >= kBoxArrayVertices)
            boxes.draw();
    });
    boxes.draw();
    glDisable(GL_COLOR_MATERIAL);
    glPopAttrib();
    glPopAttrib();
    glEndList();
    kelgl::forgetTrackedFlags();
    return 0;
}

int CRenderer3D::_drawObject(int id)
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<---> %d\n", id);
    const CGenericResource* object = m_resources.find(id);
    if (object != nullptr && object->m_displayList != -1) {
        m_host.enterScene();
        const bool unlit = object->m_unlitList != -1 && !kelgl::anyEnabled({GL_LIGHTING}) && m_host.sceneFastPaths();
        glCallList(static_cast<GLuint>(unlit ? object->m_unlitList : object->m_displayList));
    }
    return 0;
}

int CRenderer3D::_deleteObject(int id)
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<---> %d\n", id);
    m_host.enterScene();
    m_resources.remove(id);
    return 0;
}

int CRenderer3D::drawSurfaceObject(int id) { return _drawObject(id); }
int CRenderer3D::drawPolylineObject(int id) { return _drawObject(id); }
int CRenderer3D::drawQuadObject(int id) { return _drawObject(id); }
int CRenderer3D::drawBoxGridObject(int id) { return _drawObject(id); }

int CRenderer3D::deleteSurfaceObject(int id) { return _deleteObject(id); }
int CRenderer3D::deletePolylineObject(int id) { return _deleteObject(id); }
int CRenderer3D::deleteQuadObject(int id) { return _deleteObject(id); }
int CRenderer3D::deleteTextObject(int id) { return _deleteObject(id); }
int CRenderer3D::deleteBoxGridObject(int id) { return _deleteObject(id); }

int CRenderer3D::objectExists(int id, bool* out)
{
    if (out == nullptr)
        return 1;
    *out = m_resources.find(id) != nullptr;
    return 0;
}

int CRenderer3D::deleteAllObjects()
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<--->\n");
    m_host.enterScene();
    m_resources.removeAll();
    m_snapshots.clear();
    return 0;
}

void CRenderer3D::_releaseRetained()
{
    m_resources.removeAll();
    m_snapshots.clear();
}
