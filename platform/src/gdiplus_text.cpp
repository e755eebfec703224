// GDI+ text: font families (installed through fontconfig, private ones from files read into
// memory), fonts on FreeType faces, and string measuring and drawing into bitmaps.
#include "gdiplus_internal.h"
#include "text_internal.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <fstream>

namespace kelwin {

namespace {

// Private font files above this size are not read.
constexpr std::streamoff kMaxFontFileBytes = 64 << 20;
// Fixed at 96 whatever the display, so a font's pixel size does not vary with the device it is
// made for.
constexpr double kScreenDotsPerInch = 96.0;

// One face of a private font file. Its source shares the file's bytes with the other faces read
// from that file, and its metrics are read once, when the file is added.
struct PrivateFace {
    FaceSource source;
    DesignMetrics design;
};

// What family handles and fonts share. It is held as pointer to const, so a change is made on a
// copy that replaces the pointer, and holders of the earlier data keep what they had.
struct FamilyData {
    std::u16string name;
    // True means that faces are looked up by name at each use and the list below stays empty;
    // false means that the list is the sole source of faces.
    bool installed = true;
    std::vector<PrivateFace> faces; // private families only
};

// Turns fontconfig's and FreeType's UTF-8 names into the UTF-16 the flat API hands out.
std::u16string utf8ToUtf16(const std::string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
        // A stray continuation byte, or a sequence cut off by the end of the text, gives one
        // replacement character and skips a single byte, so decoding picks up again at the next
        // byte. The length test also keeps the loop below inside the string.
        if (extra < 0 || i + extra >= text.size()) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        // The shift leaves the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
        // further bytes. E2 82 AC starts with 2, becomes 0x82 and then 0x20AC.
        char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += extra + 1;
        if (code >= 0x10000) {
            // Code points past 0xFFFF need a surrogate pair. 0x1F600 leaves 0xF600, whose upper
            // bits give 0xD83D and whose low ten bits give 0xDE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

// Compares one UTF-16 unit at a time, ignoring case as far as the current C locale's towlower
// knows it. Names of different length differ, so no folding that changes the length is considered.
bool sameName(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    return true;
}

// Copies at most 256 units, so a caller's string without a terminator is not followed without end.
std::u16string boundedName(const WCHAR* name)
{
    std::u16string out;
    for (size_t i = 0; name[i] != 0 && i < 256; ++i)
        out.push_back(name[i]);
    return out;
}

// The face of a family for a style: fontconfig's choice for installed families, the added face
// with the same bold and italic bits (else the first) for private ones.
bool faceFor(const FamilyData& family, INT style, FaceSource& source, DesignMetrics& design)
{
    // The underline and strikeout bits play no part in the choice of a face.
    const bool bold = (style & FontStyleBold) != 0, italic = (style & FontStyleItalic) != 0;
    if (family.installed)
        return matchInstalledFace(utf16ToUtf8(family.name), bold ? 700 : 400, italic, 0, false, source) &&
               readDesignMetrics(source, design);
    if (family.faces.empty())
        return false;
    // The first face stands in when no style matches, so a private family with one regular face
    // still serves a request for bold.
    const PrivateFace* chosen = &family.faces.front();
    for (const PrivateFace& face : family.faces)
        if (face.design.bold == bold && face.design.italic == italic) {
            chosen = &face;
            break;
        }
    source = chosen->source;
    design = chosen->design;
    return true;
}

// A unit's size in pixels at 96 dots per inch: 12 points are 12 * 96 / 72 = 16 pixels. Pixel,
// world and other units not listed count as one pixel each.
double pixelsPerUnit(Unit unit)
{
    switch (unit) {
    case UnitPoint: return kScreenDotsPerInch / 72.0;
    case UnitInch: return kScreenDotsPerInch;
    case UnitDocument: return kScreenDotsPerInch / 300.0;
    case UnitMillimeter: return kScreenDotsPerInch / 25.4;
    default: return 1.0;
    }
}

// Hints not listed, ClearType among them, fall back to hinted grey. Measuring and drawing both
// choose their raster here, so their advances agree for the same graphics.
Raster rasterOf(TextRenderingHint hint)
{
    switch (hint) {
    case TextRenderingHintSingleBitPerPixelGridFit: return Raster::MonoHinted;
    case TextRenderingHintSingleBitPerPixel: return Raster::MonoUnhinted;
    case TextRenderingHintAntiAlias: return Raster::GreyUnhinted;
    default: return Raster::GreyHinted;
    }
}

} // namespace

// A family handle. Several handles may share one data block, and deleting one leaves the others
// and the fonts made from it intact.
struct FamilyImpl : GpFontFamily, GdiplusObject<FamilyImpl> {
    std::shared_ptr<const FamilyData> data;
    // Set for the entries of a collection's own list. Those are freed by the collection's
    // unique_ptr, so GdipDeleteFontFamily must leave them alone or they would be freed twice.
    bool ownedByCollection = false;
};

struct CollectionImpl : GpFontCollection, GdiplusObject<CollectionImpl> {
    std::vector<std::unique_ptr<FamilyImpl>> families;
};

// A font keeps its family's data itself, so it outlives both the family handle it was made from
// and a private collection.
struct FontImpl : GpFont, GdiplusObject<FontImpl> {
    std::shared_ptr<const FamilyData> family;
    // In the font's own unit, as the caller gave it; the size in pixels is kept by the face.
    REAL size = 0;
    INT style = 0;
    Unit unit = UnitPixel;
    std::unique_ptr<SizedFace> face;
};

namespace {

// Makes a fresh handle on shared data. The caller owns it and gives it back through
// GdipDeleteFontFamily.
GpStatus newFamily(std::shared_ptr<const FamilyData> data, GpFontFamily** family)
{
    auto* made = new FamilyImpl;
    made->data = std::move(data);
    *family = made;
    return Ok;
}

// Looks for a regular face of the name. The family takes the name fontconfig matched, which can
// differ from the one asked for when exact is false.
GpStatus installedFamily(const std::string& name, bool exact, GpFontFamily** family)
{
    FaceSource source;
    std::string matched;
    if (!matchInstalledFace(name, 400, false, 0, exact, source, &matched))
        return FontFamilyNotFound;
    auto data = std::make_shared<FamilyData>();
    data->name = utf8ToUtf16(matched);
    return newFamily(std::move(data), family);
}

// The checks and the opening of the face come before the font is allocated, so a failure has
// nothing to undo and leaves the caller's pointer as it was.
GpStatus newFont(std::shared_ptr<const FamilyData> family, REAL size, INT style, Unit unit, GpFont** font)
{
    const double emPixels = static_cast<double>(size) * pixelsPerUnit(unit);
    // The size test is written as a negated range so that a NaN size fails it too. Styles 0 to 15
    // are the combinations of the bold, italic, underline and strikeout bits.
    if (!(emPixels >= 1.0 && emPixels <= kMaxEmPixels) || unit == UnitDisplay || style < 0 || style > 15)
        return InvalidParameter;
    FaceSource source;
    DesignMetrics design;
    if (!faceFor(*family, style, source, design))
        return FontStyleNotFound;
    std::unique_ptr<SizedFace> face = SizedFace::open(source, emPixels, emPixels);
    if (face == nullptr)
        return NotTrueTypeFont;
    auto* made = new FontImpl;
    made->family = std::move(family);
    made->size = size;
    made->style = style;
    made->unit = unit;
    made->face = std::move(face);
    *font = made;
    return Ok;
}

// Makes a font from a GDI description by resolving its face name to an installed family and its
// height to an em in pixels, then going through newFont like other fonts.
GpStatus fontFromDesc(const LOGFONTA& desc, GpFont** font)
{
    FaceSource source;
    DesignMetrics design;
    std::string matched;
    double emX = 0, emY = 0;
    int ascent = 0, descent = 0;
    if (!matchInstalledFace(faceNameOf(desc), desc.lfWeight, desc.lfItalic != 0, desc.lfCharSet, false, source,
                            &matched) ||
        !readDesignMetrics(source, design) || !gdiSizes(desc, design, emX, emY, ascent, descent))
        return InvalidParameter;
    // GDI's font mapping sizes a face in whole pixels; a cell height gives the em of the whole
    // pixel size nearest to the cell's share of it.
    emY = std::max(1.0, std::round(emY));
    // The data stays marked as installed, so newFont looks the face up again by the matched name,
    // with the weight reduced to regular or bold.
    auto data = std::make_shared<FamilyData>();
    data->name = utf8ToUtf16(matched);
    // GDI weights run on a scale while GDI+ has one bold bit: 600 and above become bold, so 500
    // gives a regular face.
    INT style = desc.lfWeight >= 600 ? FontStyleBold : FontStyleRegular;
    if (desc.lfItalic != 0)
        style |= FontStyleItalic;
    if (desc.lfUnderline != 0)
        style |= FontStyleUnderline;
    if (desc.lfStrikeOut != 0)
        style |= FontStyleStrikeout;
    // World units count as one pixel each, so the rounded em passes through newFont unscaled.
    return newFont(std::move(data), static_cast<REAL>(emY), style, UnitWorld, font);
}

// Shared body of the design metric getters, which differ just in the field they name. Values are
// in the face's design units and are clamped to what a WORD holds.
GpStatus designValue(const GpFontFamily* handle, INT style, WORD* out, int DesignMetrics::*field)
{
    FamilyImpl* family = FamilyImpl::find(handle);
    FaceSource source;
    DesignMetrics design;
    if (family == nullptr || out == nullptr)
        return InvalidParameter;
    if (!faceFor(*family->data, style, source, design))
        return FontStyleNotFound;
    *out = static_cast<WORD>(std::clamp(design.*field, 0, 65535));
    return Ok;
}

// One laid-out line of a string: its code points and width in pixels.
struct TextLine {
    std::u32string codes;
    long long width = 0;
};

// Splits text at line feeds and sums the advances of each line. It does not wrap: a line ends at a
// line feed or at the end of the text.
std::vector<TextLine> layOut(FontImpl& font, const WCHAR* text, INT length, Raster raster)
{
    // Starting with one line means that text without a line feed gives one line, and a trailing
    // line feed gives an empty last line that counts towards the height.
    std::vector<TextLine> lines(1);
    for (char32_t code : decodeUtf16(text, static_cast<size_t>(length))) {
        if (code == U'\n') {
            lines.emplace_back();
            continue;
        }
        // Carriage returns are dropped, so "A\r\nB" gives the same two lines as "A\nB".
        if (code == U'\r')
            continue;
        lines.back().codes.push_back(code);
        lines.back().width += font.face->advance(code, raster);
    }
    return lines;
}

// Checks the text and replaces a length of -1 by the count of units before the terminator. Callers
// must run it before they use the length; other negative lengths are refused.
bool textLength(const WCHAR* text, INT& length)
{
    if (text == nullptr || length < -1)
        return false;
    if (length == -1) {
        length = 0;
        while (text[length] != 0 && length < 0x7FFFFFFF)
            ++length;
    }
    return true;
}

} // namespace

} // namespace kelwin

using namespace kelwin;

GpStatus GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* collectionHandle, GpFontFamily** family)
{
    if (name == nullptr || family == nullptr)
        return InvalidParameter;
    *family = nullptr;
    const std::u16string wanted = boundedName(name);
    // Without a collection the name must match an installed family; no substitute is taken, so
    // callers can test whether a font is present.
    if (collectionHandle == nullptr)
        return installedFamily(utf16ToUtf8(wanted), true, family);
    CollectionImpl* collection = CollectionImpl::find(collectionHandle);
    if (collection == nullptr)
        return InvalidParameter;
    // The new handle shares the data as it stands now. Faces added to the collection later go into
    // a replacement copy and are not seen through this handle.
    for (const auto& candidate : collection->families)
        if (sameName(candidate->data->name, wanted))
            return newFamily(candidate->data, family);
    return FontFamilyNotFound;
}

GpStatus GdipGetGenericFontFamilySansSerif(GpFontFamily** family)
{
    if (family == nullptr)
        return InvalidParameter;
    *family = nullptr;
    // Here a substitute is wanted: fontconfig resolves the generic name to a real family, whose
    // name the handle then reports.
    return installedFamily("sans-serif", false, family);
}

GpStatus GdipDeleteFontFamily(GpFontFamily* handle)
{
    FamilyImpl* family = FamilyImpl::find(handle);
    if (family == nullptr)
        return InvalidParameter;
    // The families of a collection's list go with their collection.
    if (!family->ownedByCollection)
        delete family;
    return Ok;
}

GpStatus GdipGetFamilyName(const GpFontFamily* handle, WCHAR name[LF_FACESIZE], LANGID)
{
    FamilyImpl* family = FamilyImpl::find(handle);
    if (family == nullptr || name == nullptr)
        return InvalidParameter;
    const std::u16string& own = family->data->name;
    // Longer names are cut to leave room for the terminator in the caller's LF_FACESIZE units.
    const size_t count = std::min<size_t>(own.size(), LF_FACESIZE - 1);
    std::copy_n(own.begin(), count, name);
    name[count] = 0;
    return Ok;
}

GpStatus GdipGetEmHeight(const GpFontFamily* family, INT style, WORD* emHeight)
{
    return designValue(family, style, emHeight, &DesignMetrics::unitsPerEm);
}


GpStatus GdipGetCellDescent(const GpFontFamily* family, INT style, WORD* descent)
{
    return designValue(family, style, descent, &DesignMetrics::cellDescent);
}

GpStatus GdipGetLineSpacing(const GpFontFamily* family, INT style, WORD* lineSpacing)
{
    return designValue(family, style, lineSpacing, &DesignMetrics::lineSpacing);
}

GpStatus GdipNewPrivateFontCollection(GpFontCollection** collection)
{
    if (collection == nullptr)
        return InvalidParameter;
    *collection = new CollectionImpl;
    return Ok;
}

GpStatus GdipDeletePrivateFontCollection(GpFontCollection** handle)
{
    if (handle == nullptr)
        return InvalidParameter;
    CollectionImpl* collection = CollectionImpl::find(*handle);
    if (collection == nullptr)
        return InvalidParameter;
    // This frees the families in the list too, so handles got from GdipGetFontCollectionFamilyList
    // are refused from here on. Fonts, and families created by name, hold their own share of the
    // data and stay usable.
    delete collection;
    *handle = nullptr;
    return Ok;
}

GpStatus GdipPrivateAddFontFile(GpFontCollection* handle, const WCHAR* fileName)
{
    CollectionImpl* collection = CollectionImpl::find(handle);
    if (collection == nullptr || fileName == nullptr)
        return InvalidParameter;
    const std::string path = utf16ToUtf8(boundedName(fileName));
    struct stat info {};
    // Checked before opening, so that a directory, pipe or oversized file is turned away without
    // being read.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFontFileBytes)
        return FileNotFound;
    std::ifstream file(path, std::ios::binary);
    // One buffer serves every face of the file. The face sources share its ownership, so the file
    // itself is not needed once this call returns.
    auto bytes = std::make_shared<std::vector<BYTE>>(static_cast<size_t>(info.st_size));
    if (!file.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(bytes->size())))
        return FileNotFound;
    FaceSource source;
    source.bytes = bytes;
    const int faces = faceCount(source);
    bool added = false;
    // A font file may hold several faces, and they may belong to different families. Each is filed
    // under the family name it carries.
    for (int index = 0; index < faces; ++index) {
        source.index = index;
        PrivateFace face{source, {}};
        // A face without readable metrics, a family name or loadable glyphs is passed over, while
        // the file's other faces are still added.
        if (!readDesignMetrics(source, face.design) || face.design.family.empty() || !glyphsLoad(source))
            continue;
        const std::u16string name = utf8ToUtf16(face.design.family);
        FamilyImpl* family = nullptr;
        for (const auto& candidate : collection->families)
            if (sameName(candidate->data->name, name))
                family = candidate.get();
        if (family == nullptr) {
            // Reached once a face has passed the checks, so a family entering the list gets its
            // first face just below.
            collection->families.emplace_back(new FamilyImpl);
            family = collection->families.back().get();
            family->ownedByCollection = true;
            auto data = std::make_shared<FamilyData>();
            data->name = name;
            data->installed = false;
            family->data = data;
        }
        // The data may already be shared with fonts and other handles, so the face is added to a
        // copy, which then takes the old block's place in the collection.
        auto data = std::make_shared<FamilyData>(*family->data);
        data->faces.push_back(face);
        family->data = data;
        added = true;
    }
    // Success means that at least one face was added, even if others in the file were skipped.
    return added ? Ok : FileNotFound;
}

GpStatus GdipGetFontCollectionFamilyCount(GpFontCollection* handle, INT* count)
{
    CollectionImpl* collection = CollectionImpl::find(handle);
    if (collection == nullptr || count == nullptr)
        return InvalidParameter;
    *count = static_cast<INT>(collection->families.size());
    return Ok;
}

GpStatus GdipGetFontCollectionFamilyList(GpFontCollection* handle, INT wanted, GpFontFamily* families[], INT* found)
{
    CollectionImpl* collection = CollectionImpl::find(handle);
    if (collection == nullptr || families == nullptr || found == nullptr || wanted < 0)
        return InvalidParameter;
    // With room for 10 and 3 families present, 3 are stored and reported; with room for 2, the
    // first 2.
    const INT count = std::min<INT>(wanted, static_cast<INT>(collection->families.size()));
    // The handles are lent, not copied: they belong to the collection and end with it.
    for (INT i = 0; i < count; ++i)
        families[i] = collection->families[static_cast<size_t>(i)].get();
    *found = count;
    return Ok;
}

GpStatus GdipCreateFont(const GpFontFamily* handle, REAL emSize, INT style, Unit unit, GpFont** font)
{
    FamilyImpl* family = FamilyImpl::find(handle);
    if (family == nullptr || font == nullptr)
        return InvalidParameter;
    *font = nullptr;
    return newFont(family->data, emSize, style, unit, font);
}

GpStatus GdipCreateFontFromLogfontA(HDC dc, const LOGFONTA* desc, GpFont** font)
{
    if (font == nullptr)
        return InvalidParameter;
    *font = nullptr;
    // The device context must be a live one, but the font does not depend on it otherwise.
    if (lookup<DeviceContext>(dc) == nullptr || desc == nullptr)
        return InvalidParameter;
    return fontFromDesc(*desc, font);
}


GpStatus GdipDeleteFont(GpFont* handle)
{
    FontImpl* font = FontImpl::find(handle);
    if (font == nullptr)
        return InvalidParameter;
    delete font;
    return Ok;
}

GpStatus GdipGetFamily(GpFont* handle, GpFontFamily** family)
{
    FontImpl* font = FontImpl::find(handle);
    if (font == nullptr || family == nullptr)
        return InvalidParameter;
    // The caller gets a handle of its own to delete, even when the font was made from a family in
    // a collection's list.
    return newFamily(font->family, family);
}

GpStatus GdipGetFontSize(GpFont* handle, REAL* size)
{
    FontImpl* font = FontImpl::find(handle);
    if (font == nullptr || size == nullptr)
        return InvalidParameter;
    *size = font->size;
    return Ok;
}



// The line height in pixels at a given resolution for fonts sized in physical units; pixel and
// world fonts give their height unchanged by the resolution.
GpStatus GdipGetFontHeightGivenDPI(const GpFont* handle, REAL dpi, REAL* height)
{
    FontImpl* font = FontImpl::find(handle);
    if (font == nullptr || height == nullptr || !(dpi > 0))
        return InvalidParameter;
    const DesignMetrics& design = font->face->design();
    // The line spacing in the font's own unit. With a spacing of 2400 on an em of 2000, a 10 point
    // font gives 12 points; dividing by 72 and multiplying by 192 dots per inch then gives 32
    // pixels.
    const double inUnits = static_cast<double>(design.lineSpacing) * font->size / design.unitsPerEm;
    const bool deviceUnits = font->unit == UnitPixel || font->unit == UnitWorld;
    *height = static_cast<REAL>(deviceUnits ? inUnits : inUnits * pixelsPerUnit(font->unit) / kScreenDotsPerInch * dpi);
    return Ok;
}

// Measures unwrapped text. Of the layout rectangle just the corner is used, which is copied to the
// box, and a string format is refused.
GpStatus GdipMeasureString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* fontHandle,
                           const GpRectF* layout, const GpStringFormat* format, GpRectF* box, INT* codepointsFitted,
                           INT* linesFilled)
{
    FontImpl* font = FontImpl::find(fontHandle);
    if (graphicsBitmap(graphics) == nullptr || font == nullptr || layout == nullptr || box == nullptr ||
        format != nullptr || !textLength(text, length))
        return InvalidParameter;
    *box = {layout->X, layout->Y, 0, 0};
    std::vector<TextLine> lines;
    // Empty text keeps the box at zero size and reports zero lines.
    if (length > 0) {
        lines = layOut(*font, text, length, rasterOf(graphicsHint(graphics)));
        const DesignMetrics& design = font->face->design();
        const double em = font->face->emPixels();
        long long widest = 0;
        for (const TextLine& line : lines)
            widest = std::max(widest, line.width);
        // The extra third of an em is the margin of both sides together. GdipDrawString starts a
        // sixth of an em in, so with an em of 24 the box is 8 pixels wider than the text and
        // drawing starts at 4.
        box->Width = static_cast<REAL>(widest + em / 3.0);
        box->Height = static_cast<REAL>(lines.size() * (design.lineSpacing * em / design.unitsPerEm));
    }
    if (codepointsFitted != nullptr)
        *codepointsFitted = length;
    if (linesFilled != nullptr)
        *linesFilled = static_cast<INT>(lines.size());
    return Ok;
}

// Draws with the same line splitting, advances and raster choice as GdipMeasureString, straight
// into the bitmap's pixels. The layout's width and height neither wrap nor clip the text.
GpStatus GdipDrawString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* fontHandle,
                        const GpRectF* layout, const GpStringFormat* format, const GpBrush* brush)
{
    FontImpl* font = FontImpl::find(fontHandle);
    BitmapImpl* bitmap = graphicsBitmap(graphics);
    bool solid = false;
    const ARGB colour = solidFillColour(brush, &solid);
    // Infinite and NaN positions are refused here because they could not be rounded to pixels
    // below.
    if (bitmap == nullptr || font == nullptr || layout == nullptr || format != nullptr || !solid ||
        !textLength(text, length) || !std::isfinite(layout->X) || !std::isfinite(layout->Y))
        return InvalidParameter;
    if (length == 0)
        return Ok;
    const Raster raster = rasterOf(graphicsHint(graphics));
    const DesignMetrics& design = font->face->design();
    const double em = font->face->emPixels();
    const double lineHeight = design.lineSpacing * em / design.unitsPerEm;
    const double ascent = design.cellAscent * em / design.unitsPerEm;
    const PixelView view = bitmap->pixels->view();
    // Text placed far outside the bitmap is skipped and still succeeds, which also keeps the
    // rounding below in range. For a 100 by 50 bitmap and an em of 20 the limit is 4 * 150 + 80 =
    // 680 pixels either way.
    const double limit = 4.0 * (view.width + view.height) + 4.0 * em;
    if (std::fabs(layout->X) > limit || std::fabs(layout->Y) > limit)
        return Ok;
    const std::vector<TextLine> lines = layOut(*font, text, length, raster);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Each baseline is rounded from the exact position, so errors do not add up. With a line
        // height of 18.4 and an ascent of 15 from 0, the baselines are 15, 33, 52 and 70; adding a
        // rounded 18 each time would end at 69.
        const long baseline = std::lround(layout->Y + i * lineHeight + ascent);
        // The top of this line is already below the bitmap, and the later lines lie lower still.
        if (baseline - ascent > view.height)
            break;
        long long pen = std::lround(layout->X + em / 6.0);
        for (char32_t code : lines[i].codes) {
            // Once the pen is past the right edge the rest of the line is skipped. A pen left of
            // the bitmap goes on, since later glyphs may reach into it.
            if (pen > view.width)
                break;
            GlyphImage image;
            // The image's left is counted rightwards from the pen and its top upwards from the
            // baseline, while rows grow downwards, hence the subtraction.
            if (font->face->glyph(code, raster, image))
                layCoverage(view, pen + image.left, baseline - image.top, image, colour);
            pen += image.advance;
        }
    }
    return Ok;
}
