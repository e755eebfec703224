// The renderer's 3D face. It lives inside the renderer and owns the scene: 3D mode, the retained
// objects, the snapshots and the text queue. What it needs of the renderer (context, colours,
// viewport, font) it asks of the renderer's KelSceneHost. Its operations live in the
// kelrenderogl3d*.cpp files.
//
// 3D mode is GL state between begin3D and end3D. The face keeps what it needs to give the 2D
// state back exactly at end3D: the 2D projection in force at begin3D, the model-view entries it
// pushed for the host (so that an unbalanced scene cannot grow the stack from frame to frame),
// and whether lighting was on (lighting is suspended outside 3D mode, so that 2D drawing is
// never lit).
#pragma once

#include "CResourceRegistry.h"
#include "IRenderer3D.h"
#include "KelSceneHost.h"
#include "KelSnapshotTable.h"

#include <vector>

class CTextureFont;

// A text object waiting for end3D: the model-view matrix it was asked to draw with, and its
// distance from the eye, by which the queue is drawn nearest first.
struct KelQueuedText {
    double matrix[16];
    int id;
    double key;
};

class CRenderer3D : public IRenderer3D2 {
public:
    // The host is the renderer the face lives in; it is only stored here, not yet asked.
    explicit CRenderer3D(KelSceneHost& host) : m_host(host) {}
    CRenderer3D(const CRenderer3D&) = delete;
    CRenderer3D& operator=(const CRenderer3D&) = delete;

    int STDMETHODCALLTYPE end3D() override;
    int STDMETHODCALLTYPE begin3D() override;
    int STDMETHODCALLTYPE popMatrix() override;
    int STDMETHODCALLTYPE pushTransform(const Transform3D* t) override;
    int STDMETHODCALLTYPE getModelViewMatrix(double out[16]) override;
    int STDMETHODCALLTYPE computeTransform(Transform3D* t) override;
    int STDMETHODCALLTYPE lookAt(float, float, float, float, float, float, float, float, float) override;
    int STDMETHODCALLTYPE setColor(UINT r, UINT g, UINT b, UINT a) override;
    int STDMETHODCALLTYPE setFillColor(UINT r, UINT g, UINT b, UINT a) override;
    int STDMETHODCALLTYPE setPen(UINT r, UINT g, UINT b, UINT a, UINT width, int lineType) override;
    int STDMETHODCALLTYPE createColoredSurfaceObject(int* outId, float, float, float columns, float rows,
                                                     const Point3F* points, const GridCell* markers, int markerCount,
                                                     const DWORD* colors, int mode, bool flat) override;
    int STDMETHODCALLTYPE createSurfaceObject(int* outId, float halfWidthX, float halfWidthY, float columns,
                                              float rows, const Point3F* points, const GridCell* markers,
                                              int markerCount, ISurfaceColorMap* colorMap, int mode,
                                              bool flat) override;
    int STDMETHODCALLTYPE drawSurfaceObject(int id) override;
    int STDMETHODCALLTYPE deleteSurfaceObject(int id) override;
    int STDMETHODCALLTYPE createPolylineObject(int* outId, int lineCount, int lineMode, const int* pointCounts,
                                               const Point3F* const* pointLists, const DWORD* const* colorLists,
                                               DWORD pen, int width, int lineType) override;
    int STDMETHODCALLTYPE drawPolylineObject(int id) override;
    int STDMETHODCALLTYPE deletePolylineObject(int id) override;
    int STDMETHODCALLTYPE drawLines3D(const Point3F* points, const DWORD* colors, int count, int lineMode) override;
    int STDMETHODCALLTYPE drawLines3D(const Point3F* points, int count, int lineMode) override;
    int STDMETHODCALLTYPE createQuadObject(int* outId, const Point3F* points, const DWORD* fillColors,
                                           const DWORD* edgeColors, int count, bool filled) override;
    int STDMETHODCALLTYPE drawQuadObject(int id) override;
    int STDMETHODCALLTYPE deleteQuadObject(int id) override;
    int STDMETHODCALLTYPE reserved1(int, int, int, int) override;
    int STDMETHODCALLTYPE reserved2(int, int, int) override;
    int STDMETHODCALLTYPE createTextObject(int* outId, int labelCount, const Point3F* anchors, const DWORD* colors,
                                           const WCHAR* const* texts, const Point3F* offsets,
                                           const Rotation3D* const* rotationLists, const int* rotationCounts, int,
                                           int) override;
    int STDMETHODCALLTYPE drawTextObject(int id) override;
    int STDMETHODCALLTYPE deleteTextObject(int id) override;
    int STDMETHODCALLTYPE drawText3D(Point3F anchor, Point3F offset, const Rotation3D* rotations, int rotationCount,
                                     DWORD color, const WCHAR* text, int, int) override;
    int STDMETHODCALLTYPE objectExists(int id, bool* out) override;
    int STDMETHODCALLTYPE pickPoint(unsigned x, unsigned y, Point3F* nearPoint, Point3F* depthPoint) override;
    int STDMETHODCALLTYPE measureText3D(const WCHAR* text, int length, int* width, int* height, int* offset) override;
    int STDMETHODCALLTYPE faceEye(float x, float y, float z) override;
    double STDMETHODCALLTYPE getTextScale() override;
    void STDMETHODCALLTYPE setTextScale(double scale) override;
    int STDMETHODCALLTYPE createSnapshot(int* outId) override;
    int STDMETHODCALLTYPE deleteSnapshot(int id) override;
    int STDMETHODCALLTYPE setSnapshotRect(int id, float left, float top, float right, float bottom) override;
    int STDMETHODCALLTYPE captureSnapshot(int id) override;
    int STDMETHODCALLTYPE drawSnapshot(int id, int, int, int, int) override;
    bool STDMETHODCALLTYPE snapshotExists(int id) override;
    int STDMETHODCALLTYPE projectPoints(float x1, float y1, float z1, float x2, float y2, float z2, int out1[2],
                                        int out2[2]) override;
    int STDMETHODCALLTYPE deleteAllObjects() override;
    int STDMETHODCALLTYPE createBoxGridObject(int* outId, const Point3F* positions, Point3F anchor,
                                              const Point3F* sizes, const DWORD* firstColors,
                                              const DWORD* secondColors, const DWORD* edgeColors, const bool* enabled,
                                              int rows, int columns, bool drawEdges, bool drawFaces,
                                              bool useSecondColors, Point3F edgeMargin, int lineWidth,
                                              int lineType) override;
    int STDMETHODCALLTYPE drawBoxGridObject(int id) override;
    int STDMETHODCALLTYPE deleteBoxGridObject(int id) override;
    int STDMETHODCALLTYPE setLight(const Point3F* position, const Point3F* ambient, const Point3F* diffuse,
                                   const Point3F* specular, int) override;
    int STDMETHODCALLTYPE enableLight(unsigned light) override;
    int STDMETHODCALLTYPE disableLight(unsigned light) override;
    int STDMETHODCALLTYPE enableLighting(bool enable) override;
    int STDMETHODCALLTYPE reserved3(int) override;

    // A polyline with one colour per point (mode 1) or separate segments in the current colour
    // with gaps at missing points (mode 2); what the retained polyline objects compile.
    int drawSimpleLines3D(int count, const Point3F* points, const DWORD* colors, int lineMode);
    // The renderer's own table entries 115 and 116 forward here (kelrenderogl3d_primitives.cpp):
    // quads with per-vertex fills and per-quad outlines, and a lit box with optional edges.
    int drawQuads3D(const Point3F* points, const DWORD* fillColors, const DWORD* edgeColors, int count);
    int drawBox3D(float x, float y, float z, float ax, float ay, float az, float sx, float sy, float sz, DWORD first,
                  DWORD second, DWORD edge, bool drawEdges, bool drawFaces, float mx, float my, float mz);

protected:
    // What the renderer asks of its 3D face: whether 3D mode is on (2D drawing takes no faster
    // calls there), and releasing the scene's GL objects (every retained object and snapshot)
    // with the context they belong to current, before the context goes.
    bool m_in3D = false;
    void _releaseRetained();

private:
    // Pushes the model-view matrix for the host; false (and nothing pushed) when the stack is
    // full, which the host's matching popMatrix then balances without popping.
    bool _pushModelView();
    // Pops what _pushModelView pushed and the host has not popped yet.
    void _unwindModelView();
    // A new retained object of `kind` with its ID stored through outId and its display list open
    // for compiling; -1 (nothing open) when no list could be made.
    int _beginObject(int kind, int* outId);
    void _endObject();
    int _drawObject(int id);
    int _deleteObject(int id);
    // Draws the queued text objects nearest first (equal keys in queue order) and empties the queue.
    void _drawTextQueue();

    KelSceneHost& m_host;
    double m_textScale3D = 0.055;
    float m_eyePosition[3] = {1.0f, 0.0f, 0.0f};
    double m_projection2D[16] = {};
    int m_pushedMatrices = 0;
    int m_refusedPushes = 0;
    bool m_lightingSuspended = false;
    CResourceRegistry m_resources;
    std::vector<KelQueuedText> m_textQueue;
    KelSnapshotTable m_snapshots;
};
