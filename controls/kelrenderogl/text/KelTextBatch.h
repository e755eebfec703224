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
// one quad of a label page (below).
#pragma once

#include "kelwin/kelwin.h"

#include <GL/gl.h>

#include <vector>

class KelDrawQueue;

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
    // A quad of the label on `texture`: corners (x0, y0)-(x1, y1), moved by (originX, originY),
    // showing (u0, v0)-(u1, v1).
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

private:
    // Made and drawn only by the queue that owns it.
    friend class KelDrawQueue;
    explicit KelTextBatch(KelDrawQueue& queue) : m_queue(queue) {}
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
    GLuint m_boundAfter = 0;
    std::vector<Run> m_runs;
    std::vector<GLfloat> m_vertices; // u, v, x, y
    std::vector<GLfloat> m_colours;  // r, g, b, a
    RasterMoves m_rasterMoves;
    const void* m_checkedFont = nullptr;
};

// Pages of whole labels for the fonts that draw a label as one quad: 1024 x 1024 alpha textures
// (nearest texel, so that a quad at whole pixels shows its texels one to one), blocks in rows a
// pixel apart, up to a limit of pages; then nothing more is placed.
//
// Full pages are emptied again where the labels that come back find no room: a font filled by
// labels that never return (a scrolling time axis, changing values) would otherwise draw the
// ones it does repeat glyph by glyph for good. The font counts, per frame, the labels drawn from
// the pages and the ones that found no room; a label that found none in the frame before as well
// is one that comes back. At the end of a frame (no quad of the pages waiting in a batch) pages
// whose returning labels outnumber the labels drawn from them are emptied: the font forgets its
// labels and the next blocks are written over the old ones in the same textures. Labels that never come back
// do not empty them, nor does a set of labels the pages hold; a set larger than the pages, which
// no emptying can seat, empties them ever more rarely (after 1, 2, 4 ... up to 64 such frames).
class KelLabelPages {
public:
    static constexpr int kPageSize = 1024;
    static constexpr size_t kMaxPages = 8;
    // Labels remembered at most, with or without a block: strings that never come back must
    // not grow the memory without end. Also the most misses of a frame remembered.
    static constexpr size_t kMaxLabels = 32768;

    KelLabelPages() = default;
    KelLabelPages(const KelLabelPages&) = delete;
    KelLabelPages& operator=(const KelLabelPages&) = delete;
    ~KelLabelPages() { release(); }

    bool full() const { return m_full; }
    // Uploads a width x height block of coverage (rows in the order of the quad's v); false when
    // no page has room or may be made. The binding is left on the page.
    bool place(int width, int height, const GLubyte* coverage, GLuint* texture, int* u, int* v);
    // Deletes the pages (their context current).
    void release();

    // A label drawn as one quad of a page it found there.
    void countHit() { ++m_hits; }
    // A label that found no room; `key` is a hash of its text.
    void countMiss(size_t key);
    // The frame is over and no quad of the pages waits to be drawn. True when the pages were
    // emptied: the font forgets its labels, none of whose blocks are there any more. No GL call.
    bool endFrame();

    // Totals over all pages of the process, for tests: blocks composed, labels drawn from a page
    // they were found on, and times pages were emptied.
    struct Counts {
        size_t composed = 0, drawn = 0, emptied = 0;
    };
    static Counts counts();

private:
    void _empty();

    std::vector<GLuint> m_pages;
    size_t m_page = 0; // the page being filled, while m_pages is not empty
    int m_x = 0, m_y = 0, m_row = 0;
    bool m_full = false;
    // This frame's labels drawn from the pages and labels that found no room (keys, up to
    // kMaxLabels), the last frame's keys sorted; of this frame's misses, those seen last frame.
    size_t m_hits = 0;
    std::vector<size_t> m_misses, m_lastMisses;
    size_t m_returning = 0;
    // Frames whose returning labels outnumbered the hits since the pages were last emptied, and
    // how many such frames empty them.
    unsigned m_crowded = 0, m_patience = 1;
};
