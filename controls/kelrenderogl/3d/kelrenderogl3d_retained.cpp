// Retained 3D objects: display lists compiled from the 3D primitives once and replayed by ID.
//
// Every draw slot replays any kind of object, and every delete slot deletes any kind. A deleted
// object is gone: its ID is no longer registered, drawing it draws nothing, and deleting it again
// releases nothing (so never a display-list name given to another object since). A replayed
// object leaves the current colour, line width and stipple as it found them.
//
// Surfaces: kelrenderogl3d_surfaces.cpp. Text objects: kelrenderogl3d_text.cpp.
#define KEL_LOG_SOURCE "kelrenderogl3d"

#include "CRendererOgl.h"
#include "KelLog.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

// What a replayed list changes of the current state, given back at its end.
const GLbitfield kListState = GL_CURRENT_BIT | GL_LINE_BIT | GL_ENABLE_BIT;

// The renderer's pen as it was: a pen set while an object compiles goes into the list only.
class PenKeeper {
public:
    PenKeeper(float (&color)[4], float& width) : m_color(color), m_width(width), m_savedWidth(width)
    {
        std::copy(color, color + 4, m_saved);
    }
    ~PenKeeper()
    {
        std::copy(m_saved, m_saved + 4, m_color);
        m_width = m_savedWidth;
    }
    PenKeeper(const PenKeeper&) = delete;
    PenKeeper& operator=(const PenKeeper&) = delete;

private:
    float (&m_color)[4];
    float& m_width;
    float m_saved[4];
    float m_savedWidth;
};

} // namespace

int CRenderer3D::_beginObject(int kind, int* outId)
{
    owner()._enterAfterBarrier();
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
}

int CRenderer3D::createQuadObject(int* outId, const Point3F* points, const DWORD* fillColors,
                                  const DWORD* edgeColors, int count, bool filled)
{
    CRendererOgl& r = owner();
    KEL_LOG(kellog::kTrace, r.m_rendererId, "<---> %d points\n", count);
    if (outId == nullptr)
        return 1;
    if (_beginObject(CResourceRegistry::kQuad, outId) == -1)
        return 0;
    r.drawQuads3D(points, filled ? fillColors : nullptr, edgeColors, count);
    _endObject();
    return 0;
}

int CRenderer3D::createPolylineObject(int* outId, int lineCount, int lineMode, const int* pointCounts,
                                      const Point3F* const* pointLists, const DWORD* const* colorLists, DWORD pen,
                                      int width, int lineType)
{
    CRendererOgl& r = owner();
    KEL_LOG(kellog::kTrace, r.m_rendererId, "<---> %d lines\n", lineCount);
    if (outId == nullptr)
        return 1;
    if (_beginObject(CResourceRegistry::kPolyline, outId) == -1)
        return 0;
    const PenKeeper keep(r.m_penColor, r.m_penWidth);
    r.setPen(static_cast<BYTE>(pen & 0xFF), static_cast<BYTE>((pen >> 8) & 0xFF), static_cast<BYTE>((pen >> 16) & 0xFF),
             static_cast<BYTE>(pen >> 24), static_cast<BYTE>(width), lineType);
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
    CRendererOgl& r = owner();
    KEL_LOG(kellog::kTrace, r.m_rendererId, "<---> %d x %d\n", rows, columns);
    if (outId == nullptr)
        return 1;
    if (_beginObject(CResourceRegistry::kBoxGrid, outId) == -1)
        return 0;
    const PenKeeper keep(r.m_penColor, r.m_penWidth);
    r.setPen(0, 0, 0, 0, static_cast<BYTE>(lineWidth), lineType);
    // Without the arrays every cell needs there are no boxes; second colours fall back to the first.
    const DWORD* seconds = useSecondColors && secondColors != nullptr ? secondColors : firstColors;
    if (positions != nullptr && sizes != nullptr && firstColors != nullptr && edgeColors != nullptr &&
        enabled != nullptr) {
        for (long long row = 0; row < rows; ++row)
            for (long long column = 0; column < columns; ++column) {
                const size_t i = static_cast<size_t>(row * columns + column);
                if (!enabled[i])
                    continue;
                r.drawBox3D(positions[i].x, positions[i].y, positions[i].z, anchor.x, anchor.y, anchor.z, sizes[i].x,
                            sizes[i].y, sizes[i].z, firstColors[i], seconds[i], edgeColors[i], drawEdges, drawFaces,
                            edgeMargin.x, edgeMargin.y, edgeMargin.z);
            }
    }
    _endObject();
    return 0;
}

int CRenderer3D::_drawObject(int id)
{
    CRendererOgl& r = owner();
    KEL_LOG(kellog::kTrace, r.m_rendererId, "<---> %d\n", id);
    const CGenericResource* object = m_resources.find(id);
    if (object != nullptr && object->m_displayList != -1) {
        r._enterAfterBarrier();
        glCallList(static_cast<GLuint>(object->m_displayList));
    }
    return 0;
}

int CRenderer3D::_deleteObject(int id)
{
    CRendererOgl& r = owner();
    KEL_LOG(kellog::kTrace, r.m_rendererId, "<---> %d\n", id);
    r._enterAfterBarrier();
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
    CRendererOgl& r = owner();
    KEL_LOG(kellog::kTrace, r.m_rendererId, "<--->\n");
    r._enterAfterBarrier();
    m_resources.removeAll();
    r._freeSnapshots();
    return 0;
}

void CRenderer3D::_releaseRetained()
{
    m_resources.removeAll();
    owner()._freeSnapshots();
}
