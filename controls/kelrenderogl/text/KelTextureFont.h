// Glyph-texture fonts (font kind 6): each character is rendered once, on first use, by GDI or
// GDI+ into a staging bitmap; its coverage goes into a 256 x 256 GL_ALPHA atlas page and the
// glyph's cell, ink box, texture rectangles and advance into the glyph map. Text is then one
// textured quad per character: a UTF-16 unit, so that each half of a surrogate pair draws, and
// measures, as the replacement character.
//
// How the renderer uses it:
//   - Create with the cache entry's description (kept by pointer: the entry outlives the font),
//     the renderer's GDI switch and a private GDI+ font or null (the font takes it over), with
//     the renderer's context current. Check IsValid(): a font whose height is 0 or above
//     kMaxHeight, or whose GDI or GDI+ objects cannot be made, writes an "ERROR" record and is
//     not valid; the cache deletes it and the activation fails.
//   - 2D text: make the model-view origin the text position (whole pixels), enable
//     GL_TEXTURE_2D and the current colour, then RenderText(s, len); the text position is
//     m_height72 pixels below the top of the glyph cells. The quads use the blending the
//     context has on. len -1 draws to the terminator.
//   - Measuring: GetTextExtent (GDI or GDI+, like the glyph rendering), m_lineSpacing and
//     m_cellDescent for the line step and the alignment; MeasureGlyphs and m_height72 for 3D
//     text, which draws each glyph with RenderGlyph(..., screenForm = false): anti-aliased,
//     linear filtering, ink-box quads.
//   - SetGdiRendering(gdi) for feature 66: switches every glyph-texture font of the process
//     and drops this font's glyphs, which are rendered again on next use.
//   - Delete with the context current: the pages' textures go with the font.
// A glyph whose cell is larger than a page is stored shrunk to fit and drawn stretched back over
// its cell. One whose cell does not fit the staging bitmap (a glyph more than twice as wide as
// the font is high) is not stored: it writes one "ERROR" record, draws nothing and advances the
// pen by its advance.
#pragma once

#include "kelwin/kelwin.h"

#include <GL/gl.h>

#include <atomic>
#include <string>
#include <vector>

#include "KelLabelCache.h"
#include "KelTextBatch.h"

class CTextureFont {
public:
    static constexpr int kPageSize = 256;
    // Above this height the staging bitmap (2 x 4 heights of 32-bit pixels) is refused.
    static constexpr int kMaxHeight = 1000;

    // smooth: 2D glyphs rendered anti-aliased, as 3D text's are (GDI rendering through an
    // anti-aliased GDI font), instead of 1 bit per pixel; the cells, ink boxes and advances stay.
    CTextureFont(const LOGFONTA* desc, bool gdiRendering, GpFont* privateFont, bool smooth = false);
    ~CTextureFont();
    CTextureFont(const CTextureFont&) = delete;
    CTextureFont& operator=(const CTextureFont&) = delete;

    bool IsValid() const { return m_valid; }

    void PrepareGlyphs(const WCHAR* s, int len, bool screenForm);
    void RenderGlyph(int* penY, int* penX, WCHAR code, int* boundTexture, bool screenForm);
    void RenderText(const char* s, int len);
    void RenderText(const WCHAR* s, int len);
    // Whether every character of the string has its glyph already.
    bool HasGlyphs(const WCHAR* s, int len) const;
    // RenderText from (x, y) into `batch`: the same quads, added instead of drawn. Where the
    // blending in force leaves a pixel of coverage 0 as it was (sourceAlphaBlending), each quad
    // is cut down to the glyph's covered pixels and a glyph without any draws none.
    // labelPages false: glyph by glyph, never one quad of a label page (single characters).
    void RenderInto(KelTextBatch& batch, int x, int y, const WCHAR* s, int len, bool sourceAlphaBlending,
                    bool labelPages = true);
    // The frame is over and no quad of the font waits in a batch: label pages crowded out by
    // labels that never come back are emptied for the ones that do (KelLabelCache.h).
    void endFrame();
    void GetTextExtent(const char* s, int len, int* width, int* height);
    void GetTextExtent(const WCHAR* s, int len, int* width, int* height);
    void MeasureGlyphs(const WCHAR* s, int len, int* width, int* height, int* top);
    void SetGdiRendering(bool gdi);

    // The pages' texture names, oldest first.
    const std::vector<GLuint>& TextureNames() const { return m_textureNames; }
    // How many characters have been rasterised since the font was made or switched.
    int RasterizedCount() const { return m_rasterized; }

    int m_height72 = 0;
    int m_lineSpacing = 0;
    int m_cellDescent = 0;

    static std::atomic<bool> s_gdiGlyphRendering; // set by any renderer, on any thread

private:
    struct GlyphPage {
        GLuint texture = 0;
        int penX = 0;
        int penY = 0;
        int rowHeight = 0;
    };
    struct Glyph {
        GlyphPage* page = nullptr; // null: not stored, nothing drawn
        float texLeft = 0, texTop = 0, texRight = 0, texBottom = 0;
        float inkTexLeft = 0, inkTexTop = 0, inkTexRight = 0, inkTexBottom = 0;
        int cellW = 0, cellH = 0;
        int inkLeft = 0, inkRight = 0, inkTop = 0, inkBottom = 0;
        int advance = 0;
        bool inked = false;
        // The pixels of the cell whose coverage is not 0 (inclusive), where the cell is stored at
        // its own size; unset (right below left) for a cell stored shrunk.
        int coverLeft = 0, coverTop = 0, coverRight = -1, coverBottom = -1;
        std::vector<GLubyte> coverage; // the cell's coverage, kept where it is stored at its own size
        int code = 0;
        Glyph* next = nullptr;
    };
    static constexpr int kBuckets = 200;

    Glyph* _find(int code) const;
    void _insert(Glyph* glyph);
    void _clearGlyphs();
    void _rasterizeGlyph(int code, bool screenForm);
    struct CellInk {
        int left, right, top, bottom; // covered pixels, inclusive; right below left: none
        int rightmost;
    };
    CellInk _readCell(int cellW, int cellH, std::vector<GLubyte>* alpha) const;
    // rightmost >= 0: the scanned width the glyph's 1-bit rendering gave, kept for its advance.
    void _storeCell(Glyph* glyph, int cellW, int cellH, int rightmost = -1);
    static void _widenInk(CellInk* ink, int cellW, int cellH);
    static std::vector<GLubyte> _shrink(const std::vector<GLubyte>& alpha, int width, int height, int shrink);
    bool _renderCell(int code, int& cellW, int& cellH);
    // The character drawn again over the cell _renderCell measured, anti-aliased.
    bool _redrawSmooth(int code);
    int _advance(int code, int rightmost) const;
    void _addPage();
    void _releaseTextures();
    bool _makeStaging();
    void _freeStaging();
    template <typename Char>
    void _renderText(const Char* s, int len);

    // Labels drawn as one quad where their glyphs cover no pixel twice (KelLabelCache.h).
    const KelLabel* _label(KelTextBatch& batch, const WCHAR* s, int len);
    KelLabelCache<std::u16string> m_labels;
    std::u16string m_key; // kept from label to label
    std::vector<KelLabelPiece> m_pieces; // kept from label to label

    const LOGFONTA* m_desc;
    bool m_valid = false;
    int m_stagingWidth = 0;
    int m_stagingHeight = 0;
    GpBitmap* m_stagingBitmap = nullptr;
    GpGraphics* m_graphics = nullptr;
    GpSolidFill* m_brush = nullptr;
    GpFont* m_gdipFont = nullptr;
    HFONT m_hFont = nullptr;
    bool m_smooth = false;
    HFONT m_hSmoothFont = nullptr; // m_hFont anti-aliased, for smooth GDI rendering
    std::vector<GLuint> m_textureNames;
    std::vector<GlyphPage*> m_pages;
    GlyphPage* m_page = nullptr;
    Glyph* m_glyphs[kBuckets] = {};
    int m_rasterized = 0;
};
