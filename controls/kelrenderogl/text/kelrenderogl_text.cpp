// Text in the current font: drawing with alignment, an opaque background box, rotation by the
// font's escapement and a vertical mode that stacks the characters; and measuring. How much of
// a string is read and what its characters are: KelTextCodes.h.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "CRendererOgl.h"
#include "KelFont.h"
#include "KelLog.h"
#include "KelVectorText.h"
#include "KelTextCodes.h"

#include <GL/gl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Alignment flags, with the values of GDI's text-alignment constants (left and top are 0).
constexpr unsigned kAlignRight = 2, kAlignCenter = 6, kAlignBottom = 8, kAlignBaseline = 24;
constexpr unsigned kTextAlignVertical = 0x40;
constexpr size_t kLoggedCharacters = 200;

// The string as a log record shows it, shortened.
std::string loggable(const char* s, int n) { return std::string(s, std::min<size_t>(n, kLoggedCharacters)); }
std::string loggable(const WCHAR* s, int n) { return kelUtf8(kelCodePoints(s, std::min<int>(n, kLoggedCharacters))); }

// Where the host made UTF-8 the narrow code page, a narrow string is drawn and measured as the
// wide string it holds (its length counts bytes), so that every font kind sees its characters.
bool asUtf8(const char* s, int len, std::u16string* wide)
{
    if (s == nullptr || GetACP() != CP_UTF8)
        return false;
    const int n = kelBoundedLength(s, len);
    wide->assign(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, s, n, nullptr, 0)), u'\0');
    if (!wide->empty())
        MultiByteToWideChar(CP_UTF8, 0, s, n, wide->data(), static_cast<int>(wide->size()));
    return true;
}

} // namespace

int CRendererOgl::text(float x, float y, const WCHAR* s, int len, bool transparent, unsigned align)
{
    return textTmpl(x, y, s, len, transparent, align);
}

int CRendererOgl::text(float x, float y, const char* s, int len, bool transparent, unsigned align)
{
    std::u16string wide;
    if (asUtf8(s, len, &wide))
        return textTmpl(x, y, wide.c_str(), static_cast<int>(wide.size()), transparent, align);
    return textTmpl(x, y, s, len, transparent, align);
}

int CRendererOgl::getTextExtent(const WCHAR* s, int len, int* width, int* height, unsigned align)
{
    return getTextExtentTmpl(s, len, width, height, align);
}

int CRendererOgl::getTextExtent(const char* s, int len, int* width, int* height, unsigned align)
{
    std::u16string wide;
    if (asUtf8(s, len, &wide))
        return getTextExtentTmpl(wide.c_str(), static_cast<int>(wide.size()), width, height, align);
    return getTextExtentTmpl(s, len, width, height, align);
}

KelTextTarget CRendererOgl::_textTarget()
{
    KelTextTarget target;
    target.dc = m_target.dc;
    target.context = m_target.context;
    target.dpiY = _logPixels(LOGPIXELSY);
    target.colour = m_textColor;
    return target;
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
    KelFont& font = *m_currentFont->font;
    font.extent(_textTarget(), KelTextRun(s, kelBoundedLength(s, len)), (align & kTextAlignVertical) != 0, w, h);
    if (!font.measuredByDc())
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
    m_currentFont->font->alignVertically(_textTarget(), y, (align & kAlignBottom) != 0);
}

// The opaque box behind text, drawn before its glyphs.
void CRendererOgl::_textBackground(float left, float top, float right, float bottom)
{
    setColor(m_backColor[0], m_backColor[1], m_backColor[2], BYTE{255});
    setFillColor(m_backColor[0], m_backColor[1], m_backColor[2], BYTE{255});
    rectangle(left, top, right, bottom, true, 0.0f);
    m_queue.barrier(); // the background under the glyphs now
}

// One character per line; (x, y) is the baseline of the first one.
template <typename Char>
void CRendererOgl::_textColumn(float x, float y, const Char* s, int n, bool transparent, KelTextBatch* batch)
{
    KelFont& font = *m_currentFont->font;
    const KelTextTarget target = _textTarget();
    std::vector<int> widths;
    if (!font.columnWidths(KelTextRun(s, n), &widths)) {
        for (int i = 0; i < n; ++i) {
            int w = 0, h = 0;
            getTextExtentTmpl(s + i, 1, &w, &h, 0);
            widths.push_back(w);
        }
    }
    const int maxW = widths.empty() ? 0 : std::max(0, *std::max_element(widths.begin(), widths.end()));
    const int step = font.lineStep(target);
    const int count = static_cast<int>(widths.size());
    if (!transparent)
        _textBackground(x, y - step, x + maxW, y + static_cast<float>(count - 1) * step);
    const KelTextRun run(s, n);
    if (batch != nullptr) {
        if (!font.labelReady(run))
            m_queue.barrier();
        KelTextTarget batchTarget = target;
        batchTarget.batch = batch;
        if (font.addColumn(batchTarget, x, y, run, widths, maxW, step))
            return;
        m_queue.barrier();
    }
    font.drawColumn(target, x, y, run, widths, maxW, step);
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

    KelFont& font = *m_currentFont->font;
    const int escapement = m_currentFont->desc.lfEscapement;
    const bool vertical = (align & kTextAlignVertical) != 0 && escapement == 0;
    // Labels of the texture kinds, upright, turned or in a column, and display-list labels join
    // the draw queue; everything else draws now, after what waits there. Inside an open line
    // primitive the designed calls fail as they always did.
    const bool batched =
        !m_lineBegun && !m_in3D && _fastPaths(kelgl::kFastTextBatch) && font.joinsBatch(vertical ? 0 : escapement);
    if (!batched)
        m_queue.barrier();
    if (vertical) {
        _textColumn(x, y, s, n, transparent, batched ? &labels : nullptr);
        return 0;
    }

    _textRow(x, y, s, n, transparent, align, batched ? &labels : nullptr);
    return 0;
}

// A label on one line: placed by the alignment, on its box where it is opaque, into `batch`
// where it may wait there (null: drawn now).
template <typename Char>
void CRendererOgl::_textRow(float x, float y, const Char* s, int n, bool transparent, unsigned align,
                            KelTextBatch* batch)
{
    const bool batched = batch != nullptr;
    // The extent places centred and right-aligned text, sizes the background box and shifts
    // turned glyph-texture text; measuring costs a layout of its own, so the fast calls measure
    // only for those (or for the measure's own log record).
    int w = 0, h = 0;
    KelFont& font = *m_currentFont->font;
    const int escapement = m_currentFont->desc.lfEscapement;
    const bool extentUsed = !batched || (align & kAlignCenter) != 0 || !transparent ||
                            font.turnUsesExtent(escapement) || kellog::enabled(kellog::kFontDetail) ||
                            kellog::enabled(kellog::kFontCache);
    if (extentUsed)
        getTextExtentTmpl(s, n, &w, &h, 0);
    _setTextAlign(&x, &y, align, w, h);
    if (!transparent)
        _textBackground(x, y - h, x + w, y);
    glColor4fv(m_textColor);
    if (KelVectorExportActive() && kelVectorText(m_currentFont->desc, x, y, kelUtf8(kelCodePoints(s, n)),
                                                 m_currentFont->desc.lfEscapement, m_textColor))
        return;
    KelTextTarget target = _textTarget();
    target.batch = batch;
    const KelTextRun run(s, n);
    if (batched) {
        if (!font.labelReady(run))
            m_queue.barrier();
        if (font.addLabel(target, x, y, run, escapement, h))
            return;
        m_queue.barrier();
    }
    font.drawNow(target, x, y, run, escapement, h);
}
