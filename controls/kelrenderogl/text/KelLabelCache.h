// Whole labels as one quad: a font's label whose glyphs cover no pixel twice has its covered
// pixels composed once into a block of a label page; drawing it again is one quad of that block,
// the same texels the glyphs' own quads would sample. Every font kind that draws labels through
// the text batch keeps one KelLabelCache, keyed by its label's text as the font reads it.
#pragma once

#include <GL/gl.h>

#include <string>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

class KelTextBatch;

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
//
// The blocks are written into a copy of each page kept in memory and reach the texture in one
// upload of the rows written, just before the batch holding their quads draws (uploadBefore):
// a label placed costs no driver call.
//
// A stream is one page for the labels that find no room in the font's pages (or are more than
// it remembers): each is composed anew whenever it is drawn, one quad like the others, and the
// page is filled again from its start once the batch holding its quads has drawn.
class KelLabelPages {
public:
    static constexpr int kFirstPageSize = 64;
    static constexpr int kPageSize = 1024; // the largest page, and the largest block
    static constexpr size_t kMaxPages = 8; // of the largest size
    // Labels remembered at most, with or without a block: strings that never come back must
    // not grow the memory without end. Also the most misses of a frame remembered. A font's
    // labels past it (or past its pages' room) are not remembered: they go through its stream,
    // each at the cost of one composed block and one quad, however many there are.
    static constexpr size_t kMaxLabels = 32768;
    // Rows a stream keeps free for the next label: fewer, and the batch draws first.
    static constexpr int kStreamReserve = 64;

    explicit KelLabelPages(bool stream = false) : m_stream(stream) {}
    KelLabelPages(const KelLabelPages&) = delete;
    KelLabelPages& operator=(const KelLabelPages&) = delete;
    ~KelLabelPages() { release(); }

    bool full() const { return m_full; }
    // Whether a stream's page has less than kStreamReserve rows left.
    bool crowded() const;
    // Places a width x height block of coverage (rows in the order of the quad's v) into a
    // page of pageSize texels square; false when no page has room or may be made. Only making
    // a page calls the driver (the binding left as it was).
    bool place(int width, int height, const GLubyte* coverage, GLuint* texture, int* u, int* v, int* pageSize);
    // The rows placed since the last upload are uploaded before `batch` draws.
    void uploadBefore(KelTextBatch& batch);
    // Uploads the rows placed since the last upload (the binding left on a page). For the batch.
    void upload();
    // The batch holding the blocks' quads drew (a stream is filled from its start again), or
    // was forgotten. For the batch.
    void drawn();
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
    void _renew();
    bool _nextPage(int width, int height);
    bool _makePage(int size);

    struct Page {
        GLuint texture;
        int size;
        std::vector<GLubyte> texels;          // what the texture holds once uploaded
        int dirtyTop = 0, dirtyBottom = 0;    // the rows placed since the last upload
    };
    bool m_stream;
    bool m_dirty = false;               // rows placed and not yet uploaded
    bool m_renew = false;               // a stream whose next block goes into a new texture
    KelTextBatch* m_uploadIn = nullptr; // the batch that uploads them before it draws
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
// batch.barrier(), for the template below.
void kelDrawLabelsWaiting(KelTextBatch& batch);

// The block is uploaded before `batch` draws.
enum class KelLabelOutcome { Refused, NoRoom, Placed };
KelLabelOutcome kelPlaceLabel(KelLabelPages& pages, const std::vector<KelLabelPiece>& pieces, KelLabel* label,
                              KelTextBatch& batch);

template <typename Key>
class KelLabelCache {
public:
    // A label seen before (counted as drawn from the pages where it has a block, whose rows
    // not yet uploaded are uploaded before `batch` draws), or null.
    const KelLabel* find(const Key& key, KelTextBatch& batch)
    {
        // Most labels not seen before end at a bit of the filter, not in the map's memory.
        m_hashed = &key;
        m_hash = std::hash<Key>{}(key);
        if (!_mayHold(m_hash))
            return nullptr;
        const auto found = m_labels.find(key);
        if (found == m_labels.end())
            return nullptr;
        if (found->second.texture != 0) {
            m_pages.countHit();
            m_pages.uploadBefore(batch);
        }
        return &found->second;
    }
    // Whether a label not seen before may be composed. Not while the pages are full or too many
    // labels are remembered: then it is not remembered either, so that strings that never come
    // back take no memory, and it counts as a label that found no room.
    bool admits(const Key& key)
    {
        if (!m_pages.full() && m_labels.size() < KelLabelPages::kMaxLabels)
            return true;
        m_pages.countMiss(_hash(key));
        return false;
    }
    // Remembers a label that draws glyph by glyph.
    const KelLabel* refuse(const Key& key) { return _remember(key, KelLabel{}); }
    // Composes the pieces into a block of a page, uploaded before `batch` draws, and remembers
    // the label; glyph by glyph where there are none, they overlap or the block exceeds a page.
    // Where no page has room, a block of the stream, not remembered (null where it has none).
    // The texture binding is left as it was.
    const KelLabel* compose(const Key& key, const std::vector<KelLabelPiece>& pieces, KelTextBatch& batch)
    {
        KelLabel label;
        switch (kelPlaceLabel(m_pages, pieces, &label, batch)) {
        case KelLabelOutcome::Refused: return refuse(key);
        case KelLabelOutcome::NoRoom: m_pages.countMiss(_hash(key)); return stream(pieces, batch);
        case KelLabelOutcome::Placed: break;
        }
        return _remember(key, label);
    }
    // A label not admitted: the pieces in a block of the stream, valid until the batch draws,
    // or null (glyph by glyph) where they overlap or the stream has no room.
    const KelLabel* stream(const std::vector<KelLabelPiece>& pieces, KelTextBatch& batch)
    {
        if (kelPlaceLabel(m_stream, pieces, &m_streamed, batch) != KelLabelOutcome::Placed)
            return nullptr;
        return &m_streamed;
    }
    // Before a label that may go through the stream: where the stream is nearly full, the
    // batch draws, and the stream is filled from its start again.
    void makeStreamRoom(KelTextBatch& batch)
    {
        if (!m_stream.crowded())
            return;
        kelDrawLabelsWaiting(batch);
        if (m_stream.crowded())
            m_stream.drawn(); // none of its quads waited
    }
    // The frame is over and no quad of the pages waits in a batch: pages crowded out by labels
    // that never come back are emptied for the ones that do, and the labels forgotten.
    void endFrame()
    {
        if (m_pages.endFrame())
            _forget();
    }
    // Deletes the pages (their context current) and forgets the labels.
    void release()
    {
        m_pages.release();
        m_stream.release();
        _forget();
    }

private:
    // A bit for each label remembered, by its hash (made at the first label).
    static constexpr size_t kFilterBits = size_t{1} << 18;
    size_t _hash(const Key& key) const { return &key == m_hashed ? m_hash : std::hash<Key>{}(key); }
    bool _mayHold(size_t hash) const
    {
        const size_t bit = hash & (kFilterBits - 1);
        return !m_filter.empty() && (m_filter[bit / 64] >> (bit % 64) & 1u) != 0;
    }
    const KelLabel* _remember(const Key& key, const KelLabel& label)
    {
        if (m_filter.empty())
            m_filter.assign(kFilterBits / 64, 0);
        const size_t bit = _hash(key) & (kFilterBits - 1);
        m_filter[bit / 64] |= std::uint64_t{1} << (bit % 64);
        return &(m_labels[key] = label);
    }
    void _forget()
    {
        m_labels.clear();
        std::fill(m_filter.begin(), m_filter.end(), 0);
    }

    std::unordered_map<Key, KelLabel> m_labels;
    KelLabelPages m_pages;
    KelLabelPages m_stream{true};
    KelLabel m_streamed;
    std::vector<std::uint64_t> m_filter;
    const Key* m_hashed = nullptr; // the key find last hashed, and its hash
    size_t m_hash = 0;
};
