// Retained 3D objects, 3D text, snapshots, surfaces and boxes are not built yet: each of their
// slots does nothing and answers "not implemented" (status 2) or false, and writes no record.
#include "CRendererOgl.h"

// The create slots return before touching the leading int pointer, so the caller's variable keeps
// its old value; test the status before using it. The arrays are not read either, so null pointers
// and zero counts get the same answer.
int CRenderer3D::createColoredSurfaceObject(int*, float, float, float, float, const Point3F*, const GridCell*, int, const DWORD*, int, bool) { return 2; }
int CRenderer3D::createSurfaceObject(int*, float, float, float, float, const Point3F*, const GridCell*, int, ISurfaceColorMap*, int, bool) { return 2; }
int CRenderer3D::drawSurfaceObject(int) { return 2; }
int CRenderer3D::deleteSurfaceObject(int) { return 2; }
int CRenderer3D::createPolylineObject(int*, int, int, const int*, const Point3F* const*, const DWORD* const*, DWORD, int, int) { return 2; }
int CRenderer3D::drawPolylineObject(int) { return 2; }
int CRenderer3D::deletePolylineObject(int) { return 2; }
int CRenderer3D::createQuadObject(int*, const Point3F*, const DWORD*, const DWORD*, int, bool) { return 2; }
int CRenderer3D::drawQuadObject(int) { return 2; }
int CRenderer3D::deleteQuadObject(int) { return 2; }
int CRenderer3D::createTextObject(int*, int, const Point3F*, const DWORD*, const WCHAR* const*, const Point3F*, const Rotation3D* const*, const int*, int, int) { return 2; }
int CRenderer3D::drawTextObject(int) { return 2; }
int CRenderer3D::deleteTextObject(int) { return 2; }
int CRenderer3D::drawText3D(Point3F, Point3F, const Rotation3D*, int, DWORD, const WCHAR*, int, int) { return 2; }
// The status 2 means the question was not answered, and the bool behind the pointer stays as the
// caller set it.
int CRenderer3D::objectExists(int, bool*) { return 2; }
// The three int results stay unwritten, so a caller must set them beforehand or stop on the
// status.
int CRenderer3D::measureText3D(const WCHAR*, int, int*, int*, int*) { return 2; }
int CRenderer3D::createSnapshot(int*) { return 2; }
int CRenderer3D::deleteSnapshot(int) { return 2; }
int CRenderer3D::setSnapshotRect(int, float, float, float, float) { return 2; }
int CRenderer3D::captureSnapshot(int) { return 2; }
int CRenderer3D::drawSnapshot(int, int, int, int, int) { return 2; }
// Answers by its return value, unlike objectExists, so there is no status to test; false agrees
// with createSnapshot, which makes none.
bool CRenderer3D::snapshotExists(int) { return false; }
int CRenderer3D::deleteAllObjects() { return 2; }
int CRenderer3D::createBoxGridObject(int*, const Point3F*, Point3F, const Point3F*, const DWORD*, const DWORD*, const DWORD*, const bool*, int, int, bool, bool, bool, Point3F, int, int) { return 2; }
int CRenderer3D::drawBoxGridObject(int) { return 2; }
int CRenderer3D::deleteBoxGridObject(int) { return 2; }

// Belongs to CRendererOgl itself, while the slots above are members of its base CRenderer3D.
int CRendererOgl::drawBox3D(float, float, float, float, float, float, float, float, float, DWORD, DWORD, DWORD, bool, bool, float, float, float) { return 2; }
