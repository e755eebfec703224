// The glyph quads of consecutive text calls in the texture font kinds and in display-list fonts,
// waiting in the draw queue (KelDrawQueue.h) to be drawn together.
//
// On a software driver every draw call costs more than the eight quads of a label, and every
// switch of texturing, binding or blending costs a state copy of its own. So a label of these
// fonts does not draw: its quads join the batch, already placed at the label's position, with the
// label's colour at each vertex; the queue draws the batch at its next barrier or at the frame's
// end, one vertex array per run of quads on one texture. The pixels are those of drawing each
// label on its own: the same quads in the same order under the same state, only the translation
// moved from the model-view matrix into the vertices; display-list glyphs become quads of window
// pixels where glBitmap puts its pixels (KelDisplayListFont.h), and a label seen before may be
// one quad of a label page (KelLabelCache.h).
#pragma once

#include "kelwin/kelwin.h"

#include <GL/gl.h>

#include <vector>

class KelDrawQueue;
class KelLabelPages;

class KelTextBatch {
public:
    // How a run blends: the FTGL texture font sets its own blending for its glyphs; the
    // glyph-texture font draws under the blending in force.
    enum class Blending { Own, InForce };

    // Nothing to draw, no raster position to move and no state found.
    bool empty() const { return m_runs.empty() && !m_rasterMoves.wanted && m_checkedFont == nullptr; }

    // Starts a label in `context` (a label of another context first draws what is pending).
    // `colour` is the current colour the label is drawn in.
    void beginLabel(HDC dc, HGLRC context, const float colour[4]);
    // Where a quad's corners are: the renderer's 2D coordinates (through the projection and
    // viewport in force), or the window's pixels, y upward, as glBitmap places its pixels
    // (not clipped by the viewport).
    enum class Space { Projected, Window };
    // The label's quads turn about its origin as the model-view matrix of its designed calls
    // turns them: a corner (x, y) lands at the origin plus (r[0] x + r[1] y, r[2] x + r[3] y),
    // with r the rotation's part of that matrix as the driver made it. Until the next label.
    void turnLabel(const float rotation[4]);
    // A quad of the label on `texture`: corners (x0, y0)-(x1, y1), moved by (originX, originY)
    // (turned first where the label turns), showing (u0, v0)-(u1, v1).
    void addQuad(GLuint texture, Blending blending, Space space, float originX, float originY, float x0, float y0,
                 float x1, float y1, float u0, float v0, float u1, float v1);
    // Bitmap text moves the raster position: after drawing, it is set as the last bitmap label
    // left it, from (x, y) on by `moves` in `colour`. clearRasterMoves: the last label left it
    // where the label's own call put it.
    void setRasterMoves(float x, float y, const std::vector<float>& moves, const float colour[4]);
    void clearRasterMoves() { m_rasterMoves.wanted = false; }
    // The texture the label's own drawing leaves bound (the glyph-texture font leaves its last
    // page bound; the FTGL texture font puts the binding back).
    void leaveBound(GLuint texture) { m_boundAfter = texture; }

    // Whether a bitmap font found the GL state it needs for quads since the batch last drew:
    // the state changes only through operations that draw the batch first.
    bool bitmapStateChecked(const void* font) const { return m_checkedFont == font; }
    void setBitmapStateChecked(const void* font) { m_checkedFont = font; }

    // Where the batch stands, and back to there (a label that cannot wait after all).
    size_t mark() const { return m_vertices.size() / 4; }
    void rollback(size_t mark);

    // A label that cannot wait after all draws at once: everything waiting in the queue is
    // drawn first.
    void barrier();

    // Label pages whose rows placed are uploaded just before the batch draws, and told when it
    // drew (or forgot what waited); forgotten again when they are deleted first.
    void uploadBefore(KelLabelPages* pages) { m_uploads.push_back(pages); }
    void forgetUpload(KelLabelPages* pages);

private:
    // Made and drawn only by the queue that owns it.
    friend class KelDrawQueue;
    explicit KelTextBatch(KelDrawQueue& queue) : m_queue(queue) {}
    ~KelTextBatch();
    KelTextBatch(const KelTextBatch&) = delete;
    KelTextBatch& operator=(const KelTextBatch&) = delete;
    // Draws what is pending in its context and empties the batch.
    void draw();
    // Forgets what is pending (the context is going away).
    void discard();

    struct Run {
        GLuint texture;
        Blending blending;
        Space space;
        GLint first;
        GLsizei count;
        bool oneColour; // every vertex of the run has the colour of its first
    };
    struct RasterMoves {
        bool wanted = false;
        float x = 0, y = 0;
        std::vector<float> moves;
        float colour[4] = {0, 0, 0, 0};
    };
    void _drawAll();
    void _drawRuns();

    KelDrawQueue& m_queue;
    HDC m_dc = nullptr;
    HGLRC m_context = nullptr;
    float m_colour[4] = {0, 0, 0, 0};
    bool m_turned = false;
    float m_turn[4] = {1, 0, 0, 1};
    GLuint m_boundAfter = 0;
    std::vector<Run> m_runs;
    std::vector<GLfloat> m_vertices; // u, v, x, y
    std::vector<GLfloat> m_colours;  // r, g, b, a
    RasterMoves m_rasterMoves;
    const void* m_checkedFont = nullptr;
    std::vector<KelLabelPages*> m_uploads;
};
