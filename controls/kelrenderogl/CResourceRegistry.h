// Retained 3D objects: each is one display list of the renderer's context, registered under an
// ID from a counter that runs 0, 1, ... through the largest int and the negative numbers to -2,
// then starts again at 0, never giving out -1. An object whose ID comes round again while it is
// still registered is released first.
#pragma once

#include <memory>
#include <unordered_map>

class CGenericResource {
public:
    explicit CGenericResource(int kind) : m_kind(kind) {}
    virtual ~CGenericResource() = default;
    CGenericResource(const CGenericResource&) = delete;
    CGenericResource& operator=(const CGenericResource&) = delete;

    // Deletes the display lists in the current context, once: afterwards the object has none.
    virtual void releaseDisplayList();

    double m_centre[3] = {0.0, 0.0, 0.0};
    int m_kind;
    int m_displayList = -1;
    // A second list of the same picture in fewer draws, for replays without lighting; -1 for none.
    int m_unlitList = -1;
};

class CSurfaceResource : public CGenericResource {
public:
    CSurfaceResource() : CGenericResource(0) {}
};
class CPolylineResource : public CGenericResource {
public:
    CPolylineResource() : CGenericResource(1) {}
};
class CQuadResource : public CGenericResource {
public:
    CQuadResource() : CGenericResource(2) {}
};
class CTextResource : public CGenericResource {
public:
    CTextResource() : CGenericResource(3) {}
};
class CRect3DResource : public CGenericResource {
public:
    CRect3DResource() : CGenericResource(5) {}
};

class CResourceRegistry {
public:
    enum Kind { kSurface = 0, kPolyline = 1, kQuad = 2, kText = 3, kBoxGrid = 5 };


    // The next ID, with an object of `kind` and a display-list name registered under it (a
    // kind number of no object uses the ID up and registers nothing). Needs the context current.
    int create(int kind);
    CGenericResource* find(int id) const;
    // Releases the object's display list and forgets the ID; false when it is not registered.
    bool remove(int id);
    // Releases every object's display list and forgets them; the ID sequence goes on.
    void removeAll();
    // Forgets every object without a GL call, for a context that is gone.
    void forgetAll() { m_objects.clear(); }
    size_t size() const { return m_objects.size(); }
    // Where the sequence goes on: 0 for -1, which is never given out.
    void setNextId(int id) { m_nextId = id == -1 ? 0 : id; }

private:
    int m_nextId = 0;
    std::unordered_map<int, std::unique_ptr<CGenericResource>> m_objects;
};
