// GDI fonts and text on FreeType: CreateFontIndirectA matches a face through fontconfig, the DC
// keeps the selected font with its text colour and background mode, and the metrics, extents
// and ABC widths are GDI's, computed from the sized face.
#include "text_internal.h"

#include "code_page.h"
#include "drawable.h"
#include "kelwin/kernel.h"
#include "wgl_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kelwin {

namespace {

// The cell height in pixels of the system font, and of a font asked for with height 0.
constexpr int kDefaultCellHeight = 16;
// Each thread has its own last error, as on Windows.
thread_local DWORD t_lastError = 0;

// GDI takes any height and width: a height it cannot size becomes a character height of one
// pixel, a width it cannot size the face's own, and a negative width its magnitude. The sizes
// that reach FreeType stay within KEL_MAX_FONT_PIXELS, so no height alone decides an allocation.
LOGFONTA mappedSizes(const LOGFONTA& desc)
{
    LOGFONTA mapped = desc;
    // The magnitude is taken in 64 bits, since the lowest LONG has no positive counterpart. A
    // negative height means the em and not the cell, so -1 is an em of one pixel.
    if (std::llabs(static_cast<long long>(desc.lfHeight)) > KEL_MAX_FONT_PIXELS)
        mapped.lfHeight = -1;
    const long long width = std::llabs(static_cast<long long>(desc.lfWidth));
    // A width of 0 tells gdiSizes to keep the face's own proportions; -8 becomes 8.
    mapped.lfWidth = width > KEL_MAX_FONT_PIXELS ? 0 : static_cast<LONG>(width);
    return mapped;
}

LOGFONTA systemFontDesc()
{
    LOGFONTA desc{};
    desc.lfHeight = kDefaultCellHeight;
    desc.lfWeight = FW_NORMAL;
    // The copy includes the terminator, and the rest of the name is already zero.
    std::memcpy(desc.lfFaceName, "DejaVu Sans", sizeof("DejaVu Sans"));
    return desc;
}

// The code points of a narrow or wide string, or false for a length that cannot be read.
bool codePointsOf(const CHAR* text, int length, std::u32string& out)
{
    // A null text is accepted with length 0 and stands for an empty string.
    if (length < 0 || (text == nullptr && length > 0))
        return false;
    out = kelwin::narrowToCodePoints(CP_ACP, text, static_cast<size_t>(length));
    return true;
}

bool codePointsOf(const WCHAR* text, int length, std::u32string& out)
{
    if (length < 0 || (text == nullptr && length > 0))
        return false;
    // An empty string returns early so that a null text is not handed to the decoder.
    out = length > 0 ? decodeUtf16(text, static_cast<size_t>(length)) : std::u32string();
    return true;
}

template <typename Char>
BOOL textExtent(HDC handle, const Char* text, int length, SIZE* size)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    Font* font = dc != nullptr ? selectedFont(dc) : nullptr;
    std::u32string codes;
    if (font == nullptr || size == nullptr || !codePointsOf(text, length, codes))
        return FALSE;
    // The advances are summed in 64 bits and held to the largest LONG below, so a very long string
    // cannot wrap to a negative width.
    long long width = 0;
    for (char32_t code : codes)
        width += font->face()->advance(code, font->raster());
    size->cx = static_cast<LONG>(std::min<long long>(width, 0x7FFFFFFF));
    // An empty string has no extent either way.
    size->cy = codes.empty() ? 0 : font->ascent + font->descent;
    return TRUE;
}

} // namespace

// Turns a GDI height and width into FreeType em sizes and the pixel cell. Take 2048 units per em
// and a cell of 1900 + 500. Height 24 is the whole cell: the em is 24 * 2048 / 2400 = 20.48, the
// ascent 19 and the descent 5. Height -24 is the em itself, giving an ascent of 22 and a descent
// of 6.
bool gdiSizes(const LOGFONTA& asked, const DesignMetrics& design, double& emX, double& emY, int& ascent,
              int& descent)
{
    const LOGFONTA desc = mappedSizes(asked);
    // Both values are divisors below.
    if (design.unitsPerEm <= 0 || design.cellAscent + design.cellDescent <= 0)
        return false;
    const double upem = design.unitsPerEm;
    const double cell = design.cellAscent + design.cellDescent;
    const double height = desc.lfHeight;
    if (desc.lfHeight > 0)
        emY = height * upem / cell;
    else if (desc.lfHeight < 0)
        emY = -height;
    else
        emY = kDefaultCellHeight * upem / cell;
    // A width asks for an average character width: 10 pixels with an average of 1024 out of 2048
    // units needs an em of 20 across. Without one the glyphs keep their shape.
    emX = desc.lfWidth > 0 ? desc.lfWidth * upem / std::max(design.averageWidth, 1) : emY;
    ascent = static_cast<int>(std::lround(design.cellAscent * emY / upem));
    // The descent is what the ascent leaves, not a rounding of its own, so the two add up to the
    // asked height exactly.
    if (desc.lfHeight > 0)
        descent = desc.lfHeight - ascent;
    else if (desc.lfHeight == 0)
        descent = kDefaultCellHeight - ascent;
    else
        descent = static_cast<int>(std::lround(design.cellDescent * emY / upem));
    // SizedFace::open refuses an em below one pixel, which small heights give: height 1 on the
    // face above is 0.85. The ascent and descent are already set, so the cell keeps the asked
    // height.
    emX = std::clamp(emX, 1.0, static_cast<double>(KEL_MAX_FONT_PIXELS));
    emY = std::clamp(emY, 1.0, static_cast<double>(KEL_MAX_FONT_PIXELS));
    return true;
}

// Only stores the description. Matching and opening wait for the first call of face.
Font::Font(const LOGFONTA& desc, bool stock) : GdiObject(GdiKind::Font, stock), desc(desc) {}

Font::~Font()
{
    // A DC never keeps a deleted font: it goes back to the system font.
    registry<DeviceContext>().forEach([this](DeviceContext* dc) {
        // Without this the DC would go on pointing at freed memory.
        if (dc->selected[static_cast<int>(GdiKind::Font)] == this)
            dc->selected[static_cast<int>(GdiKind::Font)] = systemFont();
    });
}

// Opens the face on the first call and returns the same result afterwards. It also sets ascent and
// descent, so those hold nothing useful until it has succeeded.
SizedFace* Font::face()
{
    if (m_tried)
        return m_face.get();
    // Set before the work, so that a font with no usable face is not searched for on each call.
    m_tried = true;
    FaceSource source;
    DesignMetrics design;
    double emX = 0, emY = 0;
    // Each step needs the result of the one before: the match gives the file, the file its
    // metrics, and the metrics the sizes. The match is not exact, so an unknown name gets
    // fontconfig's default.
    if (!matchInstalledFace(faceNameOf(desc), desc.lfWeight, desc.lfItalic != 0, desc.lfCharSet, false, source) ||
        !readDesignMetrics(source, design) || !gdiSizes(desc, design, emX, emY, ascent, descent))
        return nullptr;
    m_face = SizedFace::open(source, emX, emY);
    return m_face.get();
}

Raster Font::raster() const
{
    return desc.lfQuality == NONANTIALIASED_QUALITY ? Raster::MonoHinted : Raster::GreyHinted;
}

// Returns a font only when its face is open, so callers can use face, ascent and descent without
// testing them.
Font* selectedFont(DeviceContext* dc)
{
    auto* font = static_cast<Font*>(dc->selected[static_cast<int>(GdiKind::Font)]);
    // The system font is one object for every DC of the process, and a face serves one thread
    // at a time: each thread draws it with a face of its own.
    if (font == systemFont()) {
        // Built from the same description as the shared system font, so each thread gets the same
        // sizes.
        thread_local Font threadSystemFont(systemFontDesc(), true);
        font = &threadSystemFont;
    }
    return font != nullptr && font->face() != nullptr ? font : nullptr;
}

GdiObject* systemFont()
{
    // Never deleted, so the pointer stays valid for DCs and for fonts destroyed late in the
    // process.
    static Font* const font = new Font(systemFontDesc(), true);
    return font;
}

GdiObject* stockFont(int index)
{
    auto make = [](const char* face, LONG height) {
        LOGFONTA desc = systemFontDesc();
        desc.lfHeight = height;
        // The description arrives with a longer name in it. Without clearing, "monospace" copied
        // over "DejaVu Sans" would read "monospacens".
        std::memset(desc.lfFaceName, 0, sizeof(desc.lfFaceName));
        std::memcpy(desc.lfFaceName, face, std::strlen(face));
        return new Font(desc, true);
    };
    // Both fonts are made on the first call, whatever the index, and are then shared by later
    // calls.
    static Font* const fixed = make("monospace", 12);
    static Font* const variable = make("sans-serif", 13);
    switch (index) {
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT:
    case DEVICE_DEFAULT_FONT: return systemFont();
    case ANSI_FIXED_FONT: return fixed;
    case ANSI_VAR_FONT: return variable;
    default: return nullptr;
    }
}

// Blends one colour through a coverage mask over ARGB pixels whose colours are not multiplied by
// their alpha, clipped to the view. A full mask makes it a plain rectangle fill, as TextOutW uses
// it for the background.
void layCoverage(const PixelView& view, long long left, long long top, const GlyphImage& image, uint32_t argb)
{
    // Tested in 64 bits before narrowing. What passes lies less than one image outside the view,
    // so the casts to int below lose nothing.
    if (left >= view.width || top >= view.height || left + image.width <= 0 || top + image.rows <= 0)
        return;
    const int x = static_cast<int>(left), y = static_cast<int>(top);
    const uint32_t alpha = argb >> 24;
    const uint32_t red = (argb >> 16) & 0xFF, green = (argb >> 8) & 0xFF, blue = argb & 0xFF;
    const int rowStart = std::max(0, -y), rowEnd = std::min(image.rows, view.height - y);
    // Only the visible part is walked: an image 10 wide at x = -3 starts at its column 3.
    const int columnStart = std::max(0, -x), columnEnd = std::min(image.width, view.width - x);
    for (int row = rowStart; row < rowEnd; ++row) {
        uint32_t* pixels = view.row(y + row);
        const BYTE* coverage = image.coverage.data() + static_cast<size_t>(row) * image.width;
        for (int column = columnStart; column < columnEnd; ++column) {
            const uint32_t source = coverage[column] * alpha / 255;
            // Besides saving work, this keeps outAlpha above zero, which mix divides by.
            if (source == 0)
                continue;
            uint32_t& target = pixels[x + column];
            const uint32_t pixel = target;
            const uint32_t destAlpha = pixel >> 24;
            // The part of the old pixel that still shows. Source 128 over an opaque pixel keeps
            // 127, so the result stays at alpha 255, and white over black gives 128 in each
            // channel.
            const uint32_t kept = destAlpha * (255 - source) / 255;
            const uint32_t outAlpha = source + kept;
            auto mix = [&](uint32_t sourceValue, uint32_t destValue) {
                // Adding half the divisor rounds to the nearest value instead of down.
                return (sourceValue * source + destValue * kept + outAlpha / 2) / outAlpha;
            };
            target = (outAlpha << 24) | (mix(red, (pixel >> 16) & 0xFF) << 16) |
                             (mix(green, (pixel >> 8) & 0xFF) << 8) | mix(blue, pixel & 0xFF);
        }
    }
}

} // namespace kelwin

using namespace kelwin;

HFONT CreateFontIndirectA(const LOGFONTA* desc)
{
    if (desc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* font = new Font(*desc, false);
    // The face is opened at once, so a font that cannot be used fails here and not at the first
    // drawing call.
    if (font->face() == nullptr) {
        delete font;
        return nullptr;
    }
    // The cast goes through GdiObject first, so the handle holds the address of the base object.
    return reinterpret_cast<HFONT>(static_cast<GdiObject*>(font));
}

BOOL GetTextMetricsA(HDC handle, TEXTMETRICA* metrics)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    Font* font = dc != nullptr ? selectedFont(dc) : nullptr;
    if (font == nullptr || metrics == nullptr)
        return FALSE;
    const SizedFace* face = font->face();
    const DesignMetrics& design = face->design();
    // The divisor cannot be zero, since openFace refuses faces below 16 units per em.
    const double scaleX = face->emPixelsX() / design.unitsPerEm;
    const double scaleY = face->emPixels() / design.unitsPerEm;
    *metrics = TEXTMETRICA{};
    metrics->tmHeight = font->ascent + font->descent;
    metrics->tmAscent = font->ascent;
    metrics->tmDescent = font->descent;
    // The part of the cell beyond the em: a cell of 24 with an em of 20.48 gives 4.
    metrics->tmInternalLeading = std::max<LONG>(0, metrics->tmHeight - std::lround(face->emPixels()));
    metrics->tmExternalLeading =
        std::max<LONG>(0, std::lround((design.lineSpacing - design.cellAscent - design.cellDescent) * scaleY));
    metrics->tmAveCharWidth = std::lround(design.averageWidth * scaleX);
    metrics->tmMaxCharWidth = std::lround(design.maxAdvance * scaleX);
    // The weight and italic flag describe the face that was matched, while underline, strikeout
    // and character set repeat what was asked for.
    metrics->tmWeight = design.weight;
    metrics->tmDigitizedAspectX = 96;
    metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFF;
    metrics->tmDefaultChar = 0x1F;
    metrics->tmBreakChar = 0x20;
    metrics->tmItalic = design.italic ? 1 : 0;
    metrics->tmUnderlined = font->desc.lfUnderline;
    metrics->tmStruckOut = font->desc.lfStrikeOut;
    metrics->tmPitchAndFamily = 0x06; // variable pitch, TrueType
    metrics->tmCharSet = font->desc.lfCharSet;
    return TRUE;
}

UINT GetOutlineTextMetricsA(HDC handle, UINT size, OUTLINETEXTMETRICA* out)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    Font* font = dc != nullptr ? selectedFont(dc) : nullptr;
    if (font == nullptr) {
        SetLastError(dc == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DesignMetrics& design = font->face()->design();
    const std::string fullName = design.family + " " + design.style;
    // The family name serves as both family and face name. The order must match that of slots
    // below.
    const std::string* names[] = {&design.family, &design.family, &design.style, &fullName};
    // Each name takes its length and a terminator after the fixed part: Tahoma, Tahoma, Bold and
    // Tahoma Bold add 7 + 7 + 5 + 12 = 31 bytes.
    UINT needed = sizeof(OUTLINETEXTMETRICA);
    for (const std::string* name : names)
        needed += static_cast<UINT>(name->size() + 1);
    // A null buffer only asks for the size to allocate.
    if (out == nullptr)
        return needed;
    // The whole record is made here and as much of it as the caller's buffer holds is copied:
    // the usual call passes only the fixed part, without room for the names.
    std::vector<char> record(needed, 0);
    auto* metrics = reinterpret_cast<OUTLINETEXTMETRICA*>(record.data());
    metrics->otmSize = needed;
    GetTextMetricsA(handle, &metrics->otmTextMetrics);
    const double scale = font->face()->emPixels() / design.unitsPerEm;
    metrics->otmEMSquare = static_cast<UINT>(design.unitsPerEm);
    metrics->otmAscent = font->ascent;
    // Depths are negative in this record, while tmDescent is positive.
    metrics->otmDescent = -font->descent;
    metrics->otmLineGap = static_cast<UINT>(metrics->otmTextMetrics.tmExternalLeading);
    metrics->otmMacAscent = font->ascent;
    metrics->otmMacDescent = -font->descent;
    metrics->otmsCharSlopeRise = 1;
    metrics->otmusMinimumPPEM = 9;
    metrics->otmsUnderscoreSize = std::max(1, static_cast<int>(std::lround(design.unitsPerEm / 14.0 * scale)));
    metrics->otmsUnderscorePosition = -metrics->otmsUnderscoreSize;
    metrics->otmrcFontBox = {0, font->ascent, static_cast<LONG>(std::lround(design.maxAdvance * scale)), -font->descent};
    // Fixed before the loop, which needs it to decide which names the caller will receive.
    const UINT copied = std::min(size, needed);
    size_t offset = sizeof(OUTLINETEXTMETRICA);
    // These pointer fields carry byte offsets from the start of the record, not addresses.
    CHAR** slots[] = {&metrics->otmpFamilyName, &metrics->otmpFaceName, &metrics->otmpStyleName,
                      &metrics->otmpFullName};
    for (int i = 0; i < 4; ++i) {
        std::memcpy(record.data() + offset, names[i]->c_str(), names[i]->size() + 1);
        // A name that is not in the caller's copy has no offset, so that none leads past it.
        const bool inCopy = offset + names[i]->size() + 1 <= copied;
        *slots[i] = inCopy ? reinterpret_cast<CHAR*>(offset) : nullptr;
        // Moves on even past a name that does not fit, since the layout in record is always the
        // full one.
        offset += names[i]->size() + 1;
    }
    // Comes last, because the loop above still writes the offsets into the fixed part.
    std::memcpy(out, record.data(), copied);
    return copied;
}

BOOL GetTextExtentPoint32A(HDC dc, const CHAR* text, int length, SIZE* size)
{
    return textExtent(dc, text, length, size);
}

// The length counts UTF-16 units, and a surrogate pair is measured as one character.
BOOL GetTextExtentPoint32W(HDC dc, const WCHAR* text, int length, SIZE* size)
{
    return textExtent(dc, text, length, size);
}

BOOL GetCharABCWidthsA(HDC handle, UINT first, UINT last, ABC* widths)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    Font* font = dc != nullptr ? selectedFont(dc) : nullptr;
    // The caller's array must hold last - first + 1 entries. Codes stop at 0xFF because each is
    // converted as a single byte.
    if (font == nullptr || widths == nullptr || first > last || last > 0xFF)
        return FALSE;
    for (UINT code = first; code <= last; ++code) {
        GlyphImage image;
        // The result is not needed: a glyph that fails leaves a width of 0, so A and B become 0
        // and C takes the advance.
        font->face()->glyph(ansiToCodePoint(static_cast<BYTE>(code)), font->raster(), image);
        ABC& abc = widths[code - first];
        abc.abcA = image.width > 0 ? image.left : 0;
        abc.abcB = static_cast<UINT>(image.width);
        // C is what remains, so the three add up to the advance: left 1, width 7 and advance 9
        // leave 1. It is negative when the glyph reaches past its advance.
        abc.abcC = image.advance - abc.abcA - image.width;
    }
    return TRUE;
}

COLORREF SetTextColor(HDC handle, COLORREF colour)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    if (dc == nullptr)
        return CLR_INVALID;
    const COLORREF previous = dc->textColour;
    dc->textColour = colour;
    return previous;
}

COLORREF SetBkColor(HDC handle, COLORREF colour)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    if (dc == nullptr)
        return CLR_INVALID;
    const COLORREF previous = dc->backColour;
    dc->backColour = colour;
    return previous;
}

int SetBkMode(HDC handle, int mode)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    // 0 can only mean failure, since neither mode has that value.
    if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    const int previous = dc->backgroundMode;
    dc->backgroundMode = mode;
    return previous;
}

BOOL TextOutW(HDC handle, int x, int y, const WCHAR* text, int length)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    Font* font = dc != nullptr ? selectedFont(dc) : nullptr;
    std::u32string codes;
    if (font == nullptr || !codePointsOf(text, length, codes))
        return FALSE;
    // When this DC's bitmap is also the current OpenGL target, drawing is bracketed:
    // syncCurrentBitmap runs before the view is taken, and writeDrawable passes the view on after
    // the last glyph.
    const bool sharedWithOpenGl = dc == currentDc() && dc->isBitmapTarget();
    if (sharedWithOpenGl)
        syncCurrentBitmap();
    const PixelView view = dc->view();
    if (view.bits == nullptr)
        return FALSE;
    SizedFace* face = font->face();
    const Raster raster = font->raster();
    auto argbOf = [](COLORREF colour) {
        // A COLORREF has red in its lowest byte while the pixels have blue there, so the channels
        // are reordered and made opaque: 0x000000FF becomes 0xFFFF0000.
        return 0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    };
    if (dc->backgroundMode == OPAQUE) {
        // An empty string has a zero extent, so no box is drawn for it.
        SIZE extent{};
        textExtent(handle, text, length, &extent);
        // The box clipped to the bitmap first, so that a long text allocates no more than it.
        const long long left = std::max<long long>(x, 0), top = std::max<long long>(y, 0);
        const long long right = std::min<long long>(static_cast<long long>(x) + extent.cx, view.width);
        const long long bottom = std::min<long long>(static_cast<long long>(y) + extent.cy, view.height);
        if (right > left && bottom > top) {
            GlyphImage box;
            box.width = static_cast<int>(right - left);
            box.rows = static_cast<int>(bottom - top);
            box.coverage.assign(static_cast<size_t>(box.width) * box.rows, 255);
            layCoverage(view, left, top, box, argbOf(dc->backColour));
        }
    }
    const uint32_t colour = argbOf(dc->textColour);
    // y is the top of the cell, and glyphs are placed from the baseline: y = 10 with an ascent of
    // 19 gives 29, and a glyph whose top is 15 starts at row 14.
    const long long baseline = static_cast<long long>(y) + font->ascent;
    long long pen = x;
    for (char32_t code : codes) {
        // Ends the loop once the pen is past the right edge, so the rest of a long string is not
        // rasterised.
        if (pen > view.width)
            break;
        GlyphImage image;
        if (face->glyph(code, raster, image))
            layCoverage(view, pen + image.left, baseline - image.top, image, colour);
        // Runs for undrawn glyphs too: one that is too large still has its advance, and one that
        // did not load has 0.
        pen += image.advance;
    }
    dc->wrote();
    if (sharedWithOpenGl)
        writeDrawable(view);
    return TRUE;
}

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD error)
{
    t_lastError = error;
}
