// Whole labels as one quad: a font's label whose glyphs cover no pixel twice has its covered
// pixels composed once into a block of a label page; drawing it again is one quad of that block,
// the same texels the glyphs' own quads would sample. Every font kind that draws labels through
// the text batch keeps one KelLabelCache, keyed by its label's text as the font reads it.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <vector>

// Pages of whole labels for the fonts that draw a label as one quad: square alpha textures
// (nearest texel, so that a quad at whole pixels shows its texels one to one), blocks in rows a
// pixel apart; then nothing more is placed. A font's pages grow with what it draws: the first is
// 64 texels square, each next one twice the last (or as large as the block that needs it) up to
// 1024; pages of that size are made up to a limit.
//
// Full pages are emptied again where the labels that come back find no room: a font filled by
// labels that never return (a scrolling time axis, changing values) would otherwise draw the
// ones it does repeat glyph by glyph for good. The font counts, per frame, the labels drawn from
// the pages and the ones that found no room; a label that found none in the frame before as well
// is one that comes back. At the end of a frame (no quad of the pages waiting in a batch) pages
// whose returning labels outnumber the labels drawn from them are emptied: the font forgets its
// labels and the next blocks are written over the old ones in the same textures. Labels that
// never come back do not empty them, nor does a set of labels the pages hold; a set larger than the pages, which
// no emptying can seat, empties them ever more rarely (after 1, 2, 4 ... up to 64 such frames).
class KelLabelPages {
public:
    static constexpr int kFirstPageSize = 64;
    static constexpr int kPageSize = 1024; // the largest page, and the largest block
    static constexpr size_t kMaxPages = 8; // of the largest size
    // Labels remembered at most, with or without a block: strings that never come back must
    // not grow the memory without end. Also the most misses of a frame remembered.
    static constexpr size_t kMaxLabels = 32768;

    KelLabelPages() = default;
    KelLabelPages(const KelLabelPages&) = delete;
    KelLabelPages& operator=(const KelLabelPages&) = delete;
    ~KelLabelPages() { release(); }

    bool full() const { return m_full; }
    // Uploads a width x height block of coverage (rows in the order of the quad's v) into a
    // page of pageSize texels square; false when no page has room or may be made. The binding is
    // left on the page.
    bool place(int width, int height, const GLubyte* coverage, GLuint* texture, int* u, int* v, int* pageSize);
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
    bool _nextPage(int width, int height);
    bool _makePage(int size);

    struct Page {
        GLuint texture;
        int size;
    };
    std::vector<Page> m_pages;
    size_t m_largePages = 0; // pages of kPageSize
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

// A glyph's covered pixels at their place in a label.
struct KelLabelPiece {
    const GLubyte* coverage; // the piece's first texel
    int stride;              // texels from one of its rows to the next
    int x, y;                // its first texel's place in the label's own pixels
    int width, height;
};

// A label's block: where it lies in its page and, in the label's own pixels, where it goes.
struct KelLabel {
    GLuint texture = 0; // 0: the label draws glyph by glyph
    int u = 0, v = 0;
    int left = 0, top = 0, width = 0, height = 0; // top: the block's least y, whichever way y runs
    float s0 = 0, t0 = 0, s1 = 0, t1 = 0;         // the block's texture rectangle
};

// Lays the pieces into one block and places it in `pages`, the binding left as it was: Refused where there are none, two cover one pixel (each glyph's quad blends it on its
// own) or the block exceeds a page; NoRoom where no page has room for it.
enum class KelLabelOutcome { Refused, NoRoom, Placed };
KelLabelOutcome kelPlaceLabel(KelLabelPages& pages, const std::vector<KelLabelPiece>& pieces, KelLabel* label);

template <typename Key>
class KelLabelCache {
public:
    // A label seen before (counted as drawn from the pages where it has a block), or null.
    const KelLabel* find(const Key& key)
    {
        const auto found = m_labels.find(key);
        if (found == m_labels.end())
            return nullptr;
        if (found->second.texture != 0)
            m_pages.countHit();
        return &found->second;
    }
    // Whether a label not seen before may be composed. Not while the pages are full or too many
    // labels are remembered: then it is not remembered either, so that strings that never come
    // back take no memory, and it counts as a label that found no room.
    bool admits(const Key& key)
    {
        if (!m_pages.full() && m_labels.size() < KelLabelPages::kMaxLabels)
            return true;
        m_pages.countMiss(std::hash<Key>{}(key));
        return false;
    }
    // Remembers a label that draws glyph by glyph.
    const KelLabel* refuse(const Key& key) { return &(m_labels[key] = KelLabel{}); }
    // Composes the pieces into a block of a page and remembers the label; glyph by glyph where
    // there are none, they overlap or the block exceeds a page. Null where no page has room.
    // The texture binding is left as it was.
    const KelLabel* compose(const Key& key, const std::vector<KelLabelPiece>& pieces)
    {
        KelLabel label;
        switch (kelPlaceLabel(m_pages, pieces, &label)) {
        case KelLabelOutcome::Refused: return refuse(key);
        case KelLabelOutcome::NoRoom: m_pages.countMiss(std::hash<Key>{}(key)); return nullptr;
        case KelLabelOutcome::Placed: break;
        }
        return &(m_labels[key] = label);
    }
    // The frame is over and no quad of the pages waits in a batch: pages crowded out by labels
    // that never come back are emptied for the ones that do, and the labels forgotten.
    void endFrame()
    {
        if (m_pages.endFrame())
            m_labels.clear();
    }
    // Deletes the pages (their context current) and forgets the labels.
    void release()
    {
        m_pages.release();
        m_labels.clear();
    }

private:
    std::unordered_map<Key, KelLabel> m_labels;
    KelLabelPages m_pages;
};
