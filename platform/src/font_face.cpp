/*
 * Finds installed fonts through fontconfig, opens them with FreeType and turns characters into
 * coverage images and pen advances. A FaceSource, filled by matchInstalledFace or by a caller,
 * goes through openFace, which refuses unusable faces. The free functions open a face for one
 * question and close it again, while a SizedFace keeps its face at one size for its whole life.
 * Its glyph and advance both load into the face's single glyph slot, so each load replaces the
 * last and one SizedFace must not be used by two threads at once. The text helpers at the end turn
 * UTF-16 and ANSI input into the code points that those methods take.
 */
#include "font_face.h"

#include "kelwin/text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <strings.h>

namespace kelwin {

namespace {

// A glyph box larger than this many pixels a side is not rasterised: a damaged outline, or a
// glyph of a GDI+ font far above any screen's size.
constexpr long kMaxGlyphSide = 4 * KEL_MAX_FONT_PIXELS;

FT_Library library()
{
    // Made once by the first caller. If FreeType cannot start, the null is kept and openFace fails
    // from then on.
    static FT_Library instance = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return instance;
}

// One FreeType library serves every thread. FreeType lets threads use faces of their own at
// once, but making and dropping faces changes the library's lists: those calls take this lock.
std::mutex& libraryLock()
{
    static std::mutex lock;
    return lock;
}

// Takes the library lock itself, so it must not be called while that lock is held: the mutex is
// not recursive.
void doneFace(FT_Face face)
{
    std::lock_guard<std::mutex> guard(libraryLock());
    FT_Done_Face(face);
}

FT_Face openFace(const FaceSource& source)
{
    FT_Library lib = library();
    if (lib == nullptr)
        return nullptr;
    std::unique_lock<std::mutex> guard(libraryLock());
    FT_Face face = nullptr;
    // Bytes win over a path when a source has both. FreeType reads a memory face in place, so the
    // bytes must outlive the face.
    FT_Error error = source.bytes
        ? FT_New_Memory_Face(lib, source.bytes->data(), static_cast<FT_Long>(source.bytes->size()), source.index,
                             &face)
        : FT_New_Face(lib, source.path.c_str(), source.index, &face);
    if (error != 0)
        return nullptr;
    // A bitmap-only face cannot be sized freely, and 16 to 16384 is the range TrueType allows for
    // units per em. Callers divide by this value, so a zero must not get through.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM < 16 || face->units_per_EM > 16384) {
        // The lock is already held here, so the face is dropped directly and not through doneFace.
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

// Fills the metrics so that the cell height and unitsPerEm are above zero, which later divisions
// rely on.
void readDesign(FT_Face face, DesignMetrics& out)
{
    out.unitsPerEm = face->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    // FreeType marks an absent OS/2 table with version 0xFFFF.
    const bool hasOs2 = os2 != nullptr && os2->version != 0xFFFF;
    if (hasOs2 && os2->usWinAscent + os2->usWinDescent > 0) {
        out.cellAscent = os2->usWinAscent;
        out.cellDescent = os2->usWinDescent;
    } else if (face->ascender - face->descender > 0) {
        // The descender is normally negative and is stored as a positive depth. Clamping each side
        // at zero still leaves a positive sum, since ascender minus descender was tested to be
        // above zero.
        out.cellAscent = std::max<int>(face->ascender, 0);
        out.cellDescent = std::max<int>(-face->descender, 0);
    } else {
        // With no usable heights the em is split 4 to 1: 2048 units give 1638 above and 410 below.
        // The subtraction makes the two add up to the em exactly.
        out.cellAscent = out.unitsPerEm * 4 / 5;
        out.cellDescent = out.unitsPerEm - out.cellAscent;
    }
    int line = out.cellAscent + out.cellDescent;
    // The descender is negative, so subtracting it adds the depth: 1900, -500 and a gap of 100
    // make a line of 2500.
    if (hhea != nullptr)
        line = std::max(line, hhea->Ascender - hhea->Descender + hhea->Line_Gap);
    out.lineSpacing = std::min(line, 65535);
    out.averageWidth = hasOs2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : out.unitsPerEm / 2;
    out.maxAdvance = face->max_advance_width > 0 ? face->max_advance_width : out.unitsPerEm;
    out.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    out.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    // A weight class outside 100 to 1000 is not believed, and the style flag decides between 700
    // and 400.
    out.weight = hasOs2 && os2->usWeightClass >= 100 && os2->usWeightClass <= 1000 ? os2->usWeightClass
                                                                                    : (out.bold ? 700 : 400);
    out.family = face->family_name != nullptr ? face->family_name : "";
    out.style = face->style_name != nullptr ? face->style_name : "";
}

// The load target also steers the hinter, so the mono rasters ask for the mono target here and
// glyph renders them in the matching mode.
FT_Int32 loadFlags(Raster raster)
{
    switch (raster) {
    case Raster::MonoHinted: return FT_LOAD_TARGET_MONO;
    case Raster::MonoUnhinted: return FT_LOAD_NO_HINTING | FT_LOAD_TARGET_MONO;
    case Raster::GreyHinted: return FT_LOAD_TARGET_NORMAL;
    case Raster::GreyUnhinted: return FT_LOAD_NO_HINTING;
    }
    return FT_LOAD_DEFAULT;
}

bool isMono(Raster raster)
{
    return raster == Raster::MonoHinted || raster == Raster::MonoUnhinted;
}

// Gives fontconfig one language to stand for a character set, such as Polish for the East European
// one. Null means that no language is asked for.
const char* languageOf(int charSet)
{
    switch (charSet) {
    case SHIFTJIS_CHARSET: return "ja";
    case HANGUL_CHARSET: return "ko";
    case GB2312_CHARSET: return "zh-cn";
    case CHINESEBIG5_CHARSET: return "zh-tw";
    case GREEK_CHARSET: return "el";
    case TURKISH_CHARSET: return "tr";
    case HEBREW_CHARSET: return "he";
    case ARABIC_CHARSET: return "ar";
    case BALTIC_CHARSET: return "lt";
    case RUSSIAN_CHARSET: return "ru";
    case THAI_CHARSET: return "th";
    case EASTEUROPE_CHARSET: return "pl";
    default: return nullptr;
    }
}

} // namespace

// The destructor's body runs before the members are destroyed, so the face is closed while the
// bytes it reads still exist.
struct SizedFace::FaceRecord {
    FT_Face face = nullptr;
    std::shared_ptr<const std::vector<BYTE>> bytes; // a memory face reads these for its life
    ~FaceRecord()
    {
        if (face != nullptr)
            doneFace(face);
    }
};

std::unique_ptr<SizedFace> SizedFace::open(const FaceSource& source, double emPixelsX, double emPixelsY)
{
    // Written as a negated range test so that a NaN, which fails each comparison, is refused too.
    if (!(emPixelsX >= 1.0 && emPixelsX <= kMaxEmPixels && emPixelsY >= 1.0 && emPixelsY <= kMaxEmPixels))
        return nullptr;
    FT_Face face = openFace(source);
    if (face == nullptr)
        return nullptr;
    // From here the record owns the face, so an early return closes it. The constructor is
    // private, which is why make_unique is not used.
    std::unique_ptr<SizedFace> sized(new SizedFace);
    sized->m_face.reset(new FaceRecord);
    sized->m_face->face = face;
    sized->m_face->bytes = source.bytes;
    readDesign(face, sized->m_design);
    // FreeType takes sizes in 64ths of a point, and at 72 dpi a point is a pixel: 12.5 pixels
    // become 800.
    if (FT_Set_Char_Size(face, std::lround(emPixelsX * 64), std::lround(emPixelsY * 64), 72, 72) != 0)
        return nullptr;
    sized->m_emX = emPixelsX;
    sized->m_emY = emPixelsY;
    return sized;
}

// Defaulted here because FaceRecord is an incomplete type in the header, where unique_ptr could
// not delete it.
SizedFace::~SizedFace() = default;

// FT_Get_Char_Index gives 0 for a character the face lacks, and glyph 0 is the missing glyph, so
// such a character still loads.
bool SizedFace::load(char32_t code, Raster raster)
{
    FT_Face face = m_face->face;
    const FT_UInt index = FT_Get_Char_Index(face, code);
    return FT_Load_Glyph(face, index, loadFlags(raster)) == 0;
}

bool SizedFace::glyph(char32_t code, Raster raster, GlyphImage& out)
{
    out = GlyphImage{};
    if (!load(code, raster))
        return false;
    FT_GlyphSlot slot = m_face->face->glyph;
    // Rounds 64ths to whole pixels: 672 is 10.5 pixels and gives 11. It is set before the size
    // checks, so a glyph too large to draw still moves the pen.
    out.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_BBox box;
        // The control box holds all the outline's points, so it is never smaller than the shape.
        // Testing it first refuses a huge glyph before FreeType allocates a bitmap for it.
        FT_Outline_Get_CBox(&slot->outline, &box);
        if ((box.xMax - box.xMin) / 64 > kMaxGlyphSide || (box.yMax - box.yMin) / 64 > kMaxGlyphSide)
            return false;
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, isMono(raster) ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    // A bitmap embedded in the font skips the outline test above, so its size is checked here.
    if (bitmap.width > kMaxGlyphSide || bitmap.rows > kMaxGlyphSide)
        return false;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return false;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.width = static_cast<int>(bitmap.width);
    out.rows = static_cast<int>(bitmap.rows);
    out.coverage.assign(static_cast<size_t>(out.width) * out.rows, 0);
    // Grey values run from 0 to num_grays - 1 and are stretched to 0 to 255: with 5 levels a value
    // of 4 becomes 255.
    const int levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
    for (int y = 0; y < out.rows; ++y) {
        // FreeType's pitch may include padding and can be negative, so rows are stepped by it in
        // signed arithmetic. The coverage is packed at exactly width bytes a row.
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        BYTE* dest = out.coverage.data() + static_cast<size_t>(y) * out.width;
        for (int x = 0; x < out.width; ++x) {
            // Mono rows hold eight pixels a byte, leftmost in the highest bit: x = 10 is byte 1,
            // mask 0x20.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                dest[x] = (row[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
            else
                dest[x] = static_cast<BYTE>(std::min(255, row[x] * 255 / levels));
        }
    }
    return true;
}

int SizedFace::advance(char32_t code, Raster raster)
{
    // The four rasters fit in the low two bits, so no two pairs share a key: 0x41 with GreyHinted
    // gives 0x106.
    const uint64_t key = (static_cast<uint64_t>(code) << 2) | static_cast<uint64_t>(raster);
    auto found = m_advances.find(key);
    if (found != m_advances.end())
        return found->second;
    // A glyph that fails to load is remembered with advance 0, so it is not tried again.
    const int value = load(code, raster) ? static_cast<int>((m_face->face->glyph->advance.x + 32) >> 6) : 0;
    m_advances.emplace(key, value);
    return value;
}

bool readDesignMetrics(const FaceSource& source, DesignMetrics& out)
{
    FT_Face face = openFace(source);
    if (face == nullptr)
        return false;
    readDesign(face, out);
    doneFace(face);
    return true;
}

bool glyphsLoad(const FaceSource& source)
{
    FT_Face face = openFace(source);
    if (face == nullptr)
        return false;
    bool all = face->num_glyphs > 0;
    // Loads in font units because no size has been set on this face. The loop stops at the first
    // failure, and a face without glyphs counts as failed.
    for (FT_Long index = 0; all && index < face->num_glyphs; ++index)
        all = FT_Load_Glyph(face, static_cast<FT_UInt>(index), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0;
    doneFace(face);
    return all;
}

int faceCount(const FaceSource& source)
{
    // The count is the same whichever face is opened, but an index past the end would fail to
    // open, so face 0 is used.
    FaceSource first = source;
    first.index = 0;
    FT_Face face = openFace(first);
    if (face == nullptr)
        return 0;
    const int count = static_cast<int>(std::clamp<FT_Long>(face->num_faces, 0, 64));
    doneFace(face);
    return count;
}

namespace {

// Windows' font substitutes: names that dialogs and controls ask for, which stand for another
// face rather than naming one.
const char* substituteFor(const std::string& family)
{
    // None of the faces on the right is itself a name on the left, so the call that
    // matchInstalledFace makes to itself goes only one level deep.
    static const struct {
        const char* name;
        const char* face;
    } kSubstitutes[] = {{"MS Shell Dlg", "Microsoft Sans Serif"}, {"MS Shell Dlg 2", "Tahoma"}};
    for (const auto& entry : kSubstitutes)
        if (strcasecmp(entry.name, family.c_str()) == 0)
            return entry.face;
    return nullptr;
}

} // namespace

bool matchInstalledFace(const std::string& family, int weight, bool italic, int charSet, bool exact,
                        FaceSource& out, std::string* matchedFamily)
{
    // A substitute's face where it is installed, else the sans-serif face fontconfig gives.
    if (const char* face = substituteFor(family))
        return matchInstalledFace(face, weight, italic, charSet, true, out, matchedFamily) ||
               matchInstalledFace("sans-serif", weight, italic, charSet, false, out, matchedFamily);
    static const bool ready = FcInit() == FcTrue;
    if (!ready)
        return false;
    // fontconfig makes its configuration's locks and caches lazily, with atomics of its own
    // that no race checker can follow; font matching is rare (fonts are made, not drawn, here),
    // so the layer asks it one thread at a time.
    static std::mutex fontconfigLock;
    // Taken after the substitute branch has returned, so the nested calls there do not meet a lock
    // their own thread holds.
    std::lock_guard<std::mutex> guard(fontconfigLock);
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return false;
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // GDI weights are converted to fontconfig's own scale. Zero or less means no preference and
    // becomes 400, and values above 1000 are held at 1000.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight <= 0 ? 400 : std::min(weight, 1000)));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (const char* language = languageOf(charSet))
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    // The names that count as this family: itself and the aliases the configuration binds to it
    // strongly (metric-compatible stand-ins); weakly bound names are the generic defaults.
    std::vector<std::string> accepted;
    FcValue value;
    FcValueBinding binding = FcValueBindingWeak;
    // The values belong to the pattern, which is destroyed before the comparison below, so the
    // names are copied.
    for (int i = 0; FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i)
        if (binding != FcValueBindingWeak && value.type == FcTypeString)
            accepted.emplace_back(reinterpret_cast<const char*>(value.u.s));
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return false;
    bool found = false;
    FcChar8* name = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        // Without exact the match is taken as it is and the loop is skipped. With it, one of the
        // match's family names must equal an accepted name, ignoring case.
        found = !exact;
        for (int i = 0; !found && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
            for (const std::string& alias : accepted)
                if (strcasecmp(alias.c_str(), reinterpret_cast<const char*>(name)) == 0)
                    found = true;
    }
    if (found) {
        // The caller's source is written only on success. The file and family strings live inside
        // match, so they are copied before it is destroyed.
        out = FaceSource{};
        out.path = reinterpret_cast<const char*>(file);
        out.index = index;
        if (matchedFamily != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
            *matchedFamily = reinterpret_cast<const char*>(name);
    }
    FcPatternDestroy(match);
    return found;
}

std::u32string decodeUtf16(const WCHAR* text, size_t length)
{
    std::u32string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        const char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair, ten bits from each half: D83D DE00 gives 0x10000 + 0xF400 +
            // 0x200 = 0x1F600. The bounds test before it keeps a high surrogate in the last place
            // from reading past the text.
            out.push_back(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // Only the lone unit is replaced, and the next one is decoded on its own.
            out.push_back(0xFFFD);
        } else {
            out.push_back(unit);
        }
    }
    return out;
}

char32_t ansiToCodePoint(BYTE byte)
{
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Bytes outside 0x80 to 0x9F are their own code points, so only those 32 go through the table:
    // 0x85 takes entry 5.
    return byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : byte;
}

std::string faceNameOf(const LOGFONTA& desc)
{
    // A name may fill the whole array without a terminator, so the search for its end is bounded.
    return std::string(desc.lfFaceName, strnlen(desc.lfFaceName, LF_FACESIZE));
}

std::string utf16ToUtf8(const std::u16string& text)
{
    std::string out;
    // decodeUtf16 has already replaced lone surrogates, so none is encoded here. A three-byte
    // example is U+20AC, which becomes E2 82 AC.
    for (char32_t c : decodeUtf16(reinterpret_cast<const WCHAR*>(text.data()), text.size())) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace kelwin
