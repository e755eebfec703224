#define KEL_LOG_SOURCE "KelDisplayListFont"

#include "KelDisplayListFont.h"
#include "KelGlState.h"
#include "KelGlTexturing.h"
#include "KelLog.h"
#include "KelRasterPosition.h"
#include "KelTextBatch.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

KelDisplayListFont::KelDisplayListFont(int rendererId, const LOGFONTA* desc, bool, HDC hdc, bool smooth)
    : m_smooth(smooth), m_rendererId(rendererId)
{
    KEL_LOG(kellog::kFontTrace, m_rendererId, "<--->\n");
    memcpy(&m_logFont, desc, sizeof(m_logFont));
    KEL_LOG(kellog::kFontDetail, m_rendererId,
            "Creating Font H=%d, W=%d, Name=%.32s, CharSet=%d, ClipPrec=%d, Esc=%d, Ital=%d, Or=%d, OutPrec=%d, "
            "P&F=%d, Qual=%d, StkOut=%d, Undr=%d, Weight=%d\n",
            m_logFont.lfHeight, m_logFont.lfWidth, m_logFont.lfFaceName, m_logFont.lfCharSet,
            m_logFont.lfClipPrecision, m_logFont.lfEscapement, m_logFont.lfItalic, m_logFont.lfOrientation,
            m_logFont.lfOutPrecision, m_logFont.lfPitchAndFamily, m_logFont.lfQuality, m_logFont.lfStrikeOut,
            m_logFont.lfUnderline, m_logFont.lfWeight);
    m_hFont = CreateFontIndirectA(&m_logFont);
    if (m_hFont == nullptr)
        return;
    SelectObject(hdc, m_hFont);
    m_iListBase = static_cast<int>(glGenLists(m_iNumGlyphs));
    kelgl::dropError();
    if (wglUseFontBitmapsA(hdc, 0, static_cast<DWORD>(m_iNumGlyphs), static_cast<DWORD>(m_iListBase))) {
        m_bValid = true;
        KEL_LOG(kellog::kFontDetail, m_rendererId, "Successfully created hardware font. base=%d, glyphs=%d\n",
                m_iListBase, m_iNumGlyphs);
    } else {
        m_bValid = false;
        KEL_LOG(kellog::kError, m_rendererId, "ERROR!!! wglUseFontBitmaps returned an error %d. base=%d, glyphs=%d\n",
                static_cast<int>(GetLastError()), m_iListBase, m_iNumGlyphs);
    }
}

KelDisplayListFont::~KelDisplayListFont()
{
    KEL_LOG(kellog::kFontTrace, m_rendererId, "<---> m_iListBase=%d,m_iNumGlyphs=%d\n", m_iListBase, m_iNumGlyphs);
    if (m_iListBase != 0)
        glDeleteLists(static_cast<GLuint>(m_iListBase), m_iNumGlyphs);
    if (m_atlas != 0)
        glDeleteTextures(1, &m_atlas);
    m_labels.release();
    if (m_hFont != nullptr) {
        DeleteObject(m_hFont);
        m_hFont = nullptr;
    }
}

bool KelDisplayListFont::IsValid()
{
    const GLboolean isList = m_iListBase != 0 ? glIsList(static_cast<GLuint>(m_iListBase)) : GL_FALSE;
    const bool result = m_bValid && m_hFont != nullptr && m_iListBase != 0 && isList == GL_TRUE;
    KEL_LOG(kellog::kFontDetail, m_rendererId, "Info: b=%d, h=%u, base=%d, IsList=%d, return = %d\n", m_bValid ? 1 : 0,
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_hFont)), m_iListBase, isList, result ? 1 : 0);
    return result;
}

void KelDisplayListFont::Activate(HDC hdc)
{
    KEL_LOG(kellog::kFontTrace, m_rendererId, "<---> Base = %d\n", m_iListBase);
    glListBase(static_cast<GLuint>(m_iListBase));
    SelectObject(hdc, m_hFont);
}

void KelDisplayListFont::RenderSingleCharacter(float x, float y, const char* c)
{
    KEL_LOG(kellog::kFontTrace, m_rendererId, "<---> Base = %d\n", m_iListBase);
    if (c == nullptr)
        return;
    kelRasterPosition(x, y);
    glCallLists(1, GL_UNSIGNED_BYTE, c);
}

void KelDisplayListFont::RenderSingleCharacter(float x, float y, const WCHAR* c)
{
    KEL_LOG(kellog::kFontTrace, m_rendererId, "<---> Base = %d\n", m_iListBase);
    if (c == nullptr)
        return;
    kelRasterPosition(x, y);
    _callCodes(c, 1);
}

bool KelDisplayListFont::_refused(float x, float y)
{
    if (x >= 0.0f && y >= 0.0f)
        return false;
    KEL_LOG(kellog::kError, m_rendererId, "BAD TEXT DRAW. fInX=%f, fInY=%f\n", static_cast<double>(x),
            static_cast<double>(y));
    return true;
}

bool KelDisplayListFont::_traceString(float x, float y, const char* s, int len)
{
    KEL_LOG(kellog::kFontTrace, m_rendererId, "<---> Base = %d, %f/%f, str=%.*s\n", m_iListBase,
            static_cast<double>(x), static_cast<double>(y), len > 0 ? len : 0, s != nullptr ? s : "");
    return s != nullptr && len > 0 && !_refused(x, y);
}

bool KelDisplayListFont::_traceString(float x, float y, const WCHAR* s, int len)
{
    KEL_LOG(kellog::kFontTrace, m_rendererId, "<---> Base = %d, %f/%f, str=(%d wide characters)\n", m_iListBase,
            static_cast<double>(x), static_cast<double>(y), len);
    return s != nullptr && len > 0 && !_refused(x, y);
}

void KelDisplayListFont::_callString(float x, float y, const char* s, int len)
{
    kelRasterPosition(x, y);
    glCallLists(len, GL_UNSIGNED_BYTE, s);
}

void KelDisplayListFont::_callString(float x, float y, const WCHAR* s, int len)
{
    kelRasterPosition(x, y);
    _callCodes(s, len);
}

void KelDisplayListFont::RenderString(float x, float y, const char* s, int len)
{
    if (_traceString(x, y, s, len))
        _callString(x, y, s, len);
}

void KelDisplayListFont::RenderString(float x, float y, const WCHAR* s, int len)
{
    if (_traceString(x, y, s, len))
        _callString(x, y, s, len);
}

// Only codes 0-255 have lists in this font; a larger code would call a list of whatever else
// owns that name (another font, a tessellated polygon), so such characters draw nothing.
void KelDisplayListFont::_callCodes(const WCHAR* s, int len)
{
    std::vector<GLushort> codes;
    codes.reserve(static_cast<size_t>(len));
    for (int i = 0; i < len; ++i)
        if (s[i] < 256)
            codes.push_back(static_cast<GLushort>(s[i]));
    if (!codes.empty())
        glCallLists(static_cast<GLsizei>(codes.size()), GL_UNSIGNED_SHORT, codes.data());
}

// The glyphs as GetGlyphOutlineA gives them, the bitmaps wglUseFontBitmapsA put into the lists
// (or, smooth, their grey renderings, which move the pen as the lists do): their metrics and rows.
bool KelDisplayListFont::_readGlyphBitmaps(HDC dc, std::vector<AtlasGlyph>* glyphs) const
{
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    const UINT format = m_smooth ? GGO_GRAY8_BITMAP : GGO_BITMAP;
    HGDIOBJ previous = SelectObject(dc, m_hFont);
    bool ok = previous != nullptr;
    // One call a glyph where the buffer is large enough (rasterising is the cost), else two.
    std::vector<unsigned char> buffer(static_cast<size_t>(64) * 1024);
    for (size_t code = 0; ok && code < glyphs->size(); ++code) {
        GLYPHMETRICS metrics{};
        DWORD size = GetGlyphOutlineA(dc, static_cast<UINT>(code), format, &metrics,
                                      static_cast<DWORD>(buffer.size()), buffer.data(), &identity);
        if (size == GDI_ERROR) {
            size = GetGlyphOutlineA(dc, static_cast<UINT>(code), format, &metrics, 0, nullptr, &identity);
            if (size == GDI_ERROR || size <= buffer.size()) {
                ok = false;
                break;
            }
            buffer.resize(size);
            ok = GetGlyphOutlineA(dc, static_cast<UINT>(code), format, &metrics, size, buffer.data(),
                                  &identity) == size;
        }
        AtlasGlyph& glyph = (*glyphs)[code];
        glyph.xmove = static_cast<float>(metrics.gmCellIncX);
        if (!ok || size == 0 || metrics.gmBlackBoxX == 0 || metrics.gmBlackBoxY == 0)
            continue;
        glyph.width = static_cast<int>(metrics.gmBlackBoxX);
        glyph.height = static_cast<int>(metrics.gmBlackBoxY);
        glyph.xorig = static_cast<float>(-metrics.gmptGlyphOrigin.x);
        glyph.yorig = static_cast<float>(glyph.height - metrics.gmptGlyphOrigin.y);
        glyph.bits.assign(buffer.begin(), buffer.begin() + size);
    }
    if (previous != nullptr)
        SelectObject(dc, previous);
    return ok;
}

bool KelDisplayListFont::Shelf::add(AtlasGlyph* g, int side)
{
    if (x + g->width > side) {
        x = 0;
        y += row + 1;
        row = 0;
    }
    if (x + g->width > side || y + g->height > side)
        return false;
    g->u = x;
    g->v = y;
    x += g->width + 1;
    row = std::max(row, g->height);
    return true;
}

// A glyph's bits as coverage 0 or 255 (grey levels 0-64 scaled to 0-255 when smooth); the
// bitmap's rows come top first, the atlas holds them bottom first, as glBitmap.
void KelDisplayListFont::_expand(AtlasGlyph* g) const
{
    const size_t pitch =
        m_smooth ? static_cast<size_t>((g->width + 3) / 4) * 4 : static_cast<size_t>((g->width + 31) / 32) * 4;
    g->coverage.assign(static_cast<size_t>(g->width) * g->height, 0);
    if (g->bits.size() < pitch * static_cast<size_t>(g->height))
        return;
    for (int row = 0; row < g->height; ++row) {
        const unsigned char* source = g->bits.data() + static_cast<size_t>(g->height - 1 - row) * pitch;
        unsigned char* target = g->coverage.data() + static_cast<size_t>(row) * g->width;
        for (int c = 0; c < g->width; ++c)
            target[c] = m_smooth ? static_cast<unsigned char>(std::min(64, static_cast<int>(source[c])) * 255 / 64)
                                 : ((source[c >> 3] & (0x80 >> (c & 7))) != 0 ? 255 : 0);
    }
    std::vector<unsigned char>().swap(g->bits);
}

void KelDisplayListFont::_setTexCoords(AtlasGlyph* g) const
{
    const float scale = 1.0f / static_cast<float>(m_atlasSide);
    g->s0 = static_cast<float>(g->u) * scale;
    g->t0 = static_cast<float>(g->v) * scale;
    g->s1 = static_cast<float>(g->u + g->width) * scale;
    g->t1 = static_cast<float>(g->v + g->height) * scale;
}

// The laid-out label's glyphs that the atlas does not hold yet, into it: after the last one, or
// into a larger atlas; false where no atlas up to the limit holds them.
bool KelDisplayListFont::_placeGlyphs(KelTextBatch& batch)
{
    m_fresh.clear();
    for (const Corner& c : m_scratchCorners) {
        AtlasGlyph* g = &m_atlasGlyphs[static_cast<size_t>(c.glyph - m_atlasGlyphs.data())];
        if (!g->placed && std::find(m_fresh.begin(), m_fresh.end(), g) == m_fresh.end())
            m_fresh.push_back(g);
    }
    if (m_fresh.empty())
        return true;
    Shelf shelf = m_shelf;
    bool fits = m_atlas != 0;
    for (size_t i = 0; fits && i < m_fresh.size(); ++i)
        fits = shelf.add(m_fresh[i], m_atlasSide);
    if (!fits)
        return _growAtlas(batch, m_fresh);
    m_shelf = shelf;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    for (AtlasGlyph* g : m_fresh) {
        _expand(g);
        g->placed = true;
        _setTexCoords(g);
        kelgl::uploadCoverage(m_atlas, g->u, g->v, g->width, g->height, g->coverage.data());
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return true;
}

// The glyphs placed so far and `fresh` on the smallest square side that holds them all, from 64
// and at least twice the last, in a new texture; the quads waiting in the batch point into the
// old one, so they are drawn first.
bool KelDisplayListFont::_growAtlas(KelTextBatch& batch, const std::vector<AtlasGlyph*>& fresh)
{
    for (AtlasGlyph* g : fresh)
        g->placed = true;
    int side = std::max(64, m_atlasSide * 2);
    Shelf shelf;
    for (;; side *= 2) {
        if (side > m_atlasLimit) {
            for (AtlasGlyph* g : fresh)
                g->placed = false;
            return false;
        }
        shelf = Shelf();
        bool fits = true;
        for (size_t i = 0; fits && i < m_atlasGlyphs.size(); ++i)
            fits = !m_atlasGlyphs[i].placed || shelf.add(&m_atlasGlyphs[i], side);
        if (fits)
            break;
    }
    batch.barrier();
    if (m_atlas != 0)
        glDeleteTextures(1, &m_atlas);
    m_atlasSide = side;
    m_shelf = shelf;
    std::vector<unsigned char> pixels(static_cast<size_t>(side) * side, 0);
    for (AtlasGlyph& g : m_atlasGlyphs) {
        if (!g.placed)
            continue;
        if (g.coverage.empty())
            _expand(&g);
        _setTexCoords(&g);
        for (int row = 0; row < g.height; ++row)
            std::copy_n(g.coverage.data() + static_cast<size_t>(row) * g.width, g.width,
                        pixels.data() + static_cast<size_t>(g.v + row) * side + g.u);
    }
    m_atlas = kelgl::newCoverageTexture(side, GL_NEAREST, pixels.data());
    return m_atlas != 0;
}

// A bitmap's fragment has the raster colour and meets the per-fragment tests; a quad's fragment
// has its texel's alpha too (0 outside the glyph's pixels, which SRC_ALPHA blending leaves
// unchanged) and meets the polygon state as well. Where any of that could tell them apart, the
// lists draw.
bool KelDisplayListFont::_quadsAllowed() const
{
    if (!kelgl::blendEnabled() || !kelgl::ownBlendFunction())
        return false;
    GLint base = 0;
    glGetIntegerv(GL_LIST_BASE, &base);
    if (base != m_iListBase)
        return false;
    if (kelgl::anyEnabled({GL_TEXTURE_2D, GL_ALPHA_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_FOG, GL_LIGHTING,
                           GL_COLOR_LOGIC_OP, GL_CULL_FACE, GL_POLYGON_STIPPLE, GL_POLYGON_SMOOTH,
                           GL_POLYGON_OFFSET_FILL}))
        return false;
    return kelgl::polygonsFilled();
}

// The window position the lists would start the label from; false where it is not valid.
// The batch sets the raster position the lists leave when it draws; until then only the
// position the lists would start from matters, and the model gives it once it has given the
// driver's own in these matrices.
bool KelDisplayListFont::_startRaster(float x, float y, GLfloat raster[2])
{
    float modelX = 0, modelY = 0;
    const bool modelled = m_rasterModelRead && m_rasterModel.place(x, y, &modelX, &modelY);
    if (modelled && m_rasterModelMatched) {
        raster[0] = modelX;
        raster[1] = modelY;
        return true;
    }
    kelRasterPosition(x, y);
    GLint valid = GL_FALSE;
    GLfloat position[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
    raster[0] = position[0];
    raster[1] = position[1];
    if (modelled) {
        m_rasterModelMatched = valid == GL_TRUE && raster[0] == modelX && raster[1] == modelY;
        m_rasterModelMissed = !m_rasterModelMatched;
        m_rasterModelRead = m_rasterModelMatched;
    }
    return valid == GL_TRUE;
}

template <typename Char>
bool KelDisplayListFont::_renderInto(KelTextBatch& batch, HDC dc, float x, float y, const Char* s, int len,
                                     const float colour[4])
{
    if (!m_atlasTried) {
        m_atlasTried = true;
        std::vector<AtlasGlyph> glyphs(static_cast<size_t>(m_iNumGlyphs));
        m_atlasLimit = std::min(kelgl::contextLimits().maxTextureSize, 4096);
        if (m_bValid && _readGlyphBitmaps(dc, &glyphs))
            m_atlasGlyphs = std::move(glyphs);
    }
    if (!m_bValid || m_atlasGlyphs.empty())
        return false;
    m_labels.makeStreamRoom(batch);
    if (!batch.bitmapStateChecked(this)) {
        if (!_quadsAllowed())
            return false;
        batch.setBitmapStateChecked(this);
        m_rasterModelRead = !m_rasterModelMissed && m_rasterModel.read();
        m_rasterModelMatched = false;
    }
    GLfloat raster[2] = {0, 0};
    if (!_startRaster(x, y, raster)) {
        // The lists draw nothing and leave the position where the call put it.
        batch.clearRasterMoves();
        return true;
    }
    LabelOffset offset;
    if (!_layOut(s, len, raster, &offset) || !_placeGlyphs(batch))
        return false;
    _addQuads(batch, offset);
    batch.setRasterMoves(x, y, m_scratchMoves, colour);
    return true;
}

// The label's pen moves, codes and glyph corners from the window position `raster` into the
// scratch buffers (kept from label to label: fresh memory for each would cost more than the
// label's layout); false where the driver could round a corner either way.
template <typename Char>
bool KelDisplayListFont::_layOut(const Char* s, int len, const GLfloat raster[2], LabelOffset* offset)
{
    m_scratchMoves.clear();
    m_scratchCodes.clear();
    m_scratchCorners.clear();
    float rx = raster[0];
    const float ry = raster[1];
    int cum = 0;
    for (int i = 0; i < len; ++i) {
        const auto code = static_cast<std::make_unsigned_t<Char>>(s[i]);
        if (code >= m_atlasGlyphs.size())
            continue; // no list: the lists draw nothing for it either
        m_scratchCodes.push_back(static_cast<char16_t>(code));
        const AtlasGlyph& g = m_atlasGlyphs[code];
        if (g.width > 0 && g.height > 0) {
            // glBitmap's corner, by the two roundings the driver may take (one glyph at a time,
            // or a glyph atlas of its own for a whole call); where they part, the lists draw.
            const float epsilon = 0.0001f;
            const float x0 = std::floor(rx + epsilon - g.xorig), y0 = std::floor(ry + epsilon - g.yorig);
            if (x0 != std::floor(rx - g.xorig + epsilon) || y0 != std::floor(ry - g.yorig + epsilon))
                return false;
            m_scratchCorners.push_back({x0, y0, &g});
            offset->see(x0 - static_cast<float>(cum - static_cast<int>(g.xorig)), y0 + g.yorig);
        }
        rx += g.xmove;
        cum += static_cast<int>(g.xmove);
        m_scratchMoves.push_back(g.xmove);
    }
    return true;
}

// The laid-out label's quads: one of its label block where it has one, else one per glyph.
void KelDisplayListFont::_addQuads(KelTextBatch& batch, const LabelOffset& offset)
{
    const KelLabel* label = offset.any && offset.one ? _label(batch, m_scratchCodes) : nullptr;
    if (label != nullptr && label->texture != 0) {
        // The block's least y is its bottom row: window rows run upward.
        const float x0 = offset.x + static_cast<float>(label->left), y0 = offset.y + static_cast<float>(label->top);
        batch.addQuad(label->texture, KelTextBatch::Blending::InForce, KelTextBatch::Space::Window, 0.0f, 0.0f, x0,
                      y0, x0 + static_cast<float>(label->width), y0 + static_cast<float>(label->height), label->s0,
                      label->t0, label->s1, label->t1);
        return;
    }
    for (const Corner& c : m_scratchCorners)
        batch.addQuad(m_atlas, KelTextBatch::Blending::InForce, KelTextBatch::Space::Window, 0.0f, 0.0f, c.x0, c.y0,
                      c.x0 + static_cast<float>(c.glyph->width), c.y0 + static_cast<float>(c.glyph->height),
                      c.glyph->s0, c.glyph->t0, c.glyph->s1, c.glyph->t1);
}

// The label's bitmaps at their places from the first pen, in one block, rows bottom first;
// none where two set the same pixel (drawn twice by the lists, it blends twice).
const KelLabel* KelDisplayListFont::_label(KelTextBatch& batch, const std::u16string& codes)
{
    if (const KelLabel* known = m_labels.find(codes, batch))
        return known;
    // Not remembered (the pages are full, or remember enough): composed for this drawing alone.
    const bool remembered = m_labels.admits(codes);
    m_pieces.clear();
    int cum = 0;
    for (const char16_t code : codes) {
        const AtlasGlyph& g = m_atlasGlyphs[code];
        if (g.width > 0 && g.height > 0)
            m_pieces.push_back(KelLabelPiece{g.coverage.data(), g.width, cum - static_cast<int>(g.xorig),
                                             -static_cast<int>(g.yorig), g.width, g.height});
        cum += static_cast<int>(g.xmove);
    }
    return remembered ? m_labels.compose(codes, m_pieces, batch) : m_labels.stream(m_pieces, batch);
}

void KelDisplayListFont::endFrame()
{
    m_labels.endFrame();
}

template <typename Char>
void KelDisplayListFont::_renderString(KelTextBatch& batch, HDC dc, float x, float y, const Char* s, int len,
                                       const float colour[4])
{
    if (!_traceString(x, y, s, len) || _renderInto(batch, dc, x, y, s, len, colour))
        return;
    batch.barrier();
    _callString(x, y, s, len);
}

void KelDisplayListFont::RenderString(KelTextBatch& batch, HDC dc, float x, float y, const char* s, int len,
                                      const float colour[4])
{
    _renderString(batch, dc, x, y, s, len, colour);
}

void KelDisplayListFont::RenderString(KelTextBatch& batch, HDC dc, float x, float y, const WCHAR* s, int len,
                                      const float colour[4])
{
    _renderString(batch, dc, x, y, s, len, colour);
}
