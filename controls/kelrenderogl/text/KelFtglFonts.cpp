#include "KelFtglFonts.h"
#include "KelGlState.h"
#include "KelGlTexturing.h"
#include "KelTextBatch.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>

void KelGlyphSize::set(unsigned widthPoints, unsigned heightPoints, unsigned resolution)
{
    m_width = widthPoints;
    m_height = heightPoints;
    m_resolution = resolution;
    m_sizedFace = nullptr;
}

bool KelGlyphSize::apply(FT_GlyphSlot slot, FT_Int loadFlags)
{
    if (slot == nullptr)
        return false;
    if (m_width == 0 || m_width == m_height)
        return true;
    // FaceSize gave the face its height; the width is set once, and this first glyph, loaded
    // before it, is loaded again. Later glyphs load at both.
    if (m_sizedFace != slot->face) {
        if (FT_Set_Char_Size(slot->face, static_cast<FT_F26Dot6>(m_width) * 64, static_cast<FT_F26Dot6>(m_height) * 64,
                             m_resolution, m_resolution) != 0)
            return false;
        m_sizedFace = slot->face;
        return FT_Load_Glyph(slot->face, slot->glyph_index, loadFlags) == 0;
    }
    return true;
}

bool kelSetCharSize(FTFont* font, unsigned widthPoints, unsigned heightPoints, unsigned resolution)
{
    if (font == nullptr || font->Error() != 0 || heightPoints == 0)
        return false;
    if (!font->FaceSize(heightPoints, resolution))
        return false;
    KelGlyphSize* size = nullptr;
    if (auto* texture = dynamic_cast<KelFtglTextureFont*>(font))
        size = &texture->glyphSize();
    else if (auto* bitmap = dynamic_cast<KelFtglBitmapFont*>(font))
        size = &bitmap->glyphSize();
    else if (auto* pixmap = dynamic_cast<KelFtglPixmapFont*>(font))
        size = &pixmap->glyphSize();
    if (size == nullptr)
        return false;
    size->set(widthPoints, heightPoints, resolution);
    return true;
}

namespace {

// One glyph of the texture font: its coverage block on a page and the quad that shows it.
class KelTextureGlyph : public FTGlyph {
public:
    KelTextureGlyph(FT_GlyphSlot slot, KelFtglTextureFont& font) : FTGlyph(slot), m_font(font)
    {
        const FT_Render_Mode mode = font.monochrome() ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL;
        if (FT_Render_Glyph(slot, mode) != 0 || slot->format != FT_GLYPH_FORMAT_BITMAP)
            return;
        const FT_Bitmap& bitmap = slot->bitmap;
        m_width = static_cast<int>(bitmap.width);
        m_height = static_cast<int>(bitmap.rows);
        m_left = slot->bitmap_left;
        m_top = slot->bitmap_top;
        if (m_width == 0 || m_height == 0)
            return;
        const KelFtglTextureFont::Slot place = font.reserve(m_width, m_height);
        if (place.texture == 0)
            return;
        std::vector<unsigned char> coverage(static_cast<size_t>(m_width) * m_height);
        for (int row = 0; row < m_height; ++row) {
            const unsigned char* source = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
            unsigned char* target = coverage.data() + static_cast<size_t>(row) * m_width;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                for (int c = 0; c < m_width; ++c)
                    target[c] = (source[c >> 3] & (0x80 >> (c & 7))) != 0 ? 255 : 0;
            } else {
                memcpy(target, source, static_cast<size_t>(m_width));
            }
        }
        m_coverage = coverage;
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        kelgl::uploadCoverage(place.texture, place.x, place.y, m_width, m_height, coverage.data());
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
        const float size = static_cast<float>(place.pageSize);
        m_texture = place.texture;
        m_u0 = place.x / size;
        m_v0 = place.y / size;
        m_u1 = (place.x + m_width) / size;
        m_v1 = (place.y + m_height) / size;
    }

    const FTPoint& Render(const FTPoint& pen, int) override
    {
        if (m_texture != 0) {
            // y-down: the pen's y (FTGL's, upward) is negated; the glyph's top lies bitmap_top
            // above the baseline.
            const float x0 = static_cast<float>(pen.Xf() + m_left);
            const float y0 = static_cast<float>(-pen.Yf() - m_top);
            m_font.addQuad(m_texture, x0, y0, x0 + m_width, y0 + m_height, m_u0, m_v0, m_u1, m_v1);
            m_font.addPiece(&m_coverage, m_width, m_height, x0, y0);
        }
        m_advance = FTPoint(Advance(), 0.0);
        return m_advance;
    }

private:
    KelFtglTextureFont& m_font;
    int m_width = 0, m_height = 0, m_left = 0, m_top = 0;
    unsigned m_texture = 0;
    float m_u0 = 0, m_v0 = 0, m_u1 = 0, m_v1 = 0;
    std::vector<unsigned char> m_coverage; // what the page holds of the glyph, kept to compose labels
    FTPoint m_advance;
};

constexpr int kPageSize = 512;

} // namespace

std::recursive_mutex& KelFtglSerial::lock()
{
    static std::recursive_mutex serial;
    return serial;
}

KelFtglTextureFont::KelFtglTextureFont(const char* path, bool monochrome) : FTFont(path), m_monochrome(monochrome)
{
    GlyphLoadFlags(kKelGlyphLoadFlags);
    constructed();
}

KelFtglTextureFont::~KelFtglTextureFont()
{
    destroying();
    m_labels.release();
    for (const Page& page : m_pages) {
        const GLuint name = page.texture;
        glDeleteTextures(1, &name);
    }
}

FTGlyph* KelFtglTextureFont::MakeGlyph(FT_GlyphSlot slot)
{
    if (!m_size.apply(slot, kKelGlyphLoadFlags))
        return nullptr;
    return new KelTextureGlyph(slot, *this);
}

bool KelFtglTextureFont::_addPage(int minSize)
{
    const int limit = kelgl::contextLimits().maxTextureSize;
    int size = kPageSize;
    while (size < minSize && size < limit)
        size *= 2;
    if (size < minSize || size > limit)
        return false;
    const std::vector<GLubyte> zeros(static_cast<size_t>(size) * size, 0);
    const GLuint name = kelgl::newCoverageTexture(size, GL_LINEAR, zeros.data());
    if (name == 0)
        return false;
    m_pages.push_back(Page{name, size});
    m_penX = m_penY = m_rowHeight = 0;
    return true;
}

KelFtglTextureFont::Slot KelFtglTextureFont::reserve(int w, int h)
{
    // A pixel of gap keeps linear filtering from reaching a neighbour's coverage.
    const int cellW = w + 1, cellH = h + 1;
    if (!m_pages.empty() && m_penX + cellW > m_pages.back().size) {
        m_penY += m_rowHeight;
        m_penX = 0;
        m_rowHeight = 0;
    }
    if (m_pages.empty() || m_penX + cellW > m_pages.back().size || m_penY + cellH > m_pages.back().size) {
        if (!_addPage(std::max(cellW, cellH)))
            return Slot{0, 0, 0, 0};
    }
    const Page& page = m_pages.back();
    const Slot slot{page.texture, m_penX, m_penY, page.size};
    m_penX += cellW;
    m_rowHeight = std::max(m_rowHeight, cellH);
    return slot;
}

void KelFtglTextureFont::addQuad(unsigned texture, float x0, float y0, float x1, float y1, float u0, float v0,
                                 float u1, float v1)
{
    if (m_sink != nullptr) {
        const auto whole = [](float v) { return v == std::floor(v); };
        m_sinkWhole = m_sinkWhole && whole(x0) && whole(y0) && whole(x1) && whole(y1);
        m_sinkQuads.push_back(SinkQuad{texture, x0, y0, x1, y1, u0, v0, u1, v1});
        return;
    }
    const float quad[16] = {u0, v0, x0, y0, u1, v0, x1, y0, u1, v1, x1, y1, u0, v1, x0, y1};
    m_queue->addGlyphQuad(texture, quad);
}

// Blending on and texturing on for the glyphs; the enables, the blend function and the texture
// binding come back as they were. Queried and set one by one: a push and pop of whole attribute
// groups per label costs more than the label.
template <typename Char>
FTPoint KelFtglTextureFont::_render(const Char* s, int len, FTPoint position, FTPoint spacing, int renderMode)
{
    // Blending is tracked; its function is asked of GL only where it is not the module's own.
    const bool blend = kelgl::blendEnabled();
    const GLboolean texturing = glIsEnabled(GL_TEXTURE_2D);
    GLint source = GL_SRC_ALPHA, destination = GL_ONE_MINUS_SRC_ALPHA, binding = 0;
    if (!kelgl::ownBlendFunction()) {
        glGetIntegerv(GL_BLEND_SRC, &source);
        glGetIntegerv(GL_BLEND_DST, &destination);
    }
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    if (!blend)
        glEnable(GL_BLEND);
    if (source != GL_SRC_ALPHA || destination != GL_ONE_MINUS_SRC_ALPHA)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (!texturing)
        glEnable(GL_TEXTURE_2D);

    const FTPoint end = FTFont::Render(s, len, position, spacing, renderMode);
    m_queue->barrier();

    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(binding));
    if (!texturing)
        glDisable(GL_TEXTURE_2D);
    if (source != GL_SRC_ALPHA || destination != GL_ONE_MINUS_SRC_ALPHA)
        glBlendFunc(static_cast<GLenum>(source), static_cast<GLenum>(destination));
    if (!blend)
        glDisable(GL_BLEND);
    return end;
}

bool KelFtglTextureFont::RenderInto(KelTextBatch& batch, float x, float y, const wchar_t* s, int len,
                                    bool labelPages)
{
    if (x != std::floor(x) || y != std::floor(y))
        return false;
    if (labelPages)
        m_labels.makeStreamRoom(batch);
    // A label made before was laid out from the pen's start as now: its quad needs no layout.
    std::wstring& key = m_key;
    key.assign(s, static_cast<size_t>(std::max(len, 0)));
    const KelLabel* known = labelPages ? m_labels.find(key, batch) : nullptr;
    if (known != nullptr && known->texture != 0) {
        _addLabel(batch, *known, x, y);
        return true;
    }
    // Laid out aside: the glyphs' quads join the batch only where no label block stands for them.
    m_sink = &batch;
    m_sinkWhole = true;
    m_pieces.clear();
    m_sinkQuads.clear();
    FTFont::Render(s, len);
    m_sink = nullptr;
    if (!m_sinkWhole)
        return false;
    // The same pixels as one quad of the whole label, where it has one.
    const KelLabel* label = m_pieces.empty() || !labelPages ? nullptr : known != nullptr ? known : _label(batch, key);
    if (label != nullptr && label->texture != 0) {
        _addLabel(batch, *label, x, y);
        return true;
    }
    for (const SinkQuad& q : m_sinkQuads)
        batch.addQuad(q.texture, KelTextBatch::Blending::Own, KelTextBatch::Space::Projected, x, y, q.x0, q.y0, q.x1,
                      q.y1, q.u0, q.v0, q.u1, q.v1);
    return true;
}

void KelFtglTextureFont::_addLabel(KelTextBatch& batch, const KelLabel& label, float x, float y)
{
    batch.addQuad(label.texture, KelTextBatch::Blending::Own, KelTextBatch::Space::Projected, x, y,
                  static_cast<float>(label.left), static_cast<float>(label.top),
                  static_cast<float>(label.left + label.width), static_cast<float>(label.top + label.height), label.s0,
                  label.t0, label.s1, label.t1);
}

void KelFtglTextureFont::addPiece(const std::vector<unsigned char>* coverage, int width, int height, float x0, float y0)
{
    if (m_sink != nullptr)
        m_pieces.push_back(Piece{coverage, width, height, x0, y0});
}

// The pieces RenderInto just laid out, in one block; none where a piece kept no coverage.
const KelLabel* KelFtglTextureFont::_label(KelTextBatch& batch, const std::wstring& key)
{
    // Not remembered (the pages are full, or remember enough): composed for this drawing alone.
    const bool remembered = m_labels.admits(key);
    m_labelPieces.clear();
    for (const Piece& p : m_pieces) {
        if (p.coverage->size() != static_cast<size_t>(p.width) * p.height)
            return remembered ? m_labels.refuse(key) : nullptr;
        m_labelPieces.push_back(KelLabelPiece{p.coverage->data(), p.width, static_cast<int>(p.x0),
                                              static_cast<int>(p.y0), p.width, p.height});
    }
    return remembered ? m_labels.compose(key, m_labelPieces, batch) : m_labels.stream(m_labelPieces, batch);
}

void KelFtglTextureFont::endFrame()
{
    m_labels.endFrame();
}

FTPoint KelFtglTextureFont::Render(const char* s, const int len, FTPoint position, FTPoint spacing, int renderMode)
{
    return _render(s, len, position, spacing, renderMode);
}

FTPoint KelFtglTextureFont::Render(const wchar_t* s, const int len, FTPoint position, FTPoint spacing,
                                   int renderMode)
{
    return _render(s, len, position, spacing, renderMode);
}
