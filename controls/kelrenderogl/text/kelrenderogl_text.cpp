// Text in the current font: drawing with alignment, an opaque background box, rotation by the
// font's escapement and a vertical mode that stacks the characters; and measuring. How much of
// a string is read and what its characters are: KelTextCodes.h.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "CRendererOgl.h"
#include "KelDisplayListFont.h"
#include "KelFtglFonts.h"
#include "KelLog.h"
#include "KelRasterPosition.h"
#include "KelTextCodes.h"
#include "KelTextureFont.h"
#include "kelrenderogl_fonts.h"

#include <GL/gl.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Alignment flags, with the values of GDI's text-alignment constants (left and top are 0).
constexpr unsigned kAlignRight = 2, kAlignCenter = 6, kAlignBottom = 8, kAlignBaseline = 24;
constexpr unsigned kTextAlignVertical = 0x40;
constexpr size_t kLoggedCharacters = 200;

// The string as a log record shows it, shortened.
std::string loggable(const char* s, int n) { return std::string(s, std::min<size_t>(n, kLoggedCharacters)); }
std::string loggable(const WCHAR* s, int n) { return kelUtf8(kelCodePoints(s, std::min<int>(n, kLoggedCharacters))); }

BOOL textExtentPoint(HDC dc, const char* s, int n, SIZE* size) { return GetTextExtentPoint32A(dc, s, n, size); }
BOOL textExtentPoint(HDC dc, const WCHAR* s, int n, SIZE* size) { return GetTextExtentPoint32W(dc, s, n, size); }

} // namespace

int CRendererOgl::text(float x, float y, const WCHAR* s, int len, bool transparent, unsigned align)
{
    return textTmpl(x, y, s, len, transparent, align);
}

int CRendererOgl::text(float x, float y, const char* s, int len, bool transparent, unsigned align)
{
    return textTmpl(x, y, s, len, transparent, align);
}

int CRendererOgl::getTextExtent(const WCHAR* s, int len, int* width, int* height, unsigned align)
{
    return getTextExtentTmpl(s, len, width, height, align);
}

int CRendererOgl::getTextExtent(const char* s, int len, int* width, int* height, unsigned align)
{
    return getTextExtentTmpl(s, len, width, height, align);
}

int CRendererOgl::_lineStep()
{
    if (m_currentFont->listFont != nullptr)
        return m_currentFont->listFont->logFont().lfHeight;
    if (m_currentFont->textureFont != nullptr)
        return _pointsToPixels(static_cast<unsigned>(m_currentFont->textureFont->m_lineSpacing));
    return _pointsToPixels(m_currentFont->ftglFont->FaceSize());
}

template <typename Char>
int CRendererOgl::getTextExtentTmpl(const Char* s, int len, int* width, int* height, unsigned align)
{
    int ignoredWidth = 0, ignoredHeight = 0;
    int* w = width != nullptr ? width : &ignoredWidth;
    int* h = height != nullptr ? height : &ignoredHeight;
    *w = 0;
    *h = 0;
    if (s == nullptr || m_currentFont == nullptr || !m_currentFont->hasFont()) {
        KEL_LOG(kellog::kFontDetail, m_rendererId, "m_currentFont is bad\n");
        return 1;
    }
    if (len < -1) {
        KEL_LOG(kellog::kError, m_rendererId, "ERROR: bad text length %d\n", len);
        return 1;
    }
    const int n = kelBoundedLength(s, len);
    const bool vertical = (align & kTextAlignVertical) != 0;

    if (m_currentFont->listFont != nullptr) {
        SIZE size = {0, 0};
        if (n > 0 && !textExtentPoint(m_target.dc, s, n, &size))
            size = SIZE{0, 0};
        *w = vertical ? size.cy : size.cx;
        *h = vertical ? size.cy * n : size.cy;
        return 0;
    }

    FTFont* font = m_currentFont->ftglFont;
    CTextureFont* glyphs = m_currentFont->textureFont;
    *h = _lineStep();
    if (vertical) {
        *w = *h;
        *h *= n;
    } else if (glyphs != nullptr) {
        glyphs->GetTextExtent(s, n, w, h);
    } else if (n > 0) {
        const std::wstring codes = kelCodePoints(s, n);
        const FTBBox box = font->BBox(codes.c_str(), static_cast<int>(codes.size()));
        *w = static_cast<int>(box.Upper().Xf());
    }
    KEL_LOG(kellog::kFontDetail, m_rendererId, "getTextExtent height %d width %d\n", *h, *w);
    return 0;
}

void CRendererOgl::_setTextAlign(float* x, float* y, unsigned align, int w, int h)
{
    KEL_LOG(kellog::kFontCache, m_rendererId, "<---> a=%d,w=%d,h=%d\n", static_cast<int>(align), w, h);
    if ((align & kAlignCenter) == kAlignCenter) {
        *x -= static_cast<float>(w / 2);
        align &= ~2u;
    }
    if ((align & kAlignRight) != 0)
        *x -= static_cast<float>(w);
    if ((align & kAlignBaseline) == kAlignBaseline)
        return;

    KelDisplayListFont* list = m_currentFont->listFont;
    CTextureFont* glyphs = m_currentFont->textureFont;
    if ((align & kAlignBottom) != 0) {
        if (glyphs != nullptr) {
            *y -= static_cast<float>(glyphs->m_cellDescent);
        } else if (list != nullptr) {
            const UINT size = GetOutlineTextMetricsA(m_target.dc, 0, nullptr);
            std::string buffer;
            if (static_cast<int>(size) > 0 && size >= sizeof(OUTLINETEXTMETRICA))
                buffer.resize(size);
            auto* metrics = reinterpret_cast<OUTLINETEXTMETRICA*>(buffer.data());
            if (!buffer.empty() && GetOutlineTextMetricsA(m_target.dc, size, metrics) != 0)
                *y += static_cast<float>(metrics->otmDescent);
            else
                *y -= static_cast<float>(_pointsToPixels(static_cast<unsigned>(list->logFont().lfHeight) / 4));
        } else {
            *y += m_currentFont->ftglFont->Descender();
        }
        return;
    }
    if (glyphs != nullptr) {
        *y += static_cast<float>(glyphs->m_lineSpacing);
    } else if (list != nullptr) {
        *y += static_cast<float>(static_cast<unsigned>(list->logFont().lfHeight));
        if (*y > 10.0f)
            *y -= 3.0f;
    } else {
        *y += static_cast<float>(m_currentFont->ftglFont->FaceSize());
    }
}

template <typename Char>
int CRendererOgl::textTmpl(float x, float y, const Char* s, int len, bool transparent, unsigned align)
{
    const int n = s != nullptr && len >= -1 ? kelBoundedLength(s, len) : 0;
    KEL_LOG(kellog::kFontTrace, m_rendererId, "<---> s=%s\n", s != nullptr ? loggable(s, n).c_str() : "(null)");
    if (s == nullptr) {
        KEL_LOG(kellog::kInfo, m_rendererId, "text string was NULL\n");
        return 1;
    }
    if (len < -1) {
        KEL_LOG(kellog::kError, m_rendererId, "ERROR: bad text length %d\n", len);
        return 1;
    }
    if (n == 0)
        return 1;
    if (m_currentFont == nullptr || !m_currentFont->hasFont()) {
        KEL_LOG(kellog::kError, m_rendererId, "ERROR:  m_currentFont == NULL, s=%s\n", loggable(s, n).c_str());
        return 1;
    }
    KEL_LOG(kellog::kFontDetail, m_rendererId, "text \"%s\" %f %f\n", loggable(s, n).c_str(), static_cast<double>(x),
            static_cast<double>(y));
    _printErrorIfInMoveTo();
    // What waits of another kind draws before this label; waiting labels stay.
    KelTextBatch& labels = m_queue.labels();
    if (!_enter() || m_target.context == nullptr) {
        KEL_LOG(kellog::kError, m_rendererId, "ERROR: no rendering context to draw text\n");
        return 1;
    }

    FTFont* ftgl = m_currentFont->ftglFont;
    KelDisplayListFont* list = m_currentFont->listFont;
    CTextureFont* glyphs = m_currentFont->textureFont;
    auto* ftglTexture = dynamic_cast<KelFtglTextureFont*>(ftgl);
    const bool texture = glyphs != nullptr || ftglTexture != nullptr;
    const int escapement = m_currentFont->desc.lfEscapement;
    const std::wstring codes = ftgl != nullptr ? kelCodePoints(s, n) : std::wstring();
    const bool vertical = (align & kTextAlignVertical) != 0 && escapement == 0;

    // Unturned labels of the texture kinds join the draw queue; everything else draws now, after
    // what waits there. Inside an open line primitive the designed calls fail as they always did.
    const bool fast = !vertical && !m_lineBegun && !m_in3D && _fastPaths();
    bool batched = fast && texture && escapement <= 0;
    // Display-list text goes through the batch too, which tells itself whether it can wait.
    const bool listBatched = fast && list != nullptr;
    if (!batched && !listBatched)
        m_queue.barrier();

    if (vertical) {
        // One character per line; (x, y) is the baseline of the first one.
        std::vector<int> widths;
        int maxW = 0;
        if (ftgl != nullptr) {
            for (const wchar_t code : codes) {
                const wchar_t one[2] = {code, 0};
                const FTBBox box = ftgl->BBox(one, 1);
                widths.push_back(static_cast<int>(box.Upper().Xf()));
                maxW = std::max(maxW, widths.back());
            }
        } else {
            // Display-list and glyph-texture fonts measure each character on its own.
            for (int i = 0; i < n; ++i) {
                int w = 0, h = 0;
                getTextExtentTmpl(s + i, 1, &w, &h, 0);
                widths.push_back(w);
                maxW = std::max(maxW, w);
            }
        }
        const int step = _lineStep();
        const int count = static_cast<int>(widths.size());
        if (!transparent) {
            setColor(m_backColor[0], m_backColor[1], m_backColor[2], BYTE{255});
            setFillColor(m_backColor[0], m_backColor[1], m_backColor[2], BYTE{255});
            rectangle(x, y - step, x + maxW, y + static_cast<float>(count - 1) * step, true, 0.0f);
            m_queue.barrier(); // the background under the glyphs now
        }
        if (texture) {
            glMatrixMode(GL_MODELVIEW);
            glEnable(GL_TEXTURE_2D);
        }
        if (list != nullptr)
            list->Activate(m_target.dc);
        glColor4fv(m_textColor);
        for (int i = 0; i < count; ++i) {
            const float cx = x + static_cast<float>((maxW - widths[static_cast<size_t>(i)]) / 2);
            if (list != nullptr) {
                list->RenderSingleCharacter(x, y, s + i);
            } else if (glyphs != nullptr) {
                glPushMatrix();
                glLoadIdentity();
                glTranslatef(cx, y, 0.0f);
                glyphs->RenderText(s + i, 1);
                glPopMatrix();
            } else if (texture) {
                glPushMatrix();
                glLoadIdentity();
                glTranslatef(cx, y, 0.0f);
                ftgl->Render(codes.c_str() + i, 1);
                glPopMatrix();
            } else {
                kelRasterPosition(cx, y);
                ftgl->Render(codes.c_str() + i, 1);
            }
            y += static_cast<float>(step);
        }
        if (texture)
            glDisable(GL_TEXTURE_2D);
        return 0;
    }

    // The extent places centred and right-aligned text, sizes the background box and shifts
    // turned glyph-texture text; measuring costs a layout of its own, so the fast calls measure
    // only for those (or for the measure's own log record).
    int w = 0, h = 0;
    const bool extentUsed = !(batched || listBatched) || (align & kAlignCenter) != 0 || !transparent ||
                            kellog::enabled(kellog::kFontDetail) || kellog::enabled(kellog::kFontCache);
    if (extentUsed)
        getTextExtentTmpl(s, n, &w, &h, 0);
    _setTextAlign(&x, &y, align, w, h);
    if (!transparent) {
        setColor(m_backColor[0], m_backColor[1], m_backColor[2], BYTE{255});
        setFillColor(m_backColor[0], m_backColor[1], m_backColor[2], BYTE{255});
        rectangle(x, y - h, x + w, y, true, 0.0f);
        m_queue.barrier(); // the background under the glyphs now
    }
    glColor4fv(m_textColor);
    if (batched) {
        // The matrix mode and current colour the designed calls leave; the batch does the rest.
        glMatrixMode(GL_MODELVIEW);
        if (glyphs != nullptr) {
            std::vector<WCHAR> wide(static_cast<size_t>(n) + 1, 0);
            for (int i = 0; i < n; ++i)
                wide[static_cast<size_t>(i)] = static_cast<WCHAR>(static_cast<std::make_unsigned_t<Char>>(s[i]));
            // A new glyph may change its page's filtering: what waits is drawn with the old.
            if (!glyphs->HasGlyphs(wide.data(), n))
                m_queue.barrier();
            glyphs->PrepareGlyphs(wide.data(), n, true);
            labels.beginLabel(m_target.dc, m_target.context, m_textColor);
            GLint source = 0, destination = 0;
            glGetIntegerv(GL_BLEND_SRC, &source);
            glGetIntegerv(GL_BLEND_DST, &destination);
            const bool sourceAlpha =
                glIsEnabled(GL_BLEND) && source == GL_SRC_ALPHA && destination == GL_ONE_MINUS_SRC_ALPHA;
            glyphs->RenderInto(labels, static_cast<int>(x + 0.5f), static_cast<int>(y + 0.5f), wide.data(), n,
                               sourceAlpha);
        } else {
            labels.beginLabel(m_target.dc, m_target.context, m_textColor);
            if (!ftglTexture->RenderInto(labels, x, y, codes.c_str(), static_cast<int>(codes.size()))) {
                // Between pixels: drawn now, as designed.
                m_queue.barrier();
                batched = false;
            }
        }
    }
    if (batched) {
        // Waiting in the batch.
    } else if (listBatched) {
        labels.beginLabel(m_target.dc, m_target.context, m_textColor);
        list->RenderString(labels, m_target.dc, x, y, s, n, m_textColor);
    } else if (list != nullptr) {
        list->RenderString(x, y, s, n);
    } else if (glyphs != nullptr) {
        // Whole pixels: the glyphs' quads are the pixels of their cells.
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glTranslatef(static_cast<float>(static_cast<int>(x + 0.5f)), static_cast<float>(static_cast<int>(y + 0.5f)),
                     0.0f);
        if (escapement > 0) {
            // Turned upward, the text is moved right by its height to stand where it did.
            if (escapement / 10 == 90)
                glTranslatef(static_cast<float>(h), 0.0f, 0.0f);
            glRotatef(static_cast<float>(escapement / -10), 0.0f, 0.0f, 1.0f);
        }
        glEnable(GL_TEXTURE_2D);
        glyphs->RenderText(s, n);
        glPopMatrix();
        glDisable(GL_TEXTURE_2D);
    } else if (texture) {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glTranslatef(x, y, 0.0f);
        // Whole degrees; on the y-down screen a negative angle turns the text counter-clockwise.
        if (escapement > 0)
            glRotatef(static_cast<float>(escapement / -10), 0.0f, 0.0f, 1.0f);
        glEnable(GL_TEXTURE_2D);
        ftgl->Render(codes.c_str(), static_cast<int>(codes.size()));
        glPopMatrix();
        glDisable(GL_TEXTURE_2D);
    } else {
        kelRasterPosition(x, y);
        ftgl->Render(codes.c_str(), static_cast<int>(codes.size()));
    }
    return 0;
}
