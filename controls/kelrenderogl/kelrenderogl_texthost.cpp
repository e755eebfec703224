// The slots of fonts and text, which hand their work to the text part (KelFontCache for the
// fonts, KelTextPart for drawing and measuring labels), and what the renderer gives that part:
// it asks for nothing else of it.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "CRendererOgl.h"
#include "KelLog.h"
#include "KelTextCodes.h"
#include "kelrenderogl_fonts.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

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

// Fonts

int CRendererOgl::cacheFont(int id, LOGFONTA* desc)
{
    KEL_LOG(kellog::kFontCache, m_rendererId, "<---> ID = %d\n", id);
    if (desc == nullptr) {
        KEL_LOG(kellog::kError, m_rendererId, "ERROR: no font description. ID=%d\n", id);
        return 1;
    }
    KEL_LOG(kellog::kFontCacheDetail, m_rendererId, "id:%d, h:%d, w:%d, name=%.32s\n", id, desc->lfHeight,
            desc->lfWidth, desc->lfFaceName);
    // The absolute value of the most negative height does not exist.
    const long long height = std::llabs(static_cast<long long>(desc->lfHeight));
    if (!kelFontSizeUsable(height, desc->lfWidth)) {
        KEL_LOG(kellog::kError, m_rendererId, "ERROR: font size out of range. ID=%d, h=%d, w=%d\n", id,
                desc->lfHeight, desc->lfWidth);
        return 1;
    }
    if (isFontCached(id))
        deleteFont(id);
    desc->lfHeight = static_cast<LONG>(height);
    KelFontCache::substituteFace(desc);
    return _storeFontDesc(id, desc) != nullptr ? 0 : 1;
}

int CRendererOgl::cachePointFont(int id, const LOGFONTA* desc)
{
    KEL_LOG(kellog::kFontCache, m_rendererId, "<--->\n");
    if (desc == nullptr) {
        KEL_LOG(kellog::kError, m_rendererId, "ERROR: no font description. ID=%d\n", id);
        return 1;
    }
    KEL_LOG(kellog::kFontCacheDetail, m_rendererId, "id:%d, h:%d, w:%d, name=%.32s\n", id, desc->lfHeight,
            desc->lfWidth, desc->lfFaceName);
    // A negative height is kept as it is, GDI's character height: the fonts made from the entry
    // read it so (its magnitude as the em), as CreateFontIndirectA does.
    const long long height = kelPointTenthsToPixels(m_fonts.logPixels(LOGPIXELSY), desc->lfHeight);
    if (!kelFontSizeUsable(std::llabs(height), desc->lfWidth)) {
        KEL_LOG(kellog::kError, m_rendererId, "ERROR: font size out of range. ID=%d, h=%d, w=%d\n", id,
                desc->lfHeight, desc->lfWidth);
        return 1;
    }
    if (isFontCached(id))
        deleteFont(id);
    LOGFONTA copy = *desc;
    copy.lfHeight = static_cast<LONG>(height);
    KelFontEntry* entry = _storeFontDesc(id, &copy);
    if (entry == nullptr)
        return 1;
    entry->isPointFont = true;
    return 0;
}

int CRendererOgl::setPointFont(int id, const LOGFONTA* desc, int)
{
    KEL_LOG(kellog::kFontTrace, m_rendererId, "<---> ID=%d\n", id);
    if (desc == nullptr)
        return cacheFont(id, nullptr);
    LOGFONTA copy = *desc;
    const long long height = kelPointTenthsToPixels(m_fonts.logPixels(LOGPIXELSY), desc->lfHeight);
    if (!kelFontSizeUsable(std::llabs(height), 0)) {
        KEL_LOG(kellog::kError, m_rendererId, "ERROR: font size out of range. ID=%d, h=%d, w=%d\n", id,
                desc->lfHeight, desc->lfWidth);
        return 1;
    }
    copy.lfHeight = static_cast<LONG>(height);
    return cacheFont(id, &copy);
}

int CRendererOgl::activateFont(int id, int hint)
{
    KEL_LOG(kellog::kFontCache, m_rendererId, "<---> ID = %d, inHint=%d\n", id, hint);
    if (!_enterAfterBarrier() || m_target.context == nullptr) {
        KEL_LOG(kellog::kError, m_rendererId, "ERROR: no rendering context to activate font ID=%d\n", id);
        return 1;
    }
    return m_fonts.activateFont(id, hint);
}

int CRendererOgl::deleteFont(int id)
{
    KEL_LOG(kellog::kFontTrace, m_rendererId, "<--> ID=%d\n", id);
    _enterAfterBarrier();
    return m_fonts.deleteFont(id);
}

// Font objects belong to the context they were built in. Every ID is offered once, so that an
// ID the font code keeps cannot hold the clean-up in a loop.
void CRendererOgl::ClearFonts()
{
    KEL_LOG(kellog::kFontTrace, m_rendererId, "<--->\n");
    for (const int id : m_fonts.ids())
        deleteFont(id);
    m_fonts.dropLegacyFont();
}

int CRendererOgl::setFont(int height, int width, int hint, const char* face)
{
    KEL_LOG_NOID(kellog::kError, "ERROR: DONT CALL THIS!!!!\n");
    const char* name = face != nullptr ? face : "";
    const long long magnitude = std::llabs(static_cast<long long>(height));
    if (!kelFontSizeUsable(magnitude, width)) {
        KEL_LOG_NOID(kellog::kError, "ERROR: font size out of range. h=%d, w=%d\n", height, width);
        return 0;
    }
    if (!_enterAfterBarrier() || m_target.context == nullptr)
        return 0;
    m_fonts.makeLegacyFont(name, static_cast<unsigned>(magnitude), width, hint);
    return 0;
}

int CRendererOgl::setFont(int id, const LOGFONTA* desc, int hint)
{
    KEL_LOG_NOID(kellog::kError, "ERROR: DONT CALL THIS!!!!\n");
    const LOGFONTA* stored = m_fonts.legacyDesc(id, desc);
    if (stored == nullptr)
        return 1;
    if (hint == FONT_HINT_DISPLAY_LIST)
        return 0;
    const std::string face = kelFaceName(*stored);
    setFont(stored->lfHeight, stored->lfWidth, hint, face.c_str());
    return 0;
}

// Text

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
    return m_text.getTextExtentTmpl(s, len, width, height, align);
}

int CRendererOgl::getTextExtent(const char* s, int len, int* width, int* height, unsigned align)
{
    std::u16string wide;
    if (asUtf8(s, len, &wide))
        return m_text.getTextExtentTmpl(wide.c_str(), static_cast<int>(wide.size()), width, height, align);
    return m_text.getTextExtentTmpl(s, len, width, height, align);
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
    const KelFontEntry* font = m_fonts.current();
    if (font == nullptr || !font->hasFont()) {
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
    m_text.draw(x, y, s, n, transparent, align, labels);
    return 0;
}

// What the text part asks of the renderer

int CRendererOgl::textLogId() { return m_rendererId; }

bool CRendererOgl::enterTextTarget() { return _enterAfterBarrier(); }

void CRendererOgl::drawWaitingBeforeText() { m_queue.barrier(); }

KelDrawQueue& CRendererOgl::glyphQueue() { return m_queue; }

HDC CRendererOgl::textDC() { return m_target.dc; }

HGLRC CRendererOgl::textContext() { return m_target.context; }

int CRendererOgl::textTargetMode() { return getTargetMode(); }

bool CRendererOgl::textHardwareAccelerated() { return _isHardwareAccelerated(); }

const float* CRendererOgl::textColour() { return m_textColor; }

bool CRendererOgl::labelsMayWait() { return !m_lineBegun && !m_in3D && _fastPaths(kelgl::kFastTextBatch); }

void CRendererOgl::drawTextBackground(float left, float top, float right, float bottom)
{
    setColor(m_backColor[0], m_backColor[1], m_backColor[2], BYTE{255});
    setFillColor(m_backColor[0], m_backColor[1], m_backColor[2], BYTE{255});
    rectangle(left, top, right, bottom, true, 0.0f);
    m_queue.barrier(); // the background under the glyphs now
}
