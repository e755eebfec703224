// A display-list font: a GDI font made from a font description and turned into 256 OpenGL
// display lists, one per character code 0-255, each drawing its glyph bitmap at the raster
// position and moving the position on by the glyph's advance.
//
// The lists belong to the GL context current while the font is built and destroyed.
#pragma once

#include "kelwin/kelwin.h"

#include <GL/gl.h>

#include <vector>

#include "KelLabelCache.h"
#include "KelRasterPosition.h"
#include "KelTextBatch.h"

#include <string>

class KelDisplayListFont {
public:
    // Never fails; IsValid tells whether the lists can be used. isPointFont has no effect.
    // smooth: the labels drawn through the atlas take the glyphs' grey coverage, in the same
    // cells with the same pen moves; what the lists themselves draw stays 1 bit per pixel.
    KelDisplayListFont(int rendererId, const LOGFONTA* desc, bool isPointFont, HDC hdc, bool smooth = false);
    virtual ~KelDisplayListFont();
    KelDisplayListFont(const KelDisplayListFont&) = delete;
    KelDisplayListFont& operator=(const KelDisplayListFont&) = delete;

    bool IsValid();
    // Makes the font the one drawn (the list base) and the DC's font (for measuring).
    void Activate(HDC hdc);

    // No position check: draws what of the glyph shows, also left of or above the viewport.
    void RenderSingleCharacter(float x, float y, const char* c);
    void RenderSingleCharacter(float x, float y, const WCHAR* c);
    // Refuses negative positions with an error record.
    void RenderString(float x, float y, const char* s, int len);
    void RenderString(float x, float y, const WCHAR* s, int len);

    // RenderString through `batch`: each glyph's bitmap becomes a quad of window pixels from an
    // atlas of the same bitmaps, placed where glBitmap places it, and the raster position moves
    // as the lists move it. Only where the quads give glBitmap's pixels (blending as the renderer
    // sets it, no test or state that treats bitmaps and polygons apart, the font's lists in
    // force, one rounding of the corner whichever way the driver takes): elsewhere the batch
    // draws what waits and the lists draw. `colour` is the raster colour; `dc` the DC the font
    // is selected into (Activate).
    void RenderString(KelTextBatch& batch, HDC dc, float x, float y, const char* s, int len, const float colour[4]);
    void RenderString(KelTextBatch& batch, HDC dc, float x, float y, const WCHAR* s, int len, const float colour[4]);

    const LOGFONTA& logFont() const { return m_logFont; }

    // The frame is over and no quad of the font waits in a batch: label pages crowded out by
    // labels that never come back are emptied for the ones that do (KelLabelCache.h).
    void endFrame();

private:
    // One glyph as its list draws it: glBitmap's size, origin and move, and its place in the atlas.
    struct AtlasGlyph {
        int width = 0, height = 0;
        float xorig = 0, yorig = 0, xmove = 0;
        float s0 = 0, t0 = 0, s1 = 0, t1 = 0;
        int u = 0, v = 0; // its block in the atlas, once placed
        bool placed = false;
        std::vector<unsigned char> bits;     // its rows as GDI gives them: top first, 32-bit aligned
        std::vector<unsigned char> coverage; // once placed: 0-255 a pixel, rows bottom first
    };
    // Where the next glyph goes in an atlas of `side`: rows of glyphs a pixel apart.
    struct Shelf {
        int x = 0, y = 0, row = 0;
        bool add(AtlasGlyph* g, int side);
    };
    // A whole string's bitmaps in one block of a label page, where no two glyphs set the same
    // pixel: (left, top) is the block's lower corner from the first glyph's pen in whole pixels.
    const KelLabel* _label(KelTextBatch& batch, const std::u16string& codes);
    bool _readGlyphBitmaps(HDC dc, std::vector<AtlasGlyph>* glyphs) const;
    bool _placeGlyphs(KelTextBatch& batch);
    bool _growAtlas(KelTextBatch& batch, const std::vector<AtlasGlyph*>& fresh);
    void _setTexCoords(AtlasGlyph* g) const;
    void _expand(AtlasGlyph* g) const;
    bool _quadsAllowed() const;
    bool _startRaster(float x, float y, GLfloat raster[2]);
    // Where each glyph's corner lies from its place in the label (the pen's whole-pixel advance
    // less its origin): the same for all of them (one), or the label is drawn glyph by glyph.
    struct LabelOffset {
        float x = 0, y = 0;
        bool any = false, one = true;
        void see(float ox, float oy)
        {
            if (!any) {
                x = ox;
                y = oy;
                any = true;
            }
            one = one && ox == x && oy == y;
        }
    };
    template <typename Char>
    bool _layOut(const Char* s, int len, const GLfloat raster[2], LabelOffset* offset);
    void _addQuads(KelTextBatch& batch, const LabelOffset& offset);
    template <typename Char>
    bool _renderInto(KelTextBatch& batch, HDC dc, float x, float y, const Char* s, int len, const float colour[4]);
    template <typename Char>
    void _renderString(KelTextBatch& batch, HDC dc, float x, float y, const Char* s, int len, const float colour[4]);
    // The trace record of a string, and whether it may draw (not refused).
    bool _traceString(float x, float y, const char* s, int len);
    bool _traceString(float x, float y, const WCHAR* s, int len);
    // The lists' own drawing of a string.
    void _callString(float x, float y, const char* s, int len);
    void _callString(float x, float y, const WCHAR* s, int len);

    bool _refused(float x, float y);
    void _callCodes(const WCHAR* s, int len);

    int m_iListBase = 0;
    int m_iNumGlyphs = 256;
    LOGFONTA m_logFont;
    HFONT m_hFont = nullptr;
    bool m_bValid = false;
    bool m_smooth = false;
    int m_rendererId;
    // The bitmaps of the glyphs drawn so far as coverage 0 or 255, rows bottom first, in a square
    // texture that grows with them. The bitmaps are read once; a font whose bitmaps cannot be
    // read draws by its lists.
    GLuint m_atlas = 0;
    bool m_atlasTried = false;
    std::vector<AtlasGlyph> m_atlasGlyphs;
    int m_atlasSide = 0;
    int m_atlasLimit = 0; // the largest side
    Shelf m_shelf;
    std::vector<AtlasGlyph*> m_fresh; // the glyphs a label adds to the atlas
    KelLabelCache<std::u16string> m_labels;
    std::vector<KelLabelPiece> m_pieces; // kept from label to label
    // The labels' raster positions without a driver query each: the model, read when the batch
    // last drew (the matrices change only through operations that draw it first), whether it
    // stands for the driver there, whether it has matched the driver since, and whether it ever
    // missed (then the driver places every label).
    KelRasterModel m_rasterModel;
    bool m_rasterModelRead = false;
    bool m_rasterModelMatched = false;
    bool m_rasterModelMissed = false;
    // A label's pen moves, codes and glyph corners, while it is laid out: its quads join the
    // batch once it is known whether a label block stands for them.
    struct Corner {
        float x0, y0;
        const AtlasGlyph* glyph;
    };
    std::vector<float> m_scratchMoves;
    std::u16string m_scratchCodes;
    std::vector<Corner> m_scratchCorners;
};
