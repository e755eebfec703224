// The font cache: font objects made on an ID's first activation and kept until the ID is
// deleted, and the creation of the FTGL fonts, whose faces are found through the system's font
// registry.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "KelFontCache.h"
#include "IRenderer.h"
#include "KelDisplayListFont.h"
#include "KelFontKinds.h"
#include "KelFtglFonts.h"
#include "KelLog.h"
#include "KelTextHost.h"
#include "KelTextureFont.h"
#include "kelrenderogl_fonts.h"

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

// Compares the whole name against each table entry. substituteFace asks for a match in any letter
// case, while _createFont asks for an exact one, so a lower-case spelling is recognised by the
// first and passes the second unchanged.
bool isInHouseFace(const char* face, bool ignoreCase)
{
    for (const char* name : kInHouseFaces)
        if ((ignoreCase ? strcasecmp(face, name) : strcmp(face, name)) == 0)
            return true;
    return false;
}

// The private font table: the maker's faces, in files beside the host program.
struct PrivateFont {
    // The family name is what a description's face is compared with, and the file name is joined
    // to the host program's folder when the collection is loaded.
    const char* family;
    const char* file;
};
// The table serves twice: _createPrivateGdiplusFont uses it to decide whether a face is private at
// all, and _loadPrivateFonts to fill the collection. A new row needs the family name the font file
// itself reports in English, since that name is compared as well.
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
        // The lead byte tells how many bytes follow, and the mask then keeps its payload bits:
        // 0x1F for one, 0x0F for two, 0x07 for three. For C3 A9, C3 gives 3, and (3 << 6) | 0x29
        // is U+00E9.
        const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        size_t next = i + 1;
        // The bound on next ends a sequence cut off by the end of the text without reading past
        // it.
        for (int k = 0; k < extra && next < text.size(); ++k, ++next)
            code = (code << 6) | (static_cast<unsigned char>(text[next]) & 0x3F);
        // Codes above the 16-bit range become a surrogate pair. U+1F600 less 0x10000 is 0xF600,
        // whose upper ten bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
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

// Folds only the letters A to Z, so the result does not depend on the locale; other characters
// must match exactly. The sizes are compared first because std::equal here reads as many
// characters from b as a has.
bool sameIgnoringCase(const std::u16string& a, const std::u16string& b)
{
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char16_t x, char16_t y) { return fold(x) == fold(y); });
}

} // namespace

// Combines the description's attributes into GDI+ style bits, so a bold, italic and underlined
// font gives 1 | 2 | 4 = 7. The weight is tested for equality with FW_BOLD.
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

// Builds the collection on first need and keeps it until releasePrivateFonts. False means only
// that GDI+ made no collection; true can also come with an empty one, which
// _createPrivateGdiplusFont detects by its family count.
bool KelFontCache::_loadPrivateFonts()
{
    if (m_privateFontCollection != nullptr)
        return true;
    if (GdipNewPrivateFontCollection(&m_privateFontCollection) != Ok)
        return false;
    char program[260] = {};
    const DWORD length = GetModuleFileNameA(nullptr, program, sizeof(program));
    // GetModuleFileNameA returns the buffer's size when the path was cut short, so only a smaller
    // length is a whole path. Without a usable folder the collection stays empty, and later calls
    // do not try again.
    char* cut = length > 0 && length < sizeof(program) ? strrchr(program, '/') : nullptr;
    if (cut == nullptr)
        return true;
    *cut = '\0';
    // The result of each addition is ignored on purpose of the loop: a file that cannot be added
    // leaves its family out of the collection and the others still load.
    for (const PrivateFont& font : kPrivateFonts) {
        const std::u16string path = utf16(std::string(program) + "/" + font.file);
        GdipPrivateAddFontFile(m_privateFontCollection, path.c_str());
    }
    return true;
}

// Returns a GDI+ font the caller must delete or hand on, or null when the face is not in the
// private table, the collection lacks it or GDI+ refuses the font. The caller passes a null on to
// CTextureFont as well.
GpFont* KelFontCache::_createPrivateGdiplusFont(const LOGFONTA* desc)
{
    WCHAR wide[LF_FACESIZE + 1] = {};
    const std::string name = kelFaceName(*desc);
    // A failed conversion gives zero units and so an empty face, which matches no row of the table
    // and ends in null.
    const int units = MultiByteToWideChar(CP_ACP, 0, name.c_str(), static_cast<int>(name.size()), wide, LF_FACESIZE);
    const std::u16string face(wide, static_cast<size_t>(std::max(units, 0)));
    // Checking the table first means that an ordinary face never causes the private files to be
    // loaded.
    const bool listed = std::any_of(std::begin(kPrivateFonts), std::end(kPrivateFonts), [&](const PrivateFont& font) {
        return sameIgnoringCase(utf16(font.family), face);
    });
    if (!listed || !_loadPrivateFonts())
        return nullptr;
    INT count = 0;
    if (GdipGetFontCollectionFamilyCount(m_privateFontCollection, &count) != Ok || count <= 0)
        return nullptr;
    std::vector<GpFontFamily*> families(static_cast<size_t>(count), nullptr);
    INT found = 0;
    if (GdipGetFontCollectionFamilyList(m_privateFontCollection, count, families.data(), &found) != Ok)
        return nullptr;
    // The list call may fill fewer places than the count announced, so the loop stops at the
    // smaller number and never reaches the null entries left behind.
    for (INT i = 0; i < found && i < count; ++i) {
        WCHAR family[LF_FACESIZE] = {};
        if (GdipGetFamilyName(families[static_cast<size_t>(i)], family, LANG_ENGLISH) != Ok)
            continue;
        if (!sameIgnoringCase(std::u16string(family, std::char_traits<char16_t>::length(family)), face))
            continue;
        GpFont* font = nullptr;
        // The em is the height's magnitude in pixels, so -16 and 16 both give 16. Widening before
        // llabs keeps the most negative 32-bit height from overflowing.
        const auto em = static_cast<REAL>(std::llabs(static_cast<long long>(desc->lfHeight)));
        if (GdipCreateFont(families[static_cast<size_t>(i)], em, kelGdiplusFontStyle(*desc), UnitPixel, &font) != Ok)
            return nullptr;
        return font;
    }
    return nullptr;
}

// Clearing the pointer lets the next _loadPrivateFonts build the collection afresh; it takes a
// non-null pointer as already loaded.
void KelFontCache::releasePrivateFonts()
{
    if (m_privateFontCollection != nullptr)
        GdipDeletePrivateFontCollection(&m_privateFontCollection);
    m_privateFontCollection = nullptr;
}

std::string kelFaceName(const LOGFONTA& desc)
{
    // A face name may fill the whole array with no terminator, so the length is bounded by the
    // array's size.
    return std::string(desc.lfFaceName, strnlen(desc.lfFaceName, sizeof(desc.lfFaceName)));
}

// Both limits are inclusive and zero is accepted. The parameters are wider than the callers'
// types, so an unsigned height keeps its value and a negative width is still seen as negative and
// refused.
bool kelFontSizeUsable(long long height, long long width)
{
    return height >= 0 && height <= kMaxFontPixels && width >= 0 && width <= kMaxFontPixels;
}

// Tenths of a point at 720 to the inch: 120 tenths at 96 dpi give 96 * 120 / 720 = 16 pixels. The
// division drops the fraction, so 100 tenths give 13, and the sign is kept. Multiplying in 64 bits
// avoids overflow.
long long kelPointTenthsToPixels(int dpi, LONG tenths) { return static_cast<long long>(dpi) * tenths / 720; }

// Maps the requested kind to the one that is made. The alternative texture hint shares the
// glyph-texture kind, and without hardware acceleration display lists and FTGL textures become
// raster fonts. Other hints pass through, including unknown ones, which _createFont refuses.
int kelNormalizeFontHint(int hint, bool hardwareAccelerated)
{
    if (hint == FONT_HINT_TEXTURE_ALT)
        return FONT_HINT_GLYPH_TEXTURE;
    if (!hardwareAccelerated && (hint == FONT_HINT_DISPLAY_LIST || hint == FONT_HINT_FTGL_TEXTURE))
        return FONT_HINT_FTGL_RASTER;
    return hint;
}

// Forgets the current font and works out the fonts folder again, but leaves the cached entries
// alone. The folder must be set before _resolveFontFile meets a bare file name.
void KelFontCache::reset()
{
    m_current = nullptr;
    m_fontFilePath.clear();
    // The 8 covers the seven characters of "/fonts/" and the terminator, so the strcat below stays
    // inside the buffer. A folder that is too long is replaced like one that could not be read.
    if (GetWindowsDirectoryA(m_fontsDirectory, sizeof(m_fontsDirectory)) == 0 ||
        strlen(m_fontsDirectory) + 8 >= sizeof(m_fontsDirectory))
        strcpy(m_fontsDirectory, "c:\\WINDOWS");
    strcat(m_fontsDirectory, "/fonts/");
}

// The result is always positive, which _createFont relies on when it divides by it.
int KelFontCache::logPixels(int axis)
{
    // A renderer without a device context yet measures as a 96-dots-per-inch display does.
    const int dpi = m_host.textDC() != nullptr ? GetDeviceCaps(m_host.textDC(), axis) : 0;
    return dpi > 0 ? dpi : 96;
}

// Changes the caller's description in place, so the font is later looked up under the replacement
// name.
void KelFontCache::substituteFace(LOGFONTA* desc)
{
    const std::string face = kelFaceName(*desc);
    const char* name = face.c_str();
    // These faces keep their names, and the test has to come first: KELU is also in the in-house
    // table and would otherwise become Arial.
    if (strcasecmp(name, "KELU") == 0 || strcasecmp(name, "DFMincho-Lt") == 0 || strcasecmp(name, "Gulim") == 0)
        return;
    const char* replacement = nullptr;
    if (face.empty()) {
        replacement = "Arial Unicode MS";
    } else if (isInHouseFace(name, true)) {
        replacement = "Arial";
        if (desc->lfHeight < 16)
            desc->lfHeight = 16;
    } else if (strcasecmp(name, "Small Fonts") == 0) {
        replacement = "Arial";
    }
    if (replacement != nullptr) {
        // Clearing the whole array leaves no remains of a longer old name behind the new one, so
        // descriptions can be compared byte by byte.
        memset(desc->lfFaceName, 0, sizeof(desc->lfFaceName));
        strcpy(desc->lfFaceName, replacement);
    }
}

// Returns 0 when the ID's font is current and 1 when the ID is unknown or its font could not be
// made. On failure the previous font stays current and the entry stays uncreated, so a later
// activation tries again.
int KelFontCache::activateFont(int id, int hint)
{
    if (m_host.textTargetMode() == KEL_TARGET_DC && hint != FONT_HINT_GLYPH_TEXTURE)
        hint = FONT_HINT_FTGL_RASTER;

    // The shortcut compares the hint before normalisation. A hint that normalisation changes may
    // miss here, but it reaches the same entry through the map below, where the hint no longer
    // matters.
    if (m_current != nullptr && m_current->id == id && m_current->hint == hint && m_current->hasFont()) {
        m_current->font->activate(m_host.textDC());
        return 0;
    }

    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return 1;
    KelFontEntry* entry = found->second;
    if (entry->created) {
        // An ID keeps the kind it was first made with until it is deleted.
        m_current = entry;
        if (entry->font != nullptr)
            entry->font->activate(m_host.textDC());
        return 0;
    }

    hint = kelNormalizeFontHint(hint, m_host.textHardwareAccelerated());
    entry->hint = hint;
    entry->font = _makeFontObject(entry, hint);
    // The entry is marked created only after this test, because created fixes the kind for the
    // life of the font object.
    if (entry->font == nullptr)
        return 1;
    entry->created = true;
    m_current = entry;
    return 0;
}

// Makes the object for an already normalised hint and wraps it in the matching KelFont, which
// takes ownership. Each early return of null frees what was made so far through its unique_ptr.
// Any hint other than the two handled first goes to _createFont.
std::unique_ptr<KelFont> KelFontCache::_makeFontObject(KelFontEntry* entry, int hint)
{
    if (hint == FONT_HINT_DISPLAY_LIST) {
        std::unique_ptr<KelDisplayListFont> font(
            new (std::nothrow) KelDisplayListFont(m_host.textLogId(), &entry->desc, entry->isPointFont, m_host.textDC(),
                                                   m_smoothText));
        if (font == nullptr) {
            KEL_LOG(kellog::kError, m_host.textLogId(), "t was NULL\n");
            return nullptr;
        }
        if (!font->IsValid()) {
            KEL_LOG(kellog::kError, m_host.textLogId(), "t was not valid. Deleting it\n");
            return nullptr;
        }
        // A new display-list font is made current here, since activateFont calls activate only for
        // fonts that already exist.
        font->Activate(m_host.textDC());
        return std::make_unique<KelListFont>(std::move(font));
    }
    if (hint == FONT_HINT_GLYPH_TEXTURE) {
        // The font keeps a pointer to the entry's description and takes the private font over.
        GpFont* privateFont = _createPrivateGdiplusFont(&entry->desc);
        std::unique_ptr<CTextureFont> font(new (std::nothrow) CTextureFont(&entry->desc, m_gdiRendering, privateFont,
                                                                          m_smoothText));
        if (font == nullptr) {
            // Ownership of the private font passes with the constructor. If the allocation failed,
            // no constructor ran and it must be deleted here.
            if (privateFont != nullptr)
                GdipDeleteFont(privateFont);
            return nullptr;
        }
        if (!font->IsValid()) {
            KEL_LOG(kellog::kError, m_host.textLogId(), "t was not valid. Deleting it\n");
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

// Frees the font object but not the entry, and leaves the created flag to the caller. The context
// is entered before the reset for kinds whose destructor needs it.
void KelFontCache::_destroyFontObject(KelFontEntry* entry)
{
    if (entry->font == nullptr)
        return;
    KEL_LOG(kellog::kFontDetail, m_host.textLogId(), "Deleting %s font\n", entry->font->className());
    if (entry->font->deletedInContext())
        m_host.enterTextTarget();
    entry->font.reset();
}

void KelFontCache::endFrame()
{
    for (auto& [id, entry] : m_entries)
        if (entry->font != nullptr)
            entry->font->endFrame();
    // The legacy font is held outside the map, so the loop above does not reach it.
    if (m_legacyFont != nullptr && m_legacyFont->font != nullptr)
        m_legacyFont->font->endFrame();
}

// The setting is stored for glyph-texture fonts made later and passed on at once only to the
// current font, if it is of that kind.
void KelFontCache::setGdiRendering(bool gdi)
{
    m_gdiRendering = gdi;
    if (m_current != nullptr && m_current->font != nullptr && m_current->font->glyphTexture() != nullptr) {
        m_host.enterTextTarget();
        m_current->font->setGdiRendering(gdi);
    }
}

// An unknown ID is no error and also returns 0. The current pointer is cleared before the entry is
// freed so that it never points at a deleted font.
int KelFontCache::deleteFont(int id)
{
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return 0;
    KelFontEntry* entry = found->second;
    if (entry == m_current) {
        KEL_LOG(kellog::kFontDetail, m_host.textLogId(), "Deleting current font. ID=%d\n", id);
        m_current = nullptr;
    }
    _destroyFontObject(entry);
    m_entries.erase(found);
    delete entry;
    return 0;
}

// Drops every font object while the entries and their descriptions stay, so the next activation of
// an ID builds its font again, possibly of another kind.
void KelFontCache::releaseFontObjects()
{
    m_host.enterTextTarget();
    m_current = nullptr;
    for (auto& [id, entry] : m_entries) {
        _destroyFontObject(entry);
        // Without this, activateFont would take the entry as made and return success with no font
        // object behind it.
        entry->created = false;
    }
    // The legacy font has no ID through which it could be made again, so its entry goes too.
    if (m_legacyFont != nullptr) {
        _destroyFontObject(m_legacyFont);
        delete m_legacyFont;
        m_legacyFont = nullptr;
    }
}

// The result is a copy, so a caller can delete fonts while walking through it.
std::vector<int> KelFontCache::ids() const
{
    std::vector<int> ids;
    ids.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        ids.push_back(entry.first);
    return ids;
}

// Other current fonts are left as they are; the current pointer is cleared only if it refers to
// the font being dropped.
void KelFontCache::dropLegacyFont()
{
    if (m_legacyFont == nullptr)
        return;
    if (m_current == m_legacyFont)
        m_current = nullptr;
    m_host.enterTextTarget();
    _destroyFontObject(m_legacyFont);
    delete m_legacyFont;
    m_legacyFont = nullptr;
}

// The new font and its entry are made before the old ones are freed, so a failure leaves the
// previous legacy font and the current font untouched.
void KelFontCache::makeLegacyFont(const char* face, unsigned height, int width, int hint)
{
    FTFont* font = _createFont(face, height, width, hint);
    if (font == nullptr)
        return;
    auto* entry = new (std::nothrow) KelFontEntry;
    if (entry == nullptr) {
        delete font;
        return;
    }
    memset(&entry->desc, 0, sizeof(entry->desc));
    entry->desc.lfHeight = static_cast<LONG>(height);
    entry->desc.lfWidth = width;
    // The array was zeroed and one byte is held back, so a face name that is too long is cut but
    // still terminated.
    strncpy(entry->desc.lfFaceName, face, sizeof(entry->desc.lfFaceName) - 1);
    entry->hint = hint;
    entry->font = std::make_unique<KelFtglFont>(std::unique_ptr<FTFont>(font));
    if (m_legacyFont != nullptr) {
        _destroyFontObject(m_legacyFont);
        delete m_legacyFont;
    }
    m_legacyFont = entry;
    m_current = entry;
}

// Remembers one description per ID and returns the stored copy. A null desc only looks up, giving
// null for an unknown ID; a differing one overwrites the copy in place, so a pointer returned
// earlier then shows the new contents.
const LOGFONTA* KelFontCache::legacyDesc(int id, const LOGFONTA* desc)
{
    const auto key = static_cast<unsigned>(id);
    auto found = m_legacyFontDescs.find(key);
    if (found == m_legacyFontDescs.end()) {
        if (desc == nullptr)
            return nullptr;
        found = m_legacyFontDescs.emplace(key, *desc).first;
    } else if (desc != nullptr && memcmp(&found->second, desc, sizeof(LOGFONTA)) != 0) {
        found->second = *desc;
    }
    return &found->second;
}

// Looks up the registry value named by key and writes the font file's path. Only successes are
// cached, so a face that was not found is looked up again next time.
bool KelFontCache::_resolveFontFile(const std::string& key, std::string* path)
{
    const auto cached = m_fontFileCache.find(key);
    if (cached != m_fontFileCache.end()) {
        *path = cached->second;
        return true;
    }
    HKEY fonts = nullptr;
    // The Windows NT key is tried first and the plain Windows key only if that cannot be opened. A
    // value absent from the first key is not sought in the second.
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

// Returns a font the caller owns, or null after an error record in the cases checked here. Height
// and width are pixels; the face and size may be adjusted first, and those changes do not reach
// the caller's description.
FTFont* KelFontCache::_createFont(const char* face, unsigned height, int width, int hint)
{
    KEL_LOG(kellog::kFontTrace, m_host.textLogId(), "<---> h=%d,w=%d,face=%s,type=%d\n", static_cast<int>(height), width,
            face, hint);
    std::string name = face;
    if (isInHouseFace(face, false)) {
        name = "Arial";
        if (height < 16)
            height = 16;
    } else if (name == "Small Fonts") {
        name = "Arial";
    }
    // These two faces get at least 20 pixels, and the width is forced to 20 only when the height
    // was raised: 12 by 0 becomes 20 by 20, while 24 by 0 stays.
    if (name == "DFMincho-Lt" || name == "Gulim") {
        name = "Arial Unicode MS";
        if (height < 20) {
            height = 20;
            width = 20;
        }
    }
    if (hint != FONT_HINT_FTGL_TEXTURE && hint != FONT_HINT_FTGL_RASTER) {
        KEL_LOG(kellog::kError, m_host.textLogId(), "OpenGL: ERROR !!!! FontHint unknown !!! type=%d\n", hint);
        return nullptr;
    }
    // The check follows the adjustments, so it covers the size really used. It also rules out a
    // negative width, which the unsigned cast further down depends on.
    if (!kelFontSizeUsable(height, width)) {
        KEL_LOG(kellog::kError, m_host.textLogId(), "ERROR: font size out of range. h=%u, w=%d\n", height, width);
        return nullptr;
    }

    std::string path;
    // The registry names these values by face and format, such as "Arial (TrueType)".
    if (!_resolveFontFile(name + " (TrueType)", &path)) {
        KEL_LOG(kellog::kError, m_host.textLogId(), "ERROR: no font file for face %s\n", name.c_str());
        return nullptr;
    }
    m_fontFilePath = path;

    FTFont* font = nullptr;
    if (hint == FONT_HINT_FTGL_TEXTURE) {
        KEL_LOG(kellog::kFontDetail, m_host.textLogId(), "Creating FTGLTextureFont font. name=%s\n", m_fontFilePath.c_str());
        auto* texture = new (std::nothrow) KelFtglTextureFont(m_fontFilePath.c_str(), height < 21 && !m_smoothText);
        if (texture != nullptr)
            texture->drawThrough(m_host.glyphQueue());
        // The bitmap kind needs all three conditions: under 21 pixels, a window target and no
        // smoothing. A 20-pixel font drawn to a window gets it; a 21-pixel one, or any drawn
        // elsewhere or smoothed, gets the pixmap kind.
        font = texture;
    } else if (height < 21 && m_host.textTargetMode() == KEL_TARGET_WINDOW && !m_smoothText) {
        KEL_LOG(kellog::kFontDetail, m_host.textLogId(), "Creating FTGLBitmapFont font. name=%s\n", m_fontFilePath.c_str());
        font = new (std::nothrow) KelFtglBitmapFont(m_fontFilePath.c_str());
    } else {
        KEL_LOG(kellog::kFontDetail, m_host.textLogId(), "Creating FTGLPixmapFont font. name=%s\n", m_fontFilePath.c_str());
        font = new (std::nothrow) KelFtglPixmapFont(m_fontFilePath.c_str());
    }
    if (font == nullptr)
        return nullptr;

    // Pixels become points, rounded to the nearest: at 96 dpi, 16 pixels give 12 points, and 21
    // give 15.75, so 16. Each axis uses its own resolution.
    const auto widthPoints =
        static_cast<unsigned>(static_cast<unsigned>(width) * 72.0 / logPixels(LOGPIXELSX) + 0.5);
    const auto heightPoints = static_cast<unsigned>(height * 72.0 / logPixels(LOGPIXELSY) + 0.5);
    if (!kelSetCharSize(font, widthPoints, heightPoints, 72)) {
        KEL_LOG(kellog::kError, m_host.textLogId(), "ERROR: font file %s cannot be used at %u points\n", m_fontFilePath.c_str(),
                heightPoints);
        // No owner has taken the raw pointer yet, so it must be deleted before returning.
        delete font;
        return nullptr;
    }
    return font;
}
