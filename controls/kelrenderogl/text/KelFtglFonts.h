// The FTGL fonts of the renderer: a texture font, a bitmap font and a pixmap font over one
// TrueType file, on FTGL's own FTFont machinery (glyph containers, kerning, string layout).
//
// What they add to FTGL's stock classes, each through the glyphs they make (MakeGlyph):
// - a character width apart from the height (setCharSize), applied to the face before every
//   glyph is rasterised, since FTGL's FaceSize sets the height alone;
// - a texture font whose glyphs may be rasterised in FreeType's 1-bit mode (crisp small labels)
//   and whose quads are laid out for the renderer's y-down 2D coordinates: the model-view origin
//   is on the baseline, a glyph spans from its bearing above the baseline downward.
// Length-limited measuring and drawing are FTGL's own (BBox and Render with a length).
#pragma once

#include <FTGL/ftgl.h>

#include "KelDrawQueue.h"
#include "KelLabelCache.h"
#include "KelTextBatch.h"

#include <mutex>
#include <string>
#include <vector>

// The size every glyph of a font is made at, and the face it was set on.
class KelGlyphSize {
public:
    // widthPoints 0: as high as wide, FreeType's own choice.
    void set(unsigned widthPoints, unsigned heightPoints, unsigned resolution);
    // Re-rasterises the slot's glyph at the separate width when one is set, before the glyph
    // object is made from it; false when FreeType refuses.
    bool apply(FT_GlyphSlot slot, FT_Int loadFlags);

private:
    unsigned m_width = 0, m_height = 0, m_resolution = 72;
    FT_Face m_sizedFace = nullptr;
};

// Loads glyphs with hinting: whole-pixel advances, so a string's pixels do not depend on
// where its pen stands within a pixel.
constexpr FT_Int kKelGlyphLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP;

// Sets width and height (points at `resolution` dots per inch) on one of the fonts below;
// false on a FreeType error, also when the file did not open.
bool kelSetCharSize(FTFont* font, unsigned widthPoints, unsigned heightPoints, unsigned resolution);

// FTGL keeps process-wide state (the FreeType library its faces open in, the registry that
// closes faces left open at exit) and guards none of it, while renderers on several threads
// make and drop fonts at once: fonts are made and dropped one at a time. Each font has this as
// its first base, so the lock is taken before FTGL's part is built and let go when the font's
// own constructor ends; its destructor takes it again, and it is let go once FTGL's part is
// gone. Drawing with a font made is the font's own thread's business and takes no lock.
class KelFtglSerial {
protected:
    KelFtglSerial() { lock().lock(); }
    ~KelFtglSerial() { lock().unlock(); }
    KelFtglSerial(const KelFtglSerial&) = delete;
    KelFtglSerial& operator=(const KelFtglSerial&) = delete;
    static void constructed() { lock().unlock(); }
    static void destroying() { lock().lock(); }

private:
    static std::recursive_mutex& lock();
};

// FTGL's stock bitmap and pixmap fonts, their glyphs made from the slot at the separate width.
template <class StockFont>
class KelFtglSizedFont : private KelFtglSerial, public StockFont {
public:
    explicit KelFtglSizedFont(const char* path) : StockFont(path)
    {
        this->GlyphLoadFlags(kKelGlyphLoadFlags);
        constructed();
    }
    ~KelFtglSizedFont() override { destroying(); }
    KelGlyphSize& glyphSize() { return m_size; }

protected:
    FTGlyph* MakeGlyph(FT_GlyphSlot slot) override
    {
        if (!m_size.apply(slot, kKelGlyphLoadFlags))
            return nullptr;
        return StockFont::MakeGlyph(slot);
    }

private:
    KelGlyphSize m_size;
};

using KelFtglBitmapFont = KelFtglSizedFont<FTBitmapFont>;
using KelFtglPixmapFont = KelFtglSizedFont<FTPixmapFont>;

// Glyph coverage lives in alpha texture pages shared by the glyphs, rows filled left to right.
// The textures belong to the GL context current while the glyphs are made and drawn.
class KelFtglTextureFont : private KelFtglSerial, public FTFont {
public:
    KelFtglTextureFont(const char* path, bool monochrome);
    ~KelFtglTextureFont() override;
    KelFtglTextureFont(const KelFtglTextureFont&) = delete;
    KelFtglTextureFont& operator=(const KelFtglTextureFont&) = delete;

    KelGlyphSize& glyphSize() { return m_size; }
    bool monochrome() const { return m_monochrome; }
    // The queue the glyph quads of Render wait in: the renderer's, or one of the font's own for a
    // font used alone.
    void drawThrough(KelDrawQueue& queue) { m_queue = &queue; }
    size_t pageCount() const { return m_pages.size(); }

    // Draws with blending on for the call; the enables, blend function and texture binding come
    // back as they were.
    FTPoint Render(const char* s, const int len = -1, FTPoint position = FTPoint(), FTPoint spacing = FTPoint(),
                   int renderMode = FTGL::RENDER_ALL) override;
    FTPoint Render(const wchar_t* s, const int len = -1, FTPoint position = FTPoint(), FTPoint spacing = FTPoint(),
                   int renderMode = FTGL::RENDER_ALL) override;

    // Lays the string out from (x, y) and adds its quads to `batch` instead of drawing them
    // (blending, texturing and the binding are the batch's to set when it draws). Only where
    // every corner falls on a whole pixel: elsewhere the linear filter's weights would follow
    // the rounding of the moved translation. False, with nothing added, for any other string.
    // labelPages false: glyph by glyph, never one quad of a label page (a label off the grid).
    bool RenderInto(KelTextBatch& batch, float x, float y, const wchar_t* s, int len, bool labelPages = true);
    // The frame is over and no quad of the font waits in a batch: label pages crowded out by
    // labels that never come back are emptied for the ones that do (KelLabelCache.h).
    void endFrame();

    // A place for a w x h block of coverage: the page's texture and the block's corner, or
    // texture 0 when no page can hold it. Used by the glyphs as they are made.
    struct Slot {
        unsigned texture;
        int x, y;
        int pageSize;
    };
    Slot reserve(int w, int h);
    // A glyph quad for the string being drawn: (x0, y0)-(x1, y1) showing (u0, v0)-(u1, v1) of
    // a page. The quads wait in the draw queue, drawn at each page change and at the end.
    void addQuad(unsigned texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1);
    // While RenderInto lays out: a glyph's coverage (width x height, rows top first) with its
    // quad's corner at (x0, y0).
    void addPiece(const std::vector<unsigned char>* coverage, int width, int height, float x0, float y0);

protected:
    FTGlyph* MakeGlyph(FT_GlyphSlot slot) override;

private:
    struct Page {
        unsigned texture;
        int size;
    };
    bool _addPage(int minSize);
    template <typename Char>
    FTPoint _render(const Char* s, int len, FTPoint position, FTPoint spacing, int renderMode);

    KelGlyphSize m_size;
    bool m_monochrome;
    std::vector<Page> m_pages;
    int m_penX = 0, m_penY = 0, m_rowHeight = 0;
    KelDrawQueue m_ownQueue;
    KelDrawQueue* m_queue = &m_ownQueue;
    KelTextBatch* m_sink = nullptr; // set while RenderInto lays out: addQuad keeps the quads aside
    struct SinkQuad {
        unsigned texture;
        float x0, y0, x1, y1, u0, v0, u1, v1;
    };
    std::vector<SinkQuad> m_sinkQuads; // kept from label to label
    bool m_sinkWhole = true; // every quad added since RenderInto began lies on whole pixels
    struct Piece {
        const std::vector<unsigned char>* coverage;
        int width, height;
        float x0, y0;
    };
    std::vector<Piece> m_pieces; // the glyphs RenderInto laid out
    // Whole labels as one quad of a label page, where no pixel is covered by two glyphs.
    const KelLabel* _label(KelTextBatch& batch, const std::wstring& key);
    void _addLabel(KelTextBatch& batch, const KelLabel& label, float x, float y);
    KelLabelCache<std::wstring> m_labels;
    std::wstring m_key; // kept from label to label
    std::vector<KelLabelPiece> m_labelPieces; // kept from label to label
};
