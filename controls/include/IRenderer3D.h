// The renderer's 3D face. Its slot order is a binary contract, as IRenderer3's.
//
// Colours are packed 32-bit values: byte 0 red, 1 green, 2 blue, 3 alpha. Matrices are 16
// doubles in OpenGL's column-major order. A z of -FLT_MAX marks a missing point.
#pragma once

#include "kelwin/types.h"

// Describes the table through which a host draws in three dimensions, and the plain records that
// cross it. A host brackets its drawing with begin3D and end3D and places it with pushTransform
// and popMatrix. Geometry is either drawn directly from the caller's arrays or built into an
// object whose integer id is later drawn and deleted. Surface colours come as a ready array or are
// asked of the host through ISurfaceColorMap, the one place where calls run from renderer to host.
KEL_DEFINE_IID(IID_IRenderer3D, 0x37046CF9, 0x19FB, 0x4E58, 0x8E, 0x3C, 0xB1, 0x8E, 0x7D, 0x60, 0xA2, 0x81);
KEL_DEFINE_IID(IID_IRenderer3D2, 0x958639D2, 0x9B38, 0x4002, 0xB7, 0x8B, 0x37, 0x92, 0x09, 0x68, 0x54, 0x21);

struct Point3F {
    float x, y, z;
};

// An axis of (0, 0, 1) with an angle of 90 is a quarter turn about z. C's trigonometric functions
// need the angle in radians, so it must be converted first.
struct Rotation3D {
    float x, y, z; // axis
    float angle;   // degrees
};

// computeTransform has to run before pushTransform, and again after a change to the other fields,
// since pushTransform applies only the stored matrix. Column-major order puts row r of column c at
// matrix[c * 4 + r], so a translation sits in elements 12 to 14. rotations is a bare pointer whose
// length is rotationCount.
struct Transform3D {
    float translateX, translateY, translateZ;
    float scaleX, scaleY, scaleZ;
    const Rotation3D* rotations;
    uint32_t rotationCount;
    double matrix[16]; // filled by computeTransform, applied by pushTransform
};

struct GridCell {
    int column;
    int row;
};

// Arrays of these records pass between host and module as bare pointers, so both sides must step
// by the same size. A new field would misplace every element after the first.
static_assert(sizeof(Point3F) == 12 && sizeof(Rotation3D) == 16 && sizeof(GridCell) == 8, "3D record layout");

// Implemented by the host to colour a surface; a plain abstract class, not reference counted.
struct ISurfaceColorMap {
    virtual int colorAt(BYTE out[4], float x, float y, float z, int mode) = 0;
    // Sets the triangle whose strips nextStripVertex then hands out. Its false return still
    // delivers a vertex, so the vertex must be used before the loop ends: a strip of four returns
    // true three times, then false, and makes two triangles.
    virtual void setTriangle(Point3F a, Point3F b, Point3F c) = 0;
    // The next vertex of the current strip; false with the strip's last vertex, and done set
    // with the last vertex of the triangle's last strip.
    virtual bool nextStripVertex(Point3F* vertex, BYTE color[4], bool* done) = 0;
};

struct IRenderer3D2 : IUnknown {
    // Table order is not call order: end3D holds the slot before begin3D, and popMatrix the one
    // before pushTransform.
    virtual int STDMETHODCALLTYPE end3D() = 0;                                 // 3
    virtual int STDMETHODCALLTYPE begin3D() = 0;                               // 4
    virtual int STDMETHODCALLTYPE popMatrix() = 0;                             // 5
    virtual int STDMETHODCALLTYPE pushTransform(const Transform3D* t) = 0;     // 6
    virtual int STDMETHODCALLTYPE getModelViewMatrix(double out[16]) = 0;      // 7
    virtual int STDMETHODCALLTYPE computeTransform(Transform3D* t) = 0;        // 8
    virtual int STDMETHODCALLTYPE lookAt(float eyeX, float eyeY, float eyeZ, float centerX, float centerY,
                                         float centerZ, float upX, float upY, float upZ) = 0; // 9
    // The parts are separate UINT values here, but packed into one DWORD in the object calls: red
    // 255, green 128, blue 0 and alpha 255 make 0xFF0080FF.
    virtual int STDMETHODCALLTYPE setColor(UINT r, UINT g, UINT b, UINT a) = 0;     // 10
    virtual int STDMETHODCALLTYPE setFillColor(UINT r, UINT g, UINT b, UINT a) = 0; // 11
    virtual int STDMETHODCALLTYPE setPen(UINT r, UINT g, UINT b, UINT a, UINT width, int lineType) = 0; // 12
    virtual int STDMETHODCALLTYPE createColoredSurfaceObject(int* outId, float, float, float columns, float rows,
                                                             const Point3F* points, const GridCell* markers,
                                                             int markerCount, const DWORD* colors, int mode,
                                                             bool flat) = 0; // 13
    virtual int STDMETHODCALLTYPE createSurfaceObject(int* outId, float halfWidthX, float halfWidthY, float columns,
                                                      float rows, const Point3F* points, const GridCell* markers,
                                                      int markerCount, ISurfaceColorMap* colorMap, int mode,
                                                      bool flat) = 0; // 14
    virtual int STDMETHODCALLTYPE drawSurfaceObject(int id) = 0;   // 15
    virtual int STDMETHODCALLTYPE deleteSurfaceObject(int id) = 0; // 16
    // The three lists run in parallel: entry i of pointCounts gives the length of entry i of
    // pointLists. Two lines with counts 3 and 5 need two separate arrays, not one of eight points.
    virtual int STDMETHODCALLTYPE createPolylineObject(int* outId, int lineCount, int lineMode, const int* pointCounts,
                                                       const Point3F* const* pointLists,
                                                       const DWORD* const* colorLists, DWORD pen, int width,
                                                       int lineType) = 0; // 17
    virtual int STDMETHODCALLTYPE drawPolylineObject(int id) = 0;   // 18
    virtual int STDMETHODCALLTYPE deletePolylineObject(int id) = 0; // 19
    virtual int STDMETHODCALLTYPE drawLines3D(const Point3F* points, const DWORD* colors, int count,
                                              int lineMode) = 0;                         // 20
    virtual int STDMETHODCALLTYPE drawLines3D(const Point3F* points, int count, int lineMode) = 0; // 21
    virtual int STDMETHODCALLTYPE createQuadObject(int* outId, const Point3F* points, const DWORD* fillColors,
                                                   const DWORD* edgeColors, int count, bool filled) = 0; // 22
    virtual int STDMETHODCALLTYPE drawQuadObject(int id) = 0;       // 23
    virtual int STDMETHODCALLTYPE deleteQuadObject(int id) = 0;     // 24
    virtual int STDMETHODCALLTYPE reserved1(int, int, int, int) = 0; // 25
    virtual int STDMETHODCALLTYPE reserved2(int, int, int) = 0;      // 26
    // No text lengths are passed, so each string must end with a null character; measureText3D
    // takes a length instead. rotationCounts[i] belongs to rotationLists[i].
    virtual int STDMETHODCALLTYPE createTextObject(int* outId, int labelCount, const Point3F* anchors,
                                                   const DWORD* colors, const WCHAR* const* texts,
                                                   const Point3F* offsets, const Rotation3D* const* rotationLists,
                                                   const int* rotationCounts, int, int) = 0; // 27
    virtual int STDMETHODCALLTYPE drawTextObject(int id) = 0;   // 28
    virtual int STDMETHODCALLTYPE deleteTextObject(int id) = 0; // 29
    virtual int STDMETHODCALLTYPE drawText3D(Point3F anchor, Point3F offset, const Rotation3D* rotations,
                                             int rotationCount, DWORD color, const WCHAR* text, int, int) = 0; // 30
    // The answer is in out and the return value is the status, unlike snapshotExists, which
    // returns the answer itself.
    virtual int STDMETHODCALLTYPE objectExists(int id, bool* out) = 0; // 31
    // The coordinates are unsigned, so a mouse position of -1, left of the window, would arrive as
    // 4294967295.
    virtual int STDMETHODCALLTYPE pickPoint(unsigned x, unsigned y, Point3F* nearPoint, Point3F* depthPoint) = 0; // 32
    virtual int STDMETHODCALLTYPE measureText3D(const WCHAR* text, int length, int* width, int* height,
                                                int* offset) = 0; // 33
    virtual int STDMETHODCALLTYPE faceEye(float x, float y, float z) = 0; // 34
    virtual double STDMETHODCALLTYPE getTextScale() = 0;                 // 35
    virtual void STDMETHODCALLTYPE setTextScale(double scale) = 0;       // 36
    virtual int STDMETHODCALLTYPE createSnapshot(int* outId) = 0;        // 37
    virtual int STDMETHODCALLTYPE deleteSnapshot(int id) = 0;            // 38
    virtual int STDMETHODCALLTYPE setSnapshotRect(int id, float left, float top, float right, float bottom) = 0; // 39
    virtual int STDMETHODCALLTYPE captureSnapshot(int id) = 0;             // 40
    virtual int STDMETHODCALLTYPE drawSnapshot(int id, int, int, int, int) = 0; // 41
    virtual bool STDMETHODCALLTYPE snapshotExists(int id) = 0;             // 42
    virtual int STDMETHODCALLTYPE projectPoints(float x1, float y1, float z1, float x2, float y2, float z2,
                                                int out1[2], int out2[2]) = 0; // 43
    virtual int STDMETHODCALLTYPE deleteAllObjects() = 0;                      // 44
    // rows and columns are the only dimensions given for the array arguments, so the caller must
    // size the arrays to match them.
    virtual int STDMETHODCALLTYPE createBoxGridObject(int* outId, const Point3F* positions, Point3F anchor,
                                                      const Point3F* sizes, const DWORD* firstColors,
                                                      const DWORD* secondColors, const DWORD* edgeColors,
                                                      const bool* enabled, int rows, int columns, bool drawEdges,
                                                      bool drawFaces, bool useSecondColors, Point3F edgeMargin,
                                                      int lineWidth, int lineType) = 0; // 45
    virtual int STDMETHODCALLTYPE drawBoxGridObject(int id) = 0;   // 46
    virtual int STDMETHODCALLTYPE deleteBoxGridObject(int id) = 0; // 47
    // The light's colours are three floats in a Point3F, not packed values, and have no place for
    // alpha.
    virtual int STDMETHODCALLTYPE setLight(const Point3F* position, const Point3F* ambient, const Point3F* diffuse,
                                           const Point3F* specular, int) = 0; // 48
    virtual int STDMETHODCALLTYPE enableLight(unsigned light) = 0;  // 49
    virtual int STDMETHODCALLTYPE disableLight(unsigned light) = 0; // 50
    virtual int STDMETHODCALLTYPE enableLighting(bool enable) = 0;  // 51
    virtual int STDMETHODCALLTYPE reserved3(int) = 0;               // 52
};
// An alias for the same type, so both names reach all slots up to 52.
typedef IRenderer3D2 IRenderer3D;
