/// @file
/// The renderer's 3D face. Its slot order is a binary contract, as IRenderer3's.
///
/// Colours are packed 32-bit values: byte 0 red, 1 green, 2 blue, 3 alpha. Matrices are 16
/// doubles in OpenGL's column-major order. A coordinate of -FLT_MAX marks a missing point.
#pragma once

#include "kelwin/types.h"

/// The first generation of the 3D face; answered with the IRenderer3D2 face.
KEL_DEFINE_IID(IID_IRenderer3D, 0x37046CF9, 0x19FB, 0x4E58, 0x8E, 0x3C, 0xB1, 0x8E, 0x7D, 0x60, 0xA2, 0x81);
/// IRenderer3D2, the renderer's 3D face.
KEL_DEFINE_IID(IID_IRenderer3D2, 0x958639D2, 0x9B38, 0x4002, 0xB7, 0x8B, 0x37, 0x92, 0x09, 0x68, 0x54, 0x21);

/// A point or a vector in the scene.
struct Point3F {
    ///@{
    /// The coordinates.
    float x, y, z;
    ///@}
};

/// A rotation about an axis.
struct Rotation3D {
    ///@{
    /// The axis.
    float x, y, z; // axis
    ///@}
    float angle;   ///< the angle, degrees
};

/// A model transform: IRenderer3D2::computeTransform() makes its matrix from the translation,
/// the rotations and the scale, IRenderer3D2::pushTransform() applies it.
struct Transform3D {
    ///@{
    /// The translation.
    float translateX, translateY, translateZ;
    ///@}
    ///@{
    /// The scale.
    float scaleX, scaleY, scaleZ;
    ///@}
    const Rotation3D* rotations; ///< the rotations, applied in order
    uint32_t rotationCount;      ///< how many
    double matrix[16]; ///< filled by computeTransform, applied by pushTransform
};

/// A cell of a surface's grid, for markers.
struct GridCell {
    int column; ///< the cell's column
    int row;    ///< the cell's row
};

// Arrays of these records pass between host and module as bare pointers, so both sides must step
// by the same size. A new field would misplace every element after the first.
static_assert(sizeof(Point3F) == 12 && sizeof(Rotation3D) == 16 && sizeof(GridCell) == 8, "3D record layout");

/// Implemented by the host to colour a surface (IRenderer3D2::createSurfaceObject()); a plain
/// abstract class, not reference counted. It is called only while the surface is compiled.
struct ISurfaceColorMap {
    /// The colour at a point.
    /// @param out receives red, green, blue and alpha
    /// @param x,y,z the point
    /// @param mode always 2
    /// @return ignored.
    virtual int colorAt(BYTE out[4], float x, float y, float z, int mode) = 0;
    /// Starts a triangle of the surface; nextStripVertex() then yields the strips that cover it,
    /// so that the map may split a triangle along its colour bands.
    /// @param a,b,c the triangle's corners
    virtual void setTriangle(Point3F a, Point3F b, Point3F c) = 0;
    /// The next vertex of the current strip.
    /// @param vertex receives the vertex
    /// @param color receives its colour
    /// @param done set with the last vertex of the triangle's last strip
    /// @return false with the strip's last vertex.
    virtual bool nextStripVertex(Point3F* vertex, BYTE color[4], bool* done) = 0;
};

/// The renderer's 3D face: camera, transforms, lights, 3D lines and labels, and retained
/// objects (display lists the host makes once and draws by ID every frame). Its calls run in a
/// frame, between begin3D() and end3D(); retained objects may be made at any time after
/// IRenderer3::initializeContext(). A host gets it from KelRendererObject::renderer3D. Its
/// IUnknown slots are the renderer's (IRenderer3): one identity, one count.
struct IRenderer3D2 : IUnknown {
    /// Leaves 3D mode: draws the queued text objects (drawTextObject()) back to front, turns depth testing off
    /// and puts the 2D projection back, with an identity model-view matrix.
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE end3D() = 0;                                 // 3
    /// Enters 3D mode inside a frame: depth testing on, a perspective projection of 45 degrees over the
    /// viewport (near plane 0.1, far 1000) and an identity model-view matrix. Lighting and lights stay as they
    /// are. Pair with end3D(); draw no 2D in between.
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE begin3D() = 0;                               // 4
    /// Pops the model-view matrix pushed by pushTransform() or faceEye().
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE popMatrix() = 0;                             // 5
    /// Pushes the model-view matrix and multiplies it by a transform's matrix (computed before by
    /// computeTransform()); popMatrix() undoes it.
    /// @param t the transform; only its matrix is read
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE pushTransform(const Transform3D* t) = 0;     // 6
    /// Copies the current model-view matrix out.
    /// @param out receives 16 doubles, column-major
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE getModelViewMatrix(double out[16]) = 0;      // 7
    /// Computes a transform's matrix: translation, then each rotation in order, then scale (T R1 R2 ... S). The
    /// current matrix is left unchanged.
    /// @param t the transform; its matrix is filled in
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE computeTransform(Transform3D* t) = 0;        // 8
    /// Places the camera: loads the look-at transform into the model-view matrix and remembers the eye for
    /// faceEye() and the ordering of 3D text.
    /// @param eyeX,eyeY,eyeZ where the eye is
    /// @param centerX,centerY,centerZ the point looked at
    /// @param upX,upY,upZ the up direction
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE lookAt(float eyeX, float eyeY, float eyeZ, float centerX, float centerY,
                                         float centerZ, float upX, float upY, float upZ) = 0; // 9
    /// The pen colour for 3D lines, with width 1 and a solid line; as IRenderer3::setColor().
    /// @param r,g,b,a red, green, blue and alpha, 0 to 255
    /// @return what IRenderer3::setColor() answers.
    virtual int STDMETHODCALLTYPE setColor(UINT r, UINT g, UINT b, UINT a) = 0;     // 10
    /// The fill colour; as IRenderer3::setFillColor().
    /// @param r,g,b,a red, green, blue and alpha, 0 to 255
    /// @return what IRenderer3::setFillColor() answers.
    virtual int STDMETHODCALLTYPE setFillColor(UINT r, UINT g, UINT b, UINT a) = 0; // 11
    /// The pen for 3D lines; as IRenderer3::setPen().
    /// @param r,g,b,a red, green, blue and alpha, 0 to 255
    /// @param width the line width in pixels
    /// @param lineType one of the KEL_LINE_ values
    /// @return what IRenderer3::setPen() answers.
    virtual int STDMETHODCALLTYPE setPen(UINT r, UINT g, UINT b, UINT a, UINT width, int lineType) = 0; // 12
    /// Compiles a lit surface over a grid of points, one colour per point, into a retained object.
    /// @param outId receives the object's ID
    /// @param columns,rows the grid's size; points holds rows x columns points, row by row
    /// @param points the grid's points; a z of -FLT_MAX marks a missing point, whose cells are left out
    /// @param markers cells drawn as highlighted quads, or null
    /// @param markerCount how many
    /// @param colors one packed colour per point
    /// @param mode 0 draws the surface (each cell a fan about its centre); any other mode draws only the
    /// markers
    /// @param flat true to lay every vertex at z = 0, a map in the z = 0 plane
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE createColoredSurfaceObject(int* outId, float, float, float columns, float rows,
                                                             const Point3F* points, const GridCell* markers,
                                                             int markerCount, const DWORD* colors, int mode,
                                                             bool flat) = 0; // 13
    /// Compiles a lit surface over a grid of points into a retained object, coloured by the host's colour map.
    /// @param outId receives the object's ID
    /// @param halfWidthX,halfWidthY the half widths of ribbons along columns (x) and rows (y)
    /// @param columns,rows the grid's size; points holds rows x columns points, row by row
    /// @param points the grid's points; a z of -FLT_MAX marks a missing point, whose cells are left out
    /// @param markers cells drawn as highlighted quads, or null
    /// @param markerCount how many
    /// @param colorMap the host's colour map, called while compiling
    /// @param mode 0 a grid surface; 1 a ribbon along each column; 2 a ribbon along each row (one row always
    /// draws ribbons along it, one column along it)
    /// @param flat true to lay the grid surface at z = 0
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE createSurfaceObject(int* outId, float halfWidthX, float halfWidthY, float columns,
                                                      float rows, const Point3F* points, const GridCell* markers,
                                                      int markerCount, ISurfaceColorMap* colorMap, int mode,
                                                      bool flat) = 0; // 14
    /// Draws a retained object by ID: its display list is called with the transform in force. The four draw
    /// slots are the same and draw an object of any kind.
    /// @param id the object's ID
    /// @return KEL_OK (an unknown ID draws nothing).
    virtual int STDMETHODCALLTYPE drawSurfaceObject(int id) = 0;   // 15
    /// Deletes a retained object by ID (its display list is released). The delete slots are the same and delete
    /// an object of any kind.
    /// @param id the object's ID
    /// @return KEL_OK (an unknown ID is ignored).
    virtual int STDMETHODCALLTYPE deleteSurfaceObject(int id) = 0; // 16
    /// Compiles 3D polylines into a retained object.
    /// @param outId receives the object's ID
    /// @param lineCount how many lines
    /// @param lineMode 1 separate segments (points in pairs); 2 a connected line, broken around missing points
    /// (-FLT_MAX)
    /// @param pointCounts the point count of each line
    /// @param pointLists the points of each line
    /// @param colorLists one packed colour per point of each line, or null for the pen colour
    /// @param pen the pen's packed colour
    /// @param width the line width in pixels
    /// @param lineType one of the KEL_LINE_ values
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE createPolylineObject(int* outId, int lineCount, int lineMode, const int* pointCounts,
                                                       const Point3F* const* pointLists,
                                                       const DWORD* const* colorLists, DWORD pen, int width,
                                                       int lineType) = 0; // 17
    /// Draws a retained object by ID: its display list is called with the transform in force. The four draw
    /// slots are the same and draw an object of any kind.
    /// @param id the object's ID
    /// @return KEL_OK (an unknown ID draws nothing).
    virtual int STDMETHODCALLTYPE drawPolylineObject(int id) = 0;   // 18
    /// Deletes a retained object by ID (its display list is released). The delete slots are the same and delete
    /// an object of any kind.
    /// @param id the object's ID
    /// @return KEL_OK (an unknown ID is ignored).
    virtual int STDMETHODCALLTYPE deletePolylineObject(int id) = 0; // 19
    /// Draws 3D lines now, coloured point by point.
    /// @param points the points
    /// @param colors one packed colour per point
    /// @param count how many
    /// @param lineMode 1 separate segments; 2 one connected strip (missing points are not skipped in this
    /// form); other modes draw nothing
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE drawLines3D(const Point3F* points, const DWORD* colors, int count,
                                              int lineMode) = 0;                         // 20
    /// Draws 3D lines now in the pen colour.
    /// @param points the points
    /// @param count how many
    /// @param lineMode 1 separate segments (points in pairs); 2 a connected line, broken around missing points
    /// (-FLT_MAX); other modes draw nothing
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE drawLines3D(const Point3F* points, int count, int lineMode) = 0; // 21
    /// Compiles 3D quads (every four points one quad) into a retained object.
    /// @param outId receives the object's ID
    /// @param points the corners
    /// @param fillColors one packed colour per corner
    /// @param edgeColors one packed colour per corner for the outlines (each quad's first), or null for none
    /// @param count how many points
    /// @param filled false to draw outlines only
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE createQuadObject(int* outId, const Point3F* points, const DWORD* fillColors,
                                                   const DWORD* edgeColors, int count, bool filled) = 0; // 22
    /// Draws a retained object by ID: its display list is called with the transform in force. The four draw
    /// slots are the same and draw an object of any kind.
    /// @param id the object's ID
    /// @return KEL_OK (an unknown ID draws nothing).
    virtual int STDMETHODCALLTYPE drawQuadObject(int id) = 0;       // 23
    /// Deletes a retained object by ID (its display list is released). The delete slots are the same and delete
    /// an object of any kind.
    /// @param id the object's ID
    /// @return KEL_OK (an unknown ID is ignored).
    virtual int STDMETHODCALLTYPE deleteQuadObject(int id) = 0;     // 24
    /// Reserved; does nothing.
    /// @return KEL_NOT_IMPLEMENTED, always.
    virtual int STDMETHODCALLTYPE reserved1(int, int, int, int) = 0; // 25
    /// Reserved; does nothing.
    /// @return KEL_NOT_IMPLEMENTED, always.
    virtual int STDMETHODCALLTYPE reserved2(int, int, int) = 0;      // 26
    /// Compiles 3D labels into a retained text object, drawn with the current font when it is a glyph-texture
    /// font (FONT_HINT_GLYPH_TEXTURE). drawTextObject() queues it: text is drawn at end3D(), farthest first.
    /// @param outId receives the object's ID
    /// @param labelCount how many labels
    /// @param anchors each label's anchor
    /// @param colors each label's packed colour
    /// @param texts each label's text (null skips the label)
    /// @param offsets each label's offset from its anchor, in glyph units, turned with its rotations
    /// @param rotationLists each label's rotations, applied in order
    /// @param rotationCounts how many rotations each label has
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE createTextObject(int* outId, int labelCount, const Point3F* anchors,
                                                   const DWORD* colors, const WCHAR* const* texts,
                                                   const Point3F* offsets, const Rotation3D* const* rotationLists,
                                                   const int* rotationCounts, int, int) = 0; // 27
    /// Queues a text object with the model-view matrix in force; end3D() draws the queue farthest first.
    /// @param id the object's ID
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE drawTextObject(int id) = 0;   // 28
    /// Deletes a retained object by ID (its display list is released). The delete slots are the same and delete
    /// an object of any kind.
    /// @param id the object's ID
    /// @return KEL_OK (an unknown ID is ignored).
    virtual int STDMETHODCALLTYPE deleteTextObject(int id) = 0; // 29
    /// Draws one 3D label now in the current glyph-texture font: translated to the anchor, scaled by
    /// getTextScale(), turned by each rotation, then moved by the offset.
    /// @param anchor the label's anchor
    /// @param offset its offset, in glyph units, turned with the rotations
    /// @param rotations the rotations, applied in order
    /// @param rotationCount how many
    /// @param color a packed colour
    /// @param text the text; null or empty draws nothing
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE drawText3D(Point3F anchor, Point3F offset, const Rotation3D* rotations,
                                             int rotationCount, DWORD color, const WCHAR* text, int, int) = 0; // 30
    /// Whether a retained object exists.
    /// @param id the object's ID
    /// @param out receives the answer
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE objectExists(int id, bool* out) = 0; // 31
    /// The 3D point under a window pixel, from the depth buffer.
    /// @param x,y the pixel, window pixels from the top left
    /// @param nearPoint receives the point on the near plane
    /// @param depthPoint receives the point at the depth drawn there (on the far plane where nothing was drawn)
    /// @return 0 when something was drawn there; 1 when nothing was.
    virtual int STDMETHODCALLTYPE pickPoint(unsigned x, unsigned y, Point3F* nearPoint, Point3F* depthPoint) = 0; // 32
    /// Measures a 3D label in the current glyph-texture font.
    /// @param text the text
    /// @param length the character count, or -1 up to the terminator
    /// @param width receives the width in glyph units
    /// @param height receives the height of the tallest glyph
    /// @param offset receives the top of the tallest glyph
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE measureText3D(const WCHAR* text, int length, int* width, int* height,
                                                int* offset) = 0; // 33
    /// Pushes the model-view matrix and turns about the vertical axis through a point so that the local x axis
    /// faces the eye (lookAt()); for labels that face the viewer. popMatrix() undoes it.
    /// @param x,y,z the point
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE faceEye(float x, float y, float z) = 0; // 34
    /// The scale of 3D text: glyph pixels to scene units.
    /// @return the scale.
    virtual double STDMETHODCALLTYPE getTextScale() = 0;                 // 35
    /// Sets the scale of 3D text.
    /// @param scale glyph pixels to scene units
    virtual void STDMETHODCALLTYPE setTextScale(double scale) = 0;       // 36
    /// Makes a snapshot: a rectangle of the frame copied into textures, to be drawn back cheaply.
    /// @param outId receives its ID
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE createSnapshot(int* outId) = 0;        // 37
    /// Deletes a snapshot and its textures.
    /// @param id its ID
    /// @return KEL_OK; KEL_UNKNOWN_ID for an ID not registered.
    virtual int STDMETHODCALLTYPE deleteSnapshot(int id) = 0;            // 38
    /// The rectangle of the frame a snapshot holds; its textures are made for it (kept when the size is the
    /// same).
    /// @param id its ID
    /// @param left,top,right,bottom the rectangle in viewport pixels
    /// @return KEL_OK; KEL_UNKNOWN_ID for an ID not registered or a negative size.
    virtual int STDMETHODCALLTYPE setSnapshotRect(int id, float left, float top, float right, float bottom) = 0; // 39
    /// Copies the snapshot's rectangle of the frame drawn so far into its textures.
    /// @param id its ID
    /// @return KEL_OK; KEL_FAILED without a rectangle; KEL_UNKNOWN_ID for an ID not registered.
    virtual int STDMETHODCALLTYPE captureSnapshot(int id) = 0;             // 40
    /// Draws a snapshot back at its rectangle, in 2D (3D mode is left and entered again around it, which also
    /// draws the text queue).
    /// @param id its ID
    /// @return KEL_OK drawn; KEL_FAILED without a rectangle; KEL_UNKNOWN_ID for an ID not registered.
    virtual int STDMETHODCALLTYPE drawSnapshot(int id, int, int, int, int) = 0; // 41
    /// Whether a snapshot exists.
    /// @param id its ID
    /// @return true when registered.
    virtual bool STDMETHODCALLTYPE snapshotExists(int id) = 0;             // 42
    /// Projects two scene points (at z = 0) to window coordinates.
    /// @param x1,y1,z1 the first point (z1 is ignored)
    /// @param x2,y2,z2 the second point (z2 is ignored)
    /// @param out1,out2 receive x and y, y counted from the bottom of the viewport
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE projectPoints(float x1, float y1, float z1, float x2, float y2, float z2,
                                                int out1[2], int out2[2]) = 0; // 43
    /// Deletes every retained object and snapshot; IDs go on from where they were.
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE deleteAllObjects() = 0;                      // 44
    /// Compiles a grid of boxes (a 3D bar chart) into a retained object.
    /// @param outId receives the object's ID
    /// @param positions each cell's position
    /// @param anchor which point of each box its position is, as a fraction of its size in x, y and z
    /// @param sizes each cell's size
    /// @param firstColors,secondColors each cell's face colours
    /// @param edgeColors each cell's edge colour
    /// @param enabled one flag per cell; cells that are false are left out
    /// @param rows,columns the grid's size; cells are stored row by row
    /// @param drawEdges true to outline the boxes
    /// @param drawFaces true to fill the faces
    /// @param useSecondColors true to colour faces with the second colours
    /// @param edgeMargin how far the edges stand out from the faces
    /// @param lineWidth,lineType the pen of the edges
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE createBoxGridObject(int* outId, const Point3F* positions, Point3F anchor,
                                                      const Point3F* sizes, const DWORD* firstColors,
                                                      const DWORD* secondColors, const DWORD* edgeColors,
                                                      const bool* enabled, int rows, int columns, bool drawEdges,
                                                      bool drawFaces, bool useSecondColors, Point3F edgeMargin,
                                                      int lineWidth, int lineType) = 0; // 45
    /// Draws a retained object by ID: its display list is called with the transform in force. The four draw
    /// slots are the same and draw an object of any kind.
    /// @param id the object's ID
    /// @return KEL_OK (an unknown ID draws nothing).
    virtual int STDMETHODCALLTYPE drawBoxGridObject(int id) = 0;   // 46
    /// Deletes a retained object by ID (its display list is released). The delete slots are the same and delete
    /// an object of any kind.
    /// @param id the object's ID
    /// @return KEL_OK (an unknown ID is ignored).
    virtual int STDMETHODCALLTYPE deleteBoxGridObject(int id) = 0; // 47
    /// Sets light 0. Each argument that is not null sets one property; the position is a point light, moved by
    /// the model-view matrix in force.
    /// @param position where the light is, or null
    /// @param ambient,diffuse,specular the light's colours, 0 to 1 for red, green and blue, or null
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE setLight(const Point3F* position, const Point3F* ambient, const Point3F* diffuse,
                                           const Point3F* specular, int) = 0; // 48
    /// Switches a light on.
    /// @param light 0 to 7; other numbers are ignored
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE enableLight(unsigned light) = 0;  // 49
    /// Switches a light off.
    /// @param light 0 to 7; other numbers are ignored
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE disableLight(unsigned light) = 0; // 50
    /// Switches lighting on or off.
    /// @param enable true for on
    /// @return KEL_OK.
    virtual int STDMETHODCALLTYPE enableLighting(bool enable) = 0;  // 51
    /// Reserved; does nothing.
    /// @return 0.
    virtual int STDMETHODCALLTYPE reserved3(int) = 0;               // 52
};
/// The first generation, a leading part of IRenderer3D2's table.
typedef IRenderer3D2 IRenderer3D;
