// The font cache: descriptions stored under the host's IDs, font objects made on first
// activation and kept until the ID is deleted; and the creation of the FTGL fonts, whose faces
// are found through the system's font registry.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "CRendererOgl.h"
#include "KelDisplayListFont.h"
#include "KelFontKinds.h"
#include "KelFtglFonts.h"
#include "KelLog.h"
#include "KelTextureFont.h"
#include "kelrenderogl_fonts.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <strings.h>
#include <vector>

namespace {

// Heights and widths of more pixels than any chart label needs are refused rather than given to
// the rasterisers, whose buffers grow with the square of the size.
constexpr long long kMaxFontPixels = KEL_MAX_FONT_PIXELS;

// The in-house faces that stand for system faces.
const char* const kInHouseFaces[] = {"KELGR57",  "KELGR69",  "KELGR811", "KELE",     "KELGR46",
                                     "KELNM613", "KELNM816", "KELNM919", "KELN1230", "KELU"};

// Compares the face with the in-house names. _substituteFace ignores case, while _createFont
// demands the exact spelling, so "kele" is replaced when it comes through cacheFont but not when
// it reaches _createFont directly.
bool isInHouseFace(const char* face, bool ignoreCase)
{
    for (const char* name : kInHouseFaces)
        if ((ignoreCase ? strcasecmp(face, name) : strcmp(face, name)) == 0)
            return true;
    return false;
}

// Takes the height as a magnitude: callers strip the sign first, because a negative value is
// refused here. A width is never stripped, so a negative width makes the font unusable. 0 passes
// for both.
bool sizeUsable(long long height, long long width)
{
    return height >= 0 && height <= kMaxFontPixels && width >= 0 && width <= kMaxFontPixels;
}

// The private font table: the maker's faces, in files beside the host program.
struct PrivateFont {
    // Compared twice with the requested face: once through this table, to decide whether the files
    // are loaded at all, and once through the family name GDI+ reports for the loaded file. Both
    // must match, so a new row needs the name the file itself carries.
    const char* family;
    const char* file;
};
const PrivateFont kPrivateFonts[] = {
    {"Karvelund Fixed 2 Unicode", "karvelund-fixed2U.ttf"},
    {"Karvelund Fixed Unicode", "karvelund-fixedU.ttf"},
    {"Karvelund Fixed Unicode B", "karvelund-fixedU_B.ttf"},
    {"Karvelund Fixed Unicode C", "karvelund-fixedU_C.ttf"},
    {"Karvelund Fixed Unicode D", "karvelund-fixedU_D.ttf"},
    {"Karvelund Fixed Unicode F", "karvelund-fixedU_F.ttf"},
    {"Karvelund Proportional Unicode", "karvelund-PropU.ttf"},
    {"Karvelund Prop Unicode B", "karvelund-PropU_B.ttf"},
    {"Karvelund Prop Unicode C", "karvelund-PropU_C.ttf"},
    {"Karvelund Prop Unicode D", "karvelund-PropU_D.ttf"},
    {"Karvelund Prop Unicode F", "karvelund-PropU_F.ttf"},
    {"Kelu", "kel_unt.ttf"},
    {"KEL", "kelh.ttf"},
    {"KELE", "kelhe.ttf"},
    {"Kelunt", "kelunt.ttf"},
    {"DFMincho-Lt", "Dftt-m3u.ttf"},
};

// UTF-8 (file names here) to UTF-16; bytes that start no sequence stand for themselves.
std::u16string utf16(const std::string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes follow, and the mask in the next line keeps its
        // payload bits. C3 A9 has one follower: 03 shifted by six, joined with 29, gives E9. The
        // loop stops at the end of the text, so a cut-off sequence yields what was read.
        const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        size_t next = i + 1;
        for (int k = 0; k < extra && next < text.size(); ++k, ++next)
            code = (code << 6) | (static_cast<unsigned char>(text[next]) & 0x3F);
        // Codes above the 16-bit range become a surrogate pair: 1F600 less 10000 is F600, whose
        // upper bits give D83D and whose lower ten give DE00.
        if (code >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i = next;
    }
    return out;
}

// Folds only the letters A to Z; accented or Japanese characters must match exactly.
bool sameIgnoringCase(const std::u16string& a, const std::u16string& b)
{
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char16_t x, char16_t y) { return fold(x) == fold(y); });
}

} // namespace

// Starts from bold for a weight of exactly FW_BOLD and from regular for other weights, then adds
// the remaining styles as flags, so an italic, underlined bold font carries three of them at once.
int kelGdiplusFontStyle(const LOGFONTA& desc)
{
    int style = desc.lfWeight == FW_BOLD ? FontStyleBold : FontStyleRegular;
    if (desc.lfItalic != 0)
        style |= FontStyleItalic;
    if (desc.lfUnderline != 0)
        style |= FontStyleUnderline;
    if (desc.lfStrikeOut != 0)
        style |= FontStyleStrikeout;
    return style;
}

// Fills the collection once and keeps it until _releasePrivateFonts. True means that the
// collection exists, not that it holds any font: a program path that cannot be read leaves it
// empty, and _createPrivateGdiplusFont then finds no family.
bool CRendererOgl::_loadPrivateFonts()
{
    if (m_privateFontCollection != nullptr)
        return true;
    if (GdipNewPrivateFontCollection(&m_privateFontCollection) != Ok)
        return false;
    char program[260] = {};
    const DWORD length = GetModuleFileNameA(nullptr, program, sizeof(program));
    // A path that filled the buffer was cut off and is not used. The part before the last '/' is
    // the folder in which the font files are looked for.
    char* cut = length > 0 && length < sizeof(program) ? strrchr(program, '/') : nullptr;
    if (cut == nullptr)
        return true;
    *cut = '\0';
    for (const PrivateFont& font : kPrivateFonts) {
        const std::u16string path = utf16(std::string(program) + "/" + font.file);
        // The result is not looked at: a missing file just leaves its family out of the
        // collection, and the search by family name then comes up empty.
        GdipPrivateAddFontFile(m_privateFontCollection, path.c_str());
    }
    return true;
}

// Returns a GDI+ font the caller owns, or null when the face is not one of the private ones or
// cannot be made. Null is an ordinary result: _makeFontObject passes it on, and the glyph-texture
// font then works without a private font.
GpFont* CRendererOgl::_createPrivateGdiplusFont(const LOGFONTA* desc)
{
    WCHAR wide[LF_FACESIZE + 1] = {};
    const std::string name = kelFaceName(*desc);
    // The face arrives in the ANSI code page and is compared as UTF-16. A failed conversion gives
    // 0 units and so an empty name, which no table row matches.
    const int units = MultiByteToWideChar(CP_ACP, 0, name.c_str(), static_cast<int>(name.size()), wide, LF_FACESIZE);
    const std::u16string face(wide, static_cast<size_t>(std::max(units, 0)));
    const bool listed = std::any_of(std::begin(kPrivateFonts), std::end(kPrivateFonts), [&](const PrivateFont& font) {
        return sameIgnoringCase(utf16(font.family), face);
    });
    // The table is asked first, so that the font files are not loaded until a private face is
    // wanted.
    if (!listed || !_loadPrivateFonts())
        return nullptr;
    INT count = 0;
    if (GdipGetFontCollectionFamilyCount(m_privateFontCollection, &count) != Ok || count <= 0)
        return nullptr;
    std::vector<GpFontFamily*> families(static_cast<size_t>(count), nullptr);
    INT found = 0;
    if (GdipGetFontCollectionFamilyList(m_privateFontCollection, count, families.data(), &found) != Ok)
        return nullptr;
    for (INT i = 0; i < found && i < count; ++i) {
        WCHAR family[LF_FACESIZE] = {};
        if (GdipGetFamilyName(families[static_cast<size_t>(i)], family, LANG_ENGLISH) != Ok)
            continue;
        if (!sameIgnoringCase(std::u16string(family, std::char_traits<char16_t>::length(family)), face))
            continue;
        GpFont* font = nullptr;
        // The magnitude of the height becomes the em in pixels, so -20 and 20 give the same font.
        // The detour through 64 bits keeps the most negative height valid.
        const auto em = static_cast<REAL>(std::llabs(static_cast<long long>(desc->lfHeight)));
        if (GdipCreateFont(families[static_cast<size_t>(i)], em, kelGdiplusFontStyle(*desc), UnitPixel, &font) != Ok)
            return nullptr;
        return font;
    }
    return nullptr;
}

void CRendererOgl::_releasePrivateFonts()
{
    if (m_privateFontCollection != nullptr)
        GdipDeletePrivateFontCollection(&m_privateFontCollection);
    // The null pointer lets _loadPrivateFonts build a new collection when a private face is wanted
    // again.
    m_privateFontCollection = nullptr;
}

std::string kelFaceName(const LOGFONTA& desc)
{
    // A face name may fill the whole array without a terminator, so the length is bounded by the
    // array's size.
    return std::string(desc.lfFaceName, strnlen(desc.lfFaceName, sizeof(desc.lfFaceName)));
}

// Maps the host's hint to the kind that is really made. Without hardware acceleration,
// display-list and FTGL texture fonts become FTGL raster fonts, while glyph-texture fonts stay as
// they are. The alternative texture hint is resolved first and so is not affected by acceleration.
int kelNormalizeFontHint(int hint, bool hardwareAccelerated)
{
    if (hint == FONT_HINT_TEXTURE_ALT)
        return FONT_HINT_GLYPH_TEXTURE;
    if (!hardwareAccelerated && (hint == FONT_HINT_DISPLAY_LIST || hint == FONT_HINT_FTGL_TEXTURE))
        return FONT_HINT_FTGL_RASTER;
    return hint;
}

void CRendererOgl::_initializeFontState()
{
    m_currentFont = nullptr;
    m_fontFilePath.clear();
    // The suffix added below takes seven characters and a terminator, hence the 8. A folder name
    // that leaves no room for it is replaced by the default, as is a failed query.
    if (GetWindowsDirectoryA(m_fontsDirectory, sizeof(m_fontsDirectory)) == 0 ||
        strlen(m_fontsDirectory) + 8 >= sizeof(m_fontsDirectory))
        strcpy(m_fontsDirectory, "c:\\WINDOWS");
    strcat(m_fontsDirectory, "/fonts/");
}

int CRendererOgl::_logPixels(int axis)
{
    // A renderer without a device context yet measures as a 96-dots-per-inch display does.
    const int dpi = m_target.dc != nullptr ? GetDeviceCaps(m_target.dc, axis) : 0;
    return dpi > 0 ? dpi : 96;
}

// Works on the description before it is stored. Only cacheFont calls it, directly or for
// setPointFont; cachePointFont stores the face as given, so a private face such as KELE survives
// there but becomes Arial here.
void CRendererOgl::_substituteFace(LOGFONTA* desc)
{
    const std::string face = kelFaceName(*desc);
    const char* name = face.c_str();
    // KELU has to leave before the in-house test, since it is in that list too and would turn into
    // Arial. The other two keep their names here, and _createFont replaces them if an FTGL font is
    // made.
    if (strcasecmp(name, "KELU") == 0 || strcasecmp(name, "DFMincho-Lt") == 0 || strcasecmp(name, "Gulim") == 0)
        return;
    const char* replacement = nullptr;
    if (face.empty()) {
        replacement = "Arial Unicode MS";
    } else if (isInHouseFace(name, true)) {
        replacement = "Arial";
        // cacheFont has already made the height positive; with a negative one, every in-house face
        // would end up at 16 pixels.
        if (desc->lfHeight < 16)
            desc->lfHeight = 16;
    } else if (strcasecmp(name, "Small Fonts") == 0) {
        replacement = "Arial";
    }
    if (replacement != nullptr) {
        memset(desc->lfFaceName, 0, sizeof(desc->lfFaceName));
        strcpy(desc->lfFaceName, replacement);
    }
}

// Stores a description whose height is in pixels; no font is made before activateFont. Returns 0
// on success and 1 on failure. The caller's description is changed: the height becomes its
// magnitude and the face may be substituted.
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
    if (!sizeUsable(height, desc->lfWidth)) {
        KEL_LOG(kellog::kError, m_rendererId, "ERROR: font size out of range. ID=%d, h=%d, w=%d\n", id,
                desc->lfHeight, desc->lfWidth);
        return 1;
    }
    // Deleting comes after the size test, so a refused description leaves the ID's earlier font in
    // place. It is needed because an entry that already has its font object would never take up a
    // new description.
    if (isFontCached(id))
        deleteFont(id);
    desc->lfHeight = static_cast<LONG>(height);
    _substituteFace(desc);
    return _storeFontDesc(id, desc) != nullptr ? 0 : 1;
}

// Tenths of a point to pixels at the device's vertical resolution, in 64 bits: the product of a
// host's height and the resolution may not fit 32.
static long long pointTenthsToPixels(int dpi, LONG tenths) { return static_cast<long long>(dpi) * tenths / 720; }

// Like cacheFont, but the height comes in tenths of a point: 120 at 96 dots per inch gives 16
// pixels. The sign is kept, the face is not substituted, and the caller's description stays
// unchanged because the work is done on a copy.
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
    const long long height = pointTenthsToPixels(_logPixels(LOGPIXELSY), desc->lfHeight);
    if (!sizeUsable(std::llabs(height), desc->lfWidth)) {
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
    // Set after storing, because _makeFontObject hands it to the display-list font when the ID is
    // first activated.
    entry->isPointFont = true;
    return 0;
}

// Converts tenths of a point to pixels and leaves the rest to cacheFont, so unlike cachePointFont
// it drops the sign of the height, substitutes faces and does not mark the entry as a point font.
int CRendererOgl::setPointFont(int id, const LOGFONTA* desc, int)
{
    KEL_LOG(kellog::kFontTrace, m_rendererId, "<---> ID=%d\n", id);
    if (desc == nullptr)
        return cacheFont(id, nullptr);
    LOGFONTA copy = *desc;
    const long long height = pointTenthsToPixels(_logPixels(LOGPIXELSY), desc->lfHeight);
    // Tested in 64 bits before the height is narrowed to LONG; a wrapped value could otherwise
    // look usable to cacheFont.
    if (height < -kMaxFontPixels || height > kMaxFontPixels) {
        KEL_LOG(kellog::kError, m_rendererId, "ERROR: font size out of range. ID=%d, h=%d, w=%d\n", id,
                desc->lfHeight, desc->lfWidth);
        return 1;
    }
    copy.lfHeight = static_cast<LONG>(height);
    return cacheFont(id, &copy);
}

// Makes the ID's font current, building it on first use. Returns 0 on success and 1 when there is
// no context, the ID is unknown or the font cannot be made; in these cases the font that was
// current stays so.
int CRendererOgl::activateFont(int id, int hint)
{
    KEL_LOG(kellog::kFontCache, m_rendererId, "<---> ID = %d, inHint=%d\n", id, hint);
    if (!_enterAfterBarrier() || m_target.context == nullptr) {
        KEL_LOG(kellog::kError, m_rendererId, "ERROR: no rendering context to activate font ID=%d\n", id);
        return 1;
    }
    // A device-context target gets raster fonts, except where glyph textures are asked for.
    if (getTargetMode() == KEL_TARGET_DC && hint != FONT_HINT_GLYPH_TEXTURE)
        hint = FONT_HINT_FTGL_RASTER;

    // The shortcut for a repeated activation. The stored hint is the normalized one, so a hint
    // that was mapped to another kind misses here and is served by the lookup below, which finds
    // the same font.
    if (m_currentFont != nullptr && m_currentFont->id == id && m_currentFont->hint == hint &&
        m_currentFont->hasFont()) {
        m_currentFont->font->activate(m_target.dc);
        return 0;
    }

    const auto found = m_fontCache.find(id);
    if (found == m_fontCache.end())
        return 1;
    KelFontEntry* entry = found->second;
    if (entry->created) {
        // An ID keeps the kind it was first made with until it is deleted.
        m_currentFont = entry;
        if (entry->font != nullptr)
            entry->font->activate(m_target.dc);
        return 0;
    }

    hint = kelNormalizeFontHint(hint, _isHardwareAccelerated());
    entry->hint = hint;
    entry->font = _makeFontObject(entry, hint);
    // The entry stays in the cache and is not marked as created, so the next activation tries
    // again, possibly with another hint.
    if (entry->font == nullptr)
        return 1;
    entry->created = true;
    m_currentFont = entry;
    return 0;
}

// Builds the object for a normalized hint and wraps it in the common KelFont interface. Null means
// failure. The context must be current, which activateFont has seen to. The two FTGL kinds, and
// any unknown hint, go on to _createFont, which refuses the unknown ones.
std::unique_ptr<KelFont> CRendererOgl::_makeFontObject(KelFontEntry* entry, int hint)
{
    if (hint == FONT_HINT_DISPLAY_LIST) {
        std::unique_ptr<KelDisplayListFont> font(
            new (std::nothrow) KelDisplayListFont(m_rendererId, &entry->desc, entry->isPointFont, m_target.dc,
                                                   m_smoothText));
        if (font == nullptr) {
            KEL_LOG(kellog::kError, m_rendererId, "t was NULL\n");
            return nullptr;
        }
        if (!font->IsValid()) {
            KEL_LOG(kellog::kError, m_rendererId, "t was not valid. Deleting it\n");
            return nullptr;
        }
        font->Activate(m_target.dc);
        return std::make_unique<KelListFont>(std::move(font));
    }
    if (hint == FONT_HINT_GLYPH_TEXTURE) {
        // The font keeps a pointer to the entry's description and takes the private font over.
        GpFont* privateFont = _createPrivateGdiplusFont(&entry->desc);
        std::unique_ptr<CTextureFont> font(new (std::nothrow) CTextureFont(&entry->desc, m_gdiFontRendering, privateFont,
                                                                          m_smoothText));
        if (font == nullptr) {
            // With no font object made, nothing has taken the private font over, so it has to be
            // deleted here. On the later failure path it already belongs to the font.
            if (privateFont != nullptr)
                GdipDeleteFont(privateFont);
            return nullptr;
        }
        if (!font->IsValid()) {
            KEL_LOG(kellog::kError, m_rendererId, "t was not valid. Deleting it\n");
            return nullptr;
        }
        return std::make_unique<KelGlyphFont>(std::move(font));
    }
    const std::string face = kelFaceName(entry->desc);
    // A negative height (GDI's character height) gives its magnitude as the em.
    const auto height = static_cast<unsigned>(std::llabs(static_cast<long long>(entry->desc.lfHeight)));
    std::unique_ptr<FTFont> font(_createFont(face.c_str(), height, entry->desc.lfWidth, hint));
    if (font == nullptr)
        return nullptr;
    return std::make_unique<KelFtglFont>(std::move(font));
}

// Deletes only the font object and leaves the entry to the caller. Objects that hold OpenGL
// resources need the context current when they go, so the context is entered first for these.
void CRendererOgl::_destroyFontObject(KelFontEntry* entry)
{
    if (entry->font == nullptr)
        return;
    KEL_LOG(kellog::kFontDetail, m_rendererId, "Deleting %s font\n", entry->font->className());
    if (entry->font->deletedInContext())
        _enterAfterBarrier();
    entry->font.reset();
}

void CRendererOgl::_endTextFrame()
{
    for (auto& [id, entry] : m_fontCache)
        if (entry->font != nullptr)
            entry->font->endFrame();
    // The font from setFont lives outside the cache map, so the loop above does not reach it.
    if (m_legacyFont != nullptr && m_legacyFont->font != nullptr)
        m_legacyFont->font->endFrame();
}

// The switch is kept for glyph-texture fonts made later. If the current font is of that kind it is
// told at once, with the context entered first because its glyphs are dropped.
void CRendererOgl::_setGdiFontRendering(bool gdi)
{
    m_gdiFontRendering = gdi;
    if (m_currentFont != nullptr && m_currentFont->font != nullptr && m_currentFont->font->glyphTexture() != nullptr) {
        _enterAfterBarrier();
        m_currentFont->font->setGdiRendering(gdi);
    }
}

// Removes the ID's entry and its font. An unknown ID is not an error and also returns 0. After
// deleting the current font no font is current until the next activation.
int CRendererOgl::deleteFont(int id)
{
    KEL_LOG(kellog::kFontTrace, m_rendererId, "<--> ID=%d\n", id);
    _enterAfterBarrier();
    const auto found = m_fontCache.find(id);
    if (found == m_fontCache.end())
        return 0;
    KelFontEntry* entry = found->second;
    if (entry == m_currentFont) {
        KEL_LOG(kellog::kFontDetail, m_rendererId, "Deleting current font. ID=%d\n", id);
        // Cleared before the entry goes, since activateFont reads through this pointer.
        m_currentFont = nullptr;
    }
    _destroyFontObject(entry);
    m_fontCache.erase(found);
    delete entry;
    return 0;
}

// Font objects belong to the context they were built in. Every ID is offered once, so that an
// ID the font code keeps cannot hold the clean-up in a loop.
void CRendererOgl::ClearFonts()
{
    KEL_LOG(kellog::kFontTrace, m_rendererId, "<--->\n");
    std::vector<int> ids;
    ids.reserve(m_fontCache.size());
    // The IDs are copied because deleteFont erases from the map, which would invalidate an
    // iterator running over it.
    for (const auto& entry : m_fontCache)
        ids.push_back(entry.first);
    for (const int id : ids)
        deleteFont(id);
    if (m_legacyFont != nullptr) {
        if (m_currentFont == m_legacyFont)
            m_currentFont = nullptr;
        _enterAfterBarrier();
        _destroyFontObject(m_legacyFont);
        delete m_legacyFont;
        m_legacyFont = nullptr;
    }
}

// Drops the font objects but keeps the cached descriptions, so that the host's IDs remain usable:
// with created reset, the next activation builds the font again and may give it another kind. The
// setFont font has no ID to be activated by and is removed entirely.
void CRendererOgl::_releaseFontObjects()
{
    _enterAfterBarrier();
    m_currentFont = nullptr;
    for (auto& [id, entry] : m_fontCache) {
        _destroyFontObject(entry);
        entry->created = false;
    }
    if (m_legacyFont != nullptr) {
        _destroyFontObject(m_legacyFont);
        delete m_legacyFont;
        m_legacyFont = nullptr;
    }
}

// Builds an FTGL font directly from its size and face and makes it current, without an ID. It
// returns 0 on every path, so the result does not tell whether a font was made. After a failure
// the previous font stays current.
int CRendererOgl::setFont(int height, int width, int hint, const char* face)
{
    KEL_LOG_NOID(kellog::kError, "ERROR: DONT CALL THIS!!!!\n");
    const char* name = face != nullptr ? face : "";
    const long long magnitude = std::llabs(static_cast<long long>(height));
    if (!sizeUsable(magnitude, width)) {
        KEL_LOG_NOID(kellog::kError, "ERROR: font size out of range. h=%d, w=%d\n", height, width);
        return 0;
    }
    if (!_enterAfterBarrier() || m_target.context == nullptr)
        return 0;
    FTFont* font = _createFont(name, static_cast<unsigned>(magnitude), width, hint);
    if (font == nullptr)
        return 0;
    auto* entry = new (std::nothrow) KelFontEntry;
    if (entry == nullptr) {
        delete font;
        return 0;
    }
    memset(&entry->desc, 0, sizeof(entry->desc));
    entry->desc.lfHeight = static_cast<LONG>(magnitude);
    entry->desc.lfWidth = width;
    // The cleared last byte remains as terminator, however long the name is.
    strncpy(entry->desc.lfFaceName, name, sizeof(entry->desc.lfFaceName) - 1);
    entry->hint = hint;
    entry->font = std::make_unique<KelFtglFont>(std::unique_ptr<FTFont>(font));
    // The earlier font is removed only now that its successor is complete. m_currentFont may still
    // point to it and is overwritten below.
    if (m_legacyFont != nullptr) {
        _destroyFontObject(m_legacyFont);
        delete m_legacyFont;
    }
    m_legacyFont = entry;
    m_currentFont = entry;
    return 0;
}

// Keeps descriptions in a map of their own, apart from the font cache. A null description reuses
// the one stored for the ID and gives 1 if there is none. Display-list hints only store; other
// hints build the font through the overload above, whose failure is not reported.
int CRendererOgl::setFont(int id, const LOGFONTA* desc, int hint)
{
    KEL_LOG_NOID(kellog::kError, "ERROR: DONT CALL THIS!!!!\n");
    const auto key = static_cast<unsigned>(id);
    auto found = m_legacyFontDescs.find(key);
    if (found == m_legacyFontDescs.end()) {
        if (desc == nullptr)
            return 1;
        found = m_legacyFontDescs.emplace(key, *desc).first;
    } else if (desc != nullptr && memcmp(&found->second, desc, sizeof(LOGFONTA)) != 0) {
        found->second = *desc;
    }
    if (hint == FONT_HINT_DISPLAY_LIST)
        return 0;
    const LOGFONTA& stored = found->second;
    const std::string face = kelFaceName(stored);
    setFont(stored.lfHeight, stored.lfWidth, hint, face.c_str());
    return 0;
}

// Finds a face's file through the registry and remembers it. Only successes are cached, so a font
// installed later can still be found. The second key is tried when the first cannot be opened, not
// when the first lacks the value.
bool CRendererOgl::_resolveFontFile(const std::string& key, std::string* path)
{
    const auto cached = m_fontFileCache.find(key);
    if (cached != m_fontFileCache.end()) {
        *path = cached->second;
        return true;
    }
    HKEY fonts = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", 0, KEY_READ,
                      &fonts) != ERROR_SUCCESS &&
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts", 0, KEY_READ,
                      &fonts) != ERROR_SUCCESS)
        return false;
    char value[2048];
    DWORD type = 0, size = sizeof(value);
    const LONG read = RegQueryValueExA(fonts, key.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(fonts);
    // Only a string that ends within what was read is a file name.
    if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0 || size > sizeof(value) ||
        memchr(value, '\0', size) == nullptr)
        return false;
    // A bare file name lies in the fonts folder; this platform's separator is '/'.
    *path = strchr(value, '/') == nullptr ? std::string(m_fontsDirectory) + value : std::string(value);
    m_fontFileCache[key] = *path;
    return true;
}

// Makes an FTGL font that the caller owns, or returns null. Faces are replaced again here, since
// descriptions from cachePointFont and setFont have not passed _substituteFace.
FTFont* CRendererOgl::_createFont(const char* face, unsigned height, int width, int hint)
{
    KEL_LOG(kellog::kFontTrace, m_rendererId, "<---> h=%d,w=%d,face=%s,type=%d\n", static_cast<int>(height), width,
            face, hint);
    std::string name = face;
    if (isInHouseFace(face, false)) {
        name = "Arial";
        if (height < 16)
            height = 16;
    } else if (name == "Small Fonts") {
        name = "Arial";
    }
    if (name == "DFMincho-Lt" || name == "Gulim") {
        name = "Arial Unicode MS";
        // Small sizes are raised to 20 pixels, and the width is then set as well, whatever the
        // caller asked for.
        if (height < 20) {
            height = 20;
            width = 20;
        }
    }
    if (hint != FONT_HINT_FTGL_TEXTURE && hint != FONT_HINT_FTGL_RASTER) {
        KEL_LOG(kellog::kError, m_rendererId, "OpenGL: ERROR !!!! FontHint unknown !!! type=%d\n", hint);
        return nullptr;
    }
    if (!sizeUsable(height, width)) {
        KEL_LOG(kellog::kError, m_rendererId, "ERROR: font size out of range. h=%u, w=%d\n", height, width);
        return nullptr;
    }

    std::string path;
    // The registry names its values after the face and the format, as in "Arial (TrueType)", so
    // faces registered under another format are not found.
    if (!_resolveFontFile(name + " (TrueType)", &path)) {
        KEL_LOG(kellog::kError, m_rendererId, "ERROR: no font file for face %s\n", name.c_str());
        return nullptr;
    }
    m_fontFilePath = path;

    FTFont* font = nullptr;
    if (hint == FONT_HINT_FTGL_TEXTURE) {
        KEL_LOG(kellog::kFontDetail, m_rendererId, "Creating FTGLTextureFont font. name=%s\n", m_fontFilePath.c_str());
        auto* texture = new (std::nothrow) KelFtglTextureFont(m_fontFilePath.c_str(), height < 21 && !m_smoothText);
        if (texture != nullptr)
            texture->drawThrough(m_queue);
        // Bitmap glyphs are used only below 21 pixels, in a window and without smooth text; other
        // raster cases get pixmap glyphs.
        font = texture;
    } else if (height < 21 && getTargetMode() == KEL_TARGET_WINDOW && !m_smoothText) {
        KEL_LOG(kellog::kFontDetail, m_rendererId, "Creating FTGLBitmapFont font. name=%s\n", m_fontFilePath.c_str());
        font = new (std::nothrow) KelFtglBitmapFont(m_fontFilePath.c_str());
    } else {
        KEL_LOG(kellog::kFontDetail, m_rendererId, "Creating FTGLPixmapFont font. name=%s\n", m_fontFilePath.c_str());
        font = new (std::nothrow) KelFtglPixmapFont(m_fontFilePath.c_str());
    }
    if (font == nullptr)
        return nullptr;

    // Pixels become whole points, rounded to nearest: 20 pixels at 96 dots per inch give 15. The
    // size is then set at 72 dots per inch, where a point is a pixel. The cast to unsigned relies
    // on sizeUsable having refused negative widths.
    const auto widthPoints =
        static_cast<unsigned>(static_cast<unsigned>(width) * 72.0 / _logPixels(LOGPIXELSX) + 0.5);
    const auto heightPoints = static_cast<unsigned>(height * 72.0 / _logPixels(LOGPIXELSY) + 0.5);
    if (!kelSetCharSize(font, widthPoints, heightPoints, 72)) {
        KEL_LOG(kellog::kError, m_rendererId, "ERROR: font file %s cannot be used at %u points\n", m_fontFilePath.c_str(),
                heightPoints);
        delete font;
        return nullptr;
    }
    return font;
}
