/*
 * Collects textured quads in two parallel arrays, four floats per vertex in each, and draws them
 * later in one pass. beginLabel fixes the context and colour that addQuad reads, so it comes
 * before turnLabel and the label's quads. A run is a range of neighbouring vertices with one
 * texture, blending and space, and rollback cuts runs and arrays back to a vertex mark. draw makes
 * the batch's context current, draws the runs in the order they came, replays the raster moves and
 * empties the batch through discard.
 */
#include "KelTextBatch.h"
#include "KelDrawQueue.h"
#include "KelGlState.h"
#include "KelGlTexturing.h"
#include "KelLabelCache.h"
#include "KelRasterPosition.h"

#include <algorithm>

void KelTextBatch::beginLabel(HDC dc, HGLRC context, const float colour[4])
{
    // The batch holds a single device context and GL context; drawing empties it, so the block
    // below then takes over the new pair.
    if (!empty() && context != m_context)
        draw();
    // Asked of GL only while no run waits, so a label joining others costs no query. _drawAll puts
    // this binding back unless leaveBound has named another.
    if (m_runs.empty()) {
        m_dc = dc;
        m_context = context;
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        m_boundAfter = static_cast<GLuint>(bound);
    }
    for (int i = 0; i < 4; ++i)
        m_colour[i] = colour[i];
    // A rotation lasts for one label; without the reset the next upright label would turn too.
    m_turned = false;
}

void KelTextBatch::turnLabel(const float rotation[4])
{
    m_turned = true;
    for (int i = 0; i < 4; ++i)
        m_turn[i] = rotation[i];
}

void KelTextBatch::addQuad(GLuint texture, Blending blending, Space space, float originX, float originY, float x0,
                           float y0, float x1, float y1, float u0, float v0, float u1, float v1)
{
    // Only the last run can grow, which keeps overlapping quads in order: textures A, B, A give
    // three runs. A run starts at a vertex index, so with 3 quads (48 floats) waiting it starts at
    // 12.
    if (m_runs.empty() || m_runs.back().texture != texture || m_runs.back().blending != blending ||
        m_runs.back().space != space)
        m_runs.push_back(Run{texture, blending, space, static_cast<GLint>(m_vertices.size() / 4), 0, true});
    Run& run = m_runs.back();
    // The new quad's colour is compared with the run's first vertex. A run just made has no vertex
    // to compare yet, and one that has turned false stays so.
    if (run.count > 0 && run.oneColour) {
        const GLfloat* first = m_colours.data() + static_cast<size_t>(run.first) * 4;
        run.oneColour = first[0] == m_colour[0] && first[1] == m_colour[1] && first[2] == m_colour[2] &&
                        first[3] == m_colour[3];
    }
    run.count += 4;
    if (m_turned) {
        // The model-view product of the designed calls: the turned corner, then the origin.
        const float* r = m_turn;
        // With r = (0, -1, 1, 0) the corner (2, 0) lands at the origin plus (0, 2).
        const auto corner = [&](float x, float y, float* to) {
            to[0] = (r[0] * x + r[1] * y) + originX;
            to[1] = (r[2] * x + r[3] * y) + originY;
        };
        GLfloat quad[16] = {u0, v0, 0, 0, u1, v0, 0, 0, u1, v1, 0, 0, u0, v1, 0, 0};
        corner(x0, y0, quad + 2);
        corner(x1, y0, quad + 6);
        corner(x1, y1, quad + 10);
        corner(x0, y1, quad + 14);
        m_vertices.insert(m_vertices.end(), quad, quad + 16);
        for (int c = 0; c < 4; ++c)
            m_colours.insert(m_colours.end(), m_colour, m_colour + 4);
        return;
    }
    x0 += originX;
    x1 += originX;
    y0 += originY;
    y1 += originY;
    const GLfloat quad[16] = {u0, v0, x0, y0, u1, v0, x1, y0, u1, v1, x1, y1, u0, v1, x0, y1};
    m_vertices.insert(m_vertices.end(), quad, quad + 16);
    for (int corner = 0; corner < 4; ++corner)
        m_colours.insert(m_colours.end(), m_colour, m_colour + 4);
}

void KelTextBatch::setRasterMoves(float x, float y, const std::vector<float>& moves, const float colour[4])
{
    m_rasterMoves.wanted = true;
    m_rasterMoves.x = x;
    m_rasterMoves.y = y;
    m_rasterMoves.moves = moves;
    for (int i = 0; i < 4; ++i)
        m_rasterMoves.colour[i] = colour[i];
}

void KelTextBatch::rollback(size_t mark)
{
    // Runs starting at or after the mark go whole, and the one across it is shortened. With runs
    // 0-7 and 8-15, a mark of 12 leaves the second 4 vertices; a mark of 4 removes it and cuts the
    // first to 4.
    while (!m_runs.empty() && static_cast<size_t>(m_runs.back().first) >= mark)
        m_runs.pop_back();
    if (!m_runs.empty())
        m_runs.back().count = static_cast<GLsizei>(std::min<size_t>(m_runs.back().first + m_runs.back().count, mark) -
                                                   m_runs.back().first);
    // The minimum keeps a mark beyond the end from growing the arrays with zeros.
    m_vertices.resize(std::min(m_vertices.size(), mark * 4));
    m_colours.resize(std::min(m_colours.size(), mark * 4));
}

KelTextBatch::~KelTextBatch()
{
    for (KelLabelPages* pages : m_uploads)
        pages->drawn();
}

void KelTextBatch::forgetUpload(KelLabelPages* pages)
{
    // uploadBefore does not look for duplicates, so every entry of these pages is removed; one
    // left over would be used after their deletion.
    m_uploads.erase(std::remove(m_uploads.begin(), m_uploads.end(), pages), m_uploads.end());
}

void KelTextBatch::discard()
{
    for (KelLabelPages* pages : m_uploads)
        pages->drawn();
    m_uploads.clear();
    m_runs.clear();
    m_vertices.clear();
    m_colours.clear();
    m_rasterMoves.wanted = false;
    // The font's state check holds only until the batch is emptied, so the next bitmap label has
    // to check again.
    m_checkedFont = nullptr;
}

void KelTextBatch::barrier() { m_queue.barrier(); }

void KelTextBatch::draw()
{
    if (empty())
        return;
    // Only a state check is remembered here, so no context switch is needed.
    if (m_runs.empty() && !m_rasterMoves.wanted) {
        discard();
        return;
    }
    // Another renderer of the thread may have made its context current meanwhile.
    HDC previousDc = wglGetCurrentDC();
    HGLRC previousContext = wglGetCurrentContext();
    const bool switched = previousContext != m_context;
    // Without its context the batch cannot be drawn, and what waits is dropped rather than drawn
    // into another one.
    if (switched && !wglMakeCurrent(m_dc, m_context)) {
        discard();
        return;
    }

    if (!m_runs.empty()) {
        // Whatever is left unuploaded where no quad waits goes up when a quad of it next waits.
        for (KelLabelPages* pages : m_uploads)
            pages->upload();
        _drawAll();
    }
    if (m_rasterMoves.wanted) {
        // The same raster calls as the lists' own, in the colour they were made in.
        glColor4fv(m_rasterMoves.colour);
        // glRasterPos stores the current colour with the position, which is why the colour is set
        // before it.
        kelRasterPosition(m_rasterMoves.x, m_rasterMoves.y);
        for (const float move : m_rasterMoves.moves)
            glBitmap(0, 0, 0.0f, 0.0f, move, 0.0f, nullptr);
    }
    // Drawing from a colour array leaves the current colour undefined, and the raster moves set
    // their own, so the last label's colour is set again.
    glColor4fv(m_colour);
    discard();
    if (switched)
        wglMakeCurrent(previousDc, previousContext);
}

void KelTextBatch::_drawAll()
{
    // The state every label was drawn in: its translation is in the vertices now.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The array pointers lead into this batch's vectors, which discard clears; the saved client
    // state is put back before that.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    kelgl::pointAtTexturedQuads(m_vertices.data());
    glColorPointer(4, GL_FLOAT, 0, m_colours.data());
    glEnable(GL_TEXTURE_2D);

    _drawRuns();
    glBindTexture(GL_TEXTURE_2D, m_boundAfter);
    glDisable(GL_TEXTURE_2D);
    glPopClientAttrib();
    // Pops the model-view stack only because _drawRuns returns with GL_MODELVIEW as the matrix
    // mode.
    glPopMatrix();
}

void KelTextBatch::_drawRuns()
{
    // The function in force is asked of GL only where it is not the module's own, to be put back.
    const bool blend = kelgl::blendEnabled();
    GLint source = GL_SRC_ALPHA, destination = GL_ONE_MINUS_SRC_ALPHA;
    if (!kelgl::ownBlendFunction()) {
        glGetIntegerv(GL_BLEND_SRC, &source);
        glGetIntegerv(GL_BLEND_DST, &destination);
    }
    // When blending in force already equals the batch's own, both kinds of run draw without a
    // state change.
    const bool ownInForce = blend && source == GL_SRC_ALPHA && destination == GL_ONE_MINUS_SRC_ALPHA;
    bool ownSet = false;
    GLuint bound = 0;
    Space space = Space::Projected;
    GLint viewport[4] = {0, 0, 0, 0};
    for (const Run& run : m_runs) {
        const bool own = run.blending == Blending::Own && !ownInForce;
        // State changes only where neighbouring runs differ: Own, Own, InForce sets the function
        // once and restores it once.
        if (own != ownSet) {
            if (own) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            } else {
                glBlendFunc(static_cast<GLenum>(source), static_cast<GLenum>(destination));
                if (!blend)
                    glDisable(GL_BLEND);
            }
            ownSet = own;
        }
        if (run.space != space) {
            if (run.space == Space::Window) {
                // Window pixels one to one: a viewport of a power of two from the origin maps
                // whole coordinates exactly, and reaches past the renderer's viewport as
                // glBitmap does.
                const int* largest = kelgl::contextLimits().maxViewportDims;
                // The largest power of two within both limits: 16384 by 10000 gives 8192.
                GLint side = 1;
                while (side * 2 <= std::min(largest[0], largest[1]))
                    side *= 2;
                glGetIntegerv(GL_VIEWPORT, viewport);
                glViewport(0, 0, side, side);
                glMatrixMode(GL_PROJECTION);
                glPushMatrix();
                glLoadIdentity();
                glOrtho(0.0, side, 0.0, side, -1.0, 1.0);
                glMatrixMode(GL_MODELVIEW);
            } else {
                glMatrixMode(GL_PROJECTION);
                glPopMatrix();
                glMatrixMode(GL_MODELVIEW);
                glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
            }
            space = run.space;
        }
        // The first run binds whatever its texture, since the starting 0 is not read from GL.
        if (run.texture != bound || &run == &m_runs.front()) {
            glBindTexture(GL_TEXTURE_2D, run.texture);
            bound = run.texture;
        }
        // A run of one colour takes it as the current colour, as each label did: one attribute
        // less for the driver to fetch and pass on per vertex.
        if (run.oneColour) {
            glDisableClientState(GL_COLOR_ARRAY);
            glColor4fv(m_colours.data() + static_cast<size_t>(run.first) * 4);
        } else {
            glEnableClientState(GL_COLOR_ARRAY);
        }
        glDrawArrays(GL_QUADS, run.first, run.count);
    }
    // The last run may have been in window space, whose projection and viewport are still in
    // force.
    if (space == Space::Window) {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
    if (ownSet) {
        glBlendFunc(static_cast<GLenum>(source), static_cast<GLenum>(destination));
        if (!blend)
            glDisable(GL_BLEND);
    }
}
