#include "KelLabelCache.h"
#include "KelGlTexturing.h"
#include "KelTextBatch.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

namespace {

std::atomic<size_t> s_composed{0}, s_drawn{0}, s_emptied{0};

} // namespace

bool KelLabelPages::crowded() const
{
    return m_stream && !m_pages.empty() && m_y + m_row + 1 + kStreamReserve > m_pages[m_page].size;
}

bool KelLabelPages::place(int width, int height, const GLubyte* coverage, GLuint* texture, int* u, int* v,
                          int* pageSize)
{
    if (m_full || width <= 0 || height <= 0 || width > kPageSize || height > kPageSize)
        return false;
    if (!m_pages.empty() && m_x + width > m_pages[m_page].size) {
        m_y += m_row + 1;
        m_x = 0;
        m_row = 0;
    }
    if ((m_pages.empty() || m_x + width > m_pages[m_page].size || m_y + height > m_pages[m_page].size) &&
        !_nextPage(width, height)) {
        m_full = true;
        return false;
    }
    if (m_renew)
        _renew();
    // A block of an emptied page is written whole over what was there; the texels between the
    // blocks are never sampled by a quad at whole pixels.
    Page& page = m_pages[m_page];
    if (page.texels.empty()) // let go of once filled: all its blocks are forgotten now
        page.texels.assign(static_cast<size_t>(page.size) * page.size, 0);
    *texture = page.texture;
    *pageSize = page.size;
    *u = m_x;
    *v = m_y;
    for (int row = 0; row < height; ++row)
        std::copy(coverage + static_cast<size_t>(row) * width, coverage + static_cast<size_t>(row + 1) * width,
                  page.texels.begin() + static_cast<ptrdiff_t>(m_y + row) * page.size + m_x);
    if (page.dirtyTop >= page.dirtyBottom) {
        page.dirtyTop = m_y;
        page.dirtyBottom = m_y + height;
    } else {
        page.dirtyTop = std::min(page.dirtyTop, m_y);
        page.dirtyBottom = std::max(page.dirtyBottom, m_y + height);
    }
    m_dirty = true;
    m_x += width + 1;
    m_row = std::max(m_row, height);
    if (!m_stream)
        s_composed.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void KelLabelPages::uploadBefore(KelTextBatch& batch)
{
    if (!m_dirty || m_uploadIn == &batch)
        return;
    if (m_uploadIn != nullptr)
        m_uploadIn->forgetUpload(this);
    m_uploadIn = &batch;
    batch.uploadBefore(this);
}

void KelLabelPages::upload()
{
    for (size_t i = 0; i < m_pages.size(); ++i) {
        Page& page = m_pages[i];
        if (page.dirtyTop < page.dirtyBottom) {
            // Whole rows: one copy of consecutive memory.
            kelgl::uploadCoverage(page.texture, 0, page.dirtyTop, page.size, page.dirtyBottom - page.dirtyTop,
                                  page.texels.data() + static_cast<size_t>(page.dirtyTop) * page.size);
            page.dirtyTop = page.dirtyBottom = 0;
        }
        // A page filled is written again only once emptied (or, in a stream, renewed), all its
        // blocks forgotten: its copy in memory is let go of until then.
        if (!m_stream && (i < m_page || m_full))
            std::vector<GLubyte>().swap(page.texels);
    }
    m_dirty = false;
}

void KelLabelPages::drawn()
{
    m_uploadIn = nullptr;
    if (m_stream) {
        // Nothing of the stream waits any more: rows placed and not uploaded stay marked.
        m_page = 0;
        m_x = m_y = m_row = 0;
        m_full = false;
        m_renew = !m_pages.empty();
    }
}

// The stream's next blocks go into a texture of their own: the driver may still be drawing from
// the last one, and writing into a texture it draws from would make it finish first.
void KelLabelPages::_renew()
{
    m_renew = false;
    Page& page = m_pages.front();
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    const GLuint fresh = kelgl::newCoverageTexture(page.size, GL_NEAREST, nullptr);
    if (fresh == 0)
        return; // written over in the old one, then
    if (glIsTexture(page.texture))
        glDeleteTextures(1, &page.texture);
    if (bound == static_cast<GLint>(page.texture))
        glBindTexture(GL_TEXTURE_2D, fresh);
    page.texture = fresh;
    page.dirtyTop = page.dirtyBottom = 0;
}

// On to the next page that holds a width x height block: one emptied before, written over, or a
// new one; a page emptied before that is smaller than the block is passed over until the pages
// are emptied again.
bool KelLabelPages::_nextPage(int width, int height)
{
    size_t next = m_pages.empty() ? 0 : m_page + 1;
    while (next < m_pages.size() && (m_pages[next].size < width || m_pages[next].size < height))
        ++next;
    if (next == m_pages.size()) {
        if (m_stream && !m_pages.empty())
            return false; // one page, filled again once drawn
        int size = m_stream ? kPageSize : m_pages.empty() ? kFirstPageSize : std::min(kPageSize, m_pages.back().size * 2);
        while (size < width || size < height)
            size *= 2;
        if ((size == kPageSize && m_largePages >= kMaxPages) || !_makePage(size))
            return false;
    }
    m_page = next;
    m_x = m_y = m_row = 0;
    return true;
}

bool KelLabelPages::_makePage(int size)
{
    const std::vector<GLubyte> zeros(static_cast<size_t>(size) * size, 0);
    const GLuint page = kelgl::newCoverageTexture(size, GL_NEAREST, zeros.data());
    if (page == 0)
        return false;
    m_pages.push_back(Page{page, size, zeros, 0, 0});
    if (size == kPageSize)
        ++m_largePages;
    return true;
}

void KelLabelPages::release()
{
    if (m_uploadIn != nullptr)
        m_uploadIn->forgetUpload(this);
    m_uploadIn = nullptr;
    m_dirty = false;
    m_renew = false;
    for (const Page& page : m_pages)
        if (glIsTexture(page.texture))
            glDeleteTextures(1, &page.texture);
    m_pages.clear();
    m_largePages = 0;
    m_page = 0;
    m_x = m_y = m_row = 0;
    m_full = false;
    m_hits = 0;
    m_misses.clear();
    m_lastMisses.clear();
    m_returning = 0;
    m_crowded = 0;
    m_patience = 1;
}

void KelLabelPages::countMiss(size_t key)
{
    if (m_misses.size() < kMaxLabels)
        m_misses.push_back(key);
    if (std::binary_search(m_lastMisses.begin(), m_lastMisses.end(), key))
        ++m_returning;
}

bool KelLabelPages::endFrame()
{
    if (m_hits == 0 && m_misses.empty() && m_lastMisses.empty())
        return false;
    s_drawn.fetch_add(m_hits, std::memory_order_relaxed);
    bool emptied = false;
    if (m_returning > m_hits) {
        if (++m_crowded >= m_patience) {
            _empty();
            emptied = true;
            m_crowded = 0;
            m_patience = std::min(m_patience * 2, 64u);
        }
    } else if (m_hits > 0 && m_returning == 0) {
        // What comes back is in the pages: the next crowding empties them at once.
        m_crowded = 0;
        m_patience = 1;
    }
    std::sort(m_misses.begin(), m_misses.end());
    m_lastMisses.swap(m_misses);
    m_misses.clear();
    m_hits = 0;
    m_returning = 0;
    return emptied;
}

void KelLabelPages::_empty()
{
    m_page = 0;
    m_x = m_y = m_row = 0;
    m_full = false;
    s_emptied.fetch_add(1, std::memory_order_relaxed);
}

KelLabelPages::Counts KelLabelPages::counts()
{
    Counts c;
    c.composed = s_composed.load(std::memory_order_relaxed);
    c.drawn = s_drawn.load(std::memory_order_relaxed);
    c.emptied = s_emptied.load(std::memory_order_relaxed);
    return c;
}

void kelDrawLabelsWaiting(KelTextBatch& batch) { batch.barrier(); }

KelLabelOutcome kelPlaceLabel(KelLabelPages& pages, const std::vector<KelLabelPiece>& pieces, KelLabel* label,
                              KelTextBatch& batch)
{
    if (pieces.empty())
        return KelLabelOutcome::Refused;
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const KelLabelPiece& p : pieces) {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x + p.width);
        bottom = std::max(bottom, p.y + p.height);
    }
    const int width = right - left, height = bottom - top;
    if (width > KelLabelPages::kPageSize || height > KelLabelPages::kPageSize)
        return KelLabelOutcome::Refused;
    // Composed where it is kept from label to label: fresh memory for each costs more than the block.
    thread_local std::vector<GLubyte> block;
    block.assign(static_cast<size_t>(width) * height, 0);
    // Pieces whose boxes meet none of the others' are copied as they are; the others are
    // merged texel by texel, refused where two cover one pixel.
    bool apart = true;
    for (size_t i = 0; i < pieces.size() && apart; ++i)
        for (size_t j = i + 1; j < pieces.size() && apart; ++j) {
            const KelLabelPiece &a = pieces[i], &b = pieces[j];
            apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
        }
    for (const KelLabelPiece& p : pieces) {
        if (apart) {
            for (int row = 0; row < p.height; ++row)
                std::memcpy(block.data() + static_cast<size_t>(p.y - top + row) * width + (p.x - left),
                            p.coverage + static_cast<size_t>(row) * p.stride, static_cast<size_t>(p.width));
            continue;
        }
        unsigned twice = 0; // a pixel both cover: without a branch a texel, so that the loop runs wide
        for (int row = 0; row < p.height; ++row) {
            const GLubyte* from = p.coverage + static_cast<size_t>(row) * p.stride;
            GLubyte* to = block.data() + static_cast<size_t>(p.y - top + row) * width + (p.x - left);
            for (int col = 0; col < p.width; ++col) {
                const GLubyte f = from[col], t = to[col];
                twice |= static_cast<unsigned>((f != 0) & (t != 0));
                to[col] = f > t ? f : t;
            }
        }
        if (twice != 0)
            return KelLabelOutcome::Refused;
    }
    int pageSize = 0;
    if (!pages.place(width, height, block.data(), &label->texture, &label->u, &label->v, &pageSize))
        return KelLabelOutcome::NoRoom;
    pages.uploadBefore(batch);
    label->left = left;
    label->top = top;
    label->width = width;
    label->height = height;
    const float scale = 1.0f / static_cast<float>(pageSize);
    label->s0 = static_cast<float>(label->u) * scale;
    label->t0 = static_cast<float>(label->v) * scale;
    label->s1 = static_cast<float>(label->u + width) * scale;
    label->t1 = static_cast<float>(label->v + height) * scale;
    return KelLabelOutcome::Placed;
}
