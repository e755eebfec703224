/*
 * Hands out integer IDs for retained display lists and keeps the objects behind them in a map.
 * Destroying an object frees no GL list by itself, so remove and removeAll release the lists
 * before they erase, which needs the owning context current.
 */
#include "CResourceRegistry.h"

#include <GL/gl.h>

#include <climits>

void CGenericResource::releaseDisplayList()
{
    if (m_displayList != -1)
        glDeleteLists(static_cast<GLuint>(m_displayList), 1);
    m_displayList = -1;
    if (m_unlitList != -1)
        glDeleteLists(static_cast<GLuint>(m_unlitList), 1);
    m_unlitList = -1;
}

int CResourceRegistry::create(int kind)
{
    const int id = m_nextId;
    // Wraps from the largest int to the smallest without overflowing, and steps over -1.
    m_nextId = id == INT_MAX ? INT_MIN : id + 1;
    // After -2 the increment gives -1, which is replaced by 0 here.
    if (m_nextId == -1)
        m_nextId = 0;
    // Runs before the kind is looked at, so even an unknown kind releases an old object under this
    // ID.
    remove(id);

    std::unique_ptr<CGenericResource> object;
    switch (kind) {
    case kSurface: object = std::make_unique<CSurfaceResource>(); break;
    case kPolyline: object = std::make_unique<CPolylineResource>(); break;
    case kQuad: object = std::make_unique<CQuadResource>(); break;
    case kText: object = std::make_unique<CTextResource>(); break;
    case kBoxGrid: object = std::make_unique<CRect3DResource>(); break;
    default: return id;
    }
    const GLuint list = glGenLists(1);
    // glGenLists returns 0 on failure; the object is then registered with -1, so find still
    // returns it and releaseDisplayList skips the delete.
    object->m_displayList = list != 0 && list <= static_cast<GLuint>(INT_MAX) ? static_cast<int>(list) : -1;
    m_objects[id] = std::move(object);
    return id;
}

CGenericResource* CResourceRegistry::find(int id) const
{
    const auto it = m_objects.find(id);
    return it != m_objects.end() ? it->second.get() : nullptr;
}

bool CResourceRegistry::remove(int id)
{
    const auto it = m_objects.find(id);
    if (it == m_objects.end())
        return false;
    it->second->releaseDisplayList();
    m_objects.erase(it);
    return true;
}

void CResourceRegistry::removeAll()
{
    for (auto& entry : m_objects)
        entry.second->releaseDisplayList();
    m_objects.clear();
}
