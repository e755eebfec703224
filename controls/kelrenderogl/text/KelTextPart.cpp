// Text in the current font: drawing with alignment, an opaque background box, rotation by the
// font's escapement and a vertical mode that stacks the characters; and measuring. How much of
// a string is read and what its characters are: KelTextCodes.h.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "KelTextPart.h"
#include "KelFontCache.h"
#include "KelLog.h"
#include "KelTextCodes.h"
#include "KelTextHost.h"
#include "KelVectorText.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

namespace {

// Alignment flags, with the values of GDI's text-alignment constants (left and top are 0).
constexpr unsigned kAlignRight = 2, kAlignCenter = 6, kAlignBottom = 8, kAlignBaseline = 24;
constexpr unsigned kTextAlignVertical = 0x40;

} // namespace

KelTextTarget KelTextPart::_textTarget()
{
    KelTextTarget target;
    target.dc = m_host.textDC();
    target.context = m_host.textContext();
    target.dpiY = m_fonts.logPixels(LOGPIXELSY);
    target.colour = m_host.textColour();
    return target;
}

template <typename Char>
int KelTextPart::getTextExtentTmpl(const Char* s, int len, int* width, int* height, unsigned align)
{
    int ignoredWidth = 0, ignoredHeight = 0;
    int* w = width != nullptr ? width : &ignoredWidth;
    int* h = height != nullptr ? height : &ignoredHeight;
    *w = 0;
    *h = 0;
    if (s == nullptr || m_fonts.current() == nullptr || !m_fonts.current()->hasFont()) {
        KEL_LOG(kellog::kFontDetail, m_host.textLogId(), "m_currentFont is bad\n");
        return 1;
    }
    if (len < -1) {
        KEL_LOG(kellog::kError, m_host.textLogId(), "ERROR: bad text length %d\n", len);
        return 1;
    }
    KelFont& font = *m_fonts.current()->font;
    font.extent(_textTarget(), KelTextRun(s, kelBoundedLength(s, len)), (align & kTextAlignVertical) != 0, w, h);
    if (!font.measuredByDc())
        KEL_LOG(kellog::kFontDetail, m_host.textLogId(), "getTextExtent height %d width %d\n", *h, *w);
    return 0;
}

void KelTextPart::_setTextAlign(float* x, float* y, unsigned align, int w, int h)
{
    KEL_LOG(kellog::kFontCache, m_host.textLogId(), "<---> a=%d,w=%d,h=%d\n", static_cast<int>(align), w, h);
    if ((align & kAlignCenter) == kAlignCenter) {
        *x -= static_cast<float>(w / 2);
        align &= ~2u;
    }
    if ((align & kAlignRight) != 0)
        *x -= static_cast<float>(w);
    if ((align & kAlignBaseline) == kAlignBaseline)
        return;
    m_fonts.current()->font->alignVertically(_textTarget(), y, (align & kAlignBottom) != 0);
}

template <typename Char>
void KelTextPart::draw(float x, float y, const Char* s, int n, bool transparent, unsigned align, KelTextBatch& labels)
{
    KelFont& font = *m_fonts.current()->font;
    const int escapement = m_fonts.current()->desc.lfEscapement;
    const bool vertical = (align & kTextAlignVertical) != 0 && escapement == 0;
    // Labels of the texture kinds, upright, turned or in a column, and display-list labels join
    // the draw queue; everything else draws now, after what waits there. Inside an open line
    // primitive the designed calls fail as they always did.
    const bool batched = m_host.labelsMayWait() && font.joinsBatch(vertical ? 0 : escapement);
    if (!batched)
        m_host.drawWaitingBeforeText();
    if (vertical) {
        _textColumn(x, y, s, n, transparent, batched ? &labels : nullptr);
        return;
    }
    _textRow(x, y, s, n, transparent, align, batched ? &labels : nullptr);
}

// One character per line; (x, y) is the baseline of the first one.
template <typename Char>
void KelTextPart::_textColumn(float x, float y, const Char* s, int n, bool transparent, KelTextBatch* batch)
{
    KelFont& font = *m_fonts.current()->font;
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
        m_host.drawTextBackground(x, y - step, x + maxW, y + static_cast<float>(count - 1) * step);
    const KelTextRun run(s, n);
    if (batch != nullptr) {
        if (!font.labelReady(run))
            m_host.drawWaitingBeforeText();
        KelTextTarget batchTarget = target;
        batchTarget.batch = batch;
        if (font.addColumn(batchTarget, x, y, run, widths, maxW, step))
            return;
        m_host.drawWaitingBeforeText();
    }
    font.drawColumn(target, x, y, run, widths, maxW, step);
}

// A label on one line: placed by the alignment, on its box where it is opaque, into `batch`
// where it may wait there (null: drawn now).
template <typename Char>
void KelTextPart::_textRow(float x, float y, const Char* s, int n, bool transparent, unsigned align,
                           KelTextBatch* batch)
{
    const bool batched = batch != nullptr;
    // The extent places centred and right-aligned text, sizes the background box and shifts
    // turned glyph-texture text; measuring costs a layout of its own, so the fast calls measure
    // only for those (or for the measure's own log record).
    int w = 0, h = 0;
    KelFont& font = *m_fonts.current()->font;
    const int escapement = m_fonts.current()->desc.lfEscapement;
    const bool extentUsed = !batched || (align & kAlignCenter) != 0 || !transparent ||
                            font.turnUsesExtent(escapement) || kellog::enabled(kellog::kFontDetail) ||
                            kellog::enabled(kellog::kFontCache);
    if (extentUsed)
        getTextExtentTmpl(s, n, &w, &h, 0);
    _setTextAlign(&x, &y, align, w, h);
    if (!transparent)
        m_host.drawTextBackground(x, y - h, x + w, y);
    glColor4fv(m_host.textColour());
    if (KelVectorExportActive() && kelVectorText(m_fonts.current()->desc, x, y, kelUtf8(kelCodePoints(s, n)),
                                                 m_fonts.current()->desc.lfEscapement, m_host.textColour()))
        return;
    KelTextTarget target = _textTarget();
    target.batch = batch;
    const KelTextRun run(s, n);
    if (batched) {
        if (!font.labelReady(run))
            m_host.drawWaitingBeforeText();
        if (font.addLabel(target, x, y, run, escapement, h))
            return;
        m_host.drawWaitingBeforeText();
    }
    font.drawNow(target, x, y, run, escapement, h);
}

template int KelTextPart::getTextExtentTmpl(const char*, int, int*, int*, unsigned);
template int KelTextPart::getTextExtentTmpl(const WCHAR*, int, int*, int*, unsigned);
template void KelTextPart::draw(float, float, const char*, int, bool, unsigned, KelTextBatch&);
template void KelTextPart::draw(float, float, const WCHAR*, int, bool, unsigned, KelTextBatch&);
