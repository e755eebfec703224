// Fonts and text of the platform layer, on real font files: the registry's font files from
// fontconfig, GDI fonts with GDI's sizes, text drawn into 32-bit bitmaps and read back, display
// lists of glyph bitmaps drawn by OpenGL, and GDI+ text with private font collections made from
// renamed Debian fonts beside the test program.
#include <kelwin/kelwin.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Every field left out stays zero, so width is 0 and the character set is ANSI_CHARSET. A positive
// height asks for a cell of that many pixels, a negative one for an em of that size. Tests that
// need another width or character set change the returned record before they use it.
LOGFONTA describe(const char* face, LONG height, LONG weight = FW_NORMAL, BYTE italic = 0, BYTE quality = 0)
{
    LOGFONTA desc{};
    desc.lfHeight = height;
    desc.lfWeight = weight;
    desc.lfItalic = italic;
    desc.lfQuality = quality;
    // Copies at most 31 bytes. The zeroed record supplies the terminator in the 32nd, so a longer
    // face name is cut and still ends properly.
    std::strncpy(desc.lfFaceName, face, LF_FACESIZE - 1);
    return desc;
}

// Opens the Fonts key, reads one value and closes the key again. A missing value comes back as an
// empty string, so callers can test for absence and for content on the same result.
std::string registryValue(const char* name)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    char buffer[2048];
    DWORD size = sizeof(buffer), type = 0;
    const LSTATUS status = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    // The key is closed before the status is looked at, so the early return for a missing value
    // leaves no handle open.
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return {};
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // A REG_SZ size counts the terminator: a path of 30 characters reports 31 bytes.
    EXPECT_EQ(size, std::strlen(buffer) + 1);
    return buffer;
}

// A top-down 32-bit DIB in its own memory DC, cleared to transparent black.
struct Canvas {
    Canvas(int width, int height) : width(width), height(height)
    {
        BITMAPINFO info{};
        // The negative height makes row 0 the first row in memory. At 32 bits a row needs no
        // padding, so pixel (x, y) is simply element y * width + x.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        // The bitmap the new DC came with is kept so that the destructor can put it back.
        previous = SelectObject(dc, bitmap);
    }
    ~Canvas()
    {
        // Order matters: a bitmap must not be deleted while it is selected into a DC, so the old
        // one is selected first, then the DC goes, then the bitmap.
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // Coordinates are not checked; callers keep x below width and y below height. The top byte of
    // the result is alpha, the lower three are red, green and blue.
    uint32_t pixel(int x, int y) const { return static_cast<const uint32_t*>(bits)[y * width + x]; }
    // The box of pixels with alpha, as (left, top, right, bottom) inclusive; left > right when none.
    RECT ink() const
    {
        // The box starts inside out, so the first covered pixel sets all four sides. An untouched
        // 8 x 8 canvas gives (8, 8, -1, -1), which is how callers recognise that nothing was
        // drawn.
        RECT box{width, height, -1, -1};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((pixel(x, y) >> 24) != 0)
                    box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x),
                           std::max<LONG>(box.bottom, y)};
        return box;
    }
    // Entry n is 1 when some pixel has alpha n, however many pixels share it. These are flags, not
    // a histogram, and countLevels depends on that.
    std::vector<int> alphaLevels() const
    {
        std::vector<int> seen(256, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                seen[pixel(x, y) >> 24] = 1;
        return seen;
    }
    int width, height;
    void* bits = nullptr;
    HBITMAP bitmap;
    HDC dc;
    HGDIOBJ previous;
};

// Adds up the 0 and 1 flags, which gives the number of distinct alpha values. Text without
// smoothing on a transparent canvas gives 2: the empty background and full coverage.
int countLevels(const std::vector<int>& levels)
{
    int count = 0;
    for (int seen : levels)
        count += seen;
    return count;
}

// Builds a path beside the running program, so the tests do not depend on the working directory.
// The cut is made just after the last slash: "/b/tests/prog" and "a.ttf" give "/b/tests/a.ttf",
// and an empty name gives the folder itself with its slash.
std::string fixture(const char* file)
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    std::string directory(path, length);
    return directory.substr(0, directory.rfind('/') + 1) + file;
}

// Widens byte by byte without decoding, so it holds for ASCII paths only.
std::u16string wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// Compares just the end of each path, because the font directory depends on the machine. The
// expected names need the Liberation and DejaVu fonts to be installed.
TEST(PlatformFontRegistry, FaceNamesResolveToTheFilesFontconfigMatches)
{
    // A value name is a face name followed by " (TrueType)", matched without regard to case. The
    // last two rows drop one half each: a face without the suffix and a suffix without a face both
    // have no value.
    struct Case {
        const char* value;
        const char* fileEnd; // nullptr: no value
    } cases[] = {
        {"Arial (TrueType)", "/LiberationSans-Regular.ttf"},
        {"arial (truetype)", "/LiberationSans-Regular.ttf"},
        {"Times New Roman (TrueType)", "/LiberationSerif-Regular.ttf"},
        {"Courier New (TrueType)", "/LiberationMono-Regular.ttf"},
        {"DejaVu Sans (TrueType)", "/DejaVuSans.ttf"},
        {"Arial Unicode MS (TrueType)", "/DejaVuSans.ttf"},
        {"kelgr57 (TrueType)", nullptr}, // only a generic default would stand in for it
        {"Kelu (TrueType)", nullptr},
        {"Arial", nullptr},
        {" (TrueType)", nullptr},
    };
    for (const Case& c : cases) {
        const std::string value = registryValue(c.value);
        if (c.fileEnd == nullptr) {
            EXPECT_EQ(value, "") << c.value;
        } else {
            // Stops the test on a value shorter than the expected end; otherwise the unsigned
            // subtraction in the next line would wrap and substr would throw.
            ASSERT_GE(value.size(), std::strlen(c.fileEnd)) << c.value;
            EXPECT_EQ(value.substr(value.size() - std::strlen(c.fileEnd)), c.fileEnd) << c.value;
            EXPECT_EQ(value[0], '/');
        }
    }
}

// Walks through the calling pattern of a registry client: ask for the size, read into a buffer,
// close. It then tries the ways this can fail, from a small buffer and a closed handle to write
// access, other keys and an unknown root.
TEST(PlatformFontRegistry, OnlyTheFontsKeysAndOnlyForReading)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts", 0, KEY_READ,
                            &key),
              ERROR_SUCCESS);
    DWORD size = 0, type = 0;
    // With no data buffer the call succeeds and just reports the size needed.
    EXPECT_EQ(RegQueryValueExA(key, "Arial (TrueType)", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    const DWORD needed = size;
    EXPECT_GT(needed, 1u);
    char small[4];
    size = sizeof(small);
    // Four bytes cannot hold the path. The call fails but still stores the full size, so a caller
    // can allocate that much and try again.
    EXPECT_EQ(RegQueryValueExA(key, "Arial (TrueType)", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, needed);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // Once closed, the handle is dead for both closing and querying, and this is reported as an
    // error code.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(key, "Arial (TrueType)", nullptr, &type, nullptr, &size), ERROR_INVALID_HANDLE);

    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", 0,
                            KEY_READ | 0x0002 /* KEY_SET_VALUE */, &key),
              ERROR_ACCESS_DENIED);
    // The variable still held the handle closed above, so null here shows that a failed open
    // overwrites its output.
    EXPECT_EQ(key, nullptr);
    // The parent of the Fonts key is not found either: a key has to be named in full, not by a
    // leading part of its path.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, nullptr, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // The address of a local variable serves as a root that is neither a predefined root nor an
    // open key.
    EXPECT_EQ(RegOpenKeyExA(reinterpret_cast<HKEY>(&key), "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts", 0,
                            KEY_READ, &key),
              ERROR_INVALID_HANDLE);
}

TEST(PlatformGdiFonts, HeightSignSelectsCellOrCharacterHeight)
{
    Canvas canvas(8, 8);
    for (LONG height : {9, 13, 20, 57}) {
        // The cast makes it possible to take the address of the temporary record. It lives until
        // the end of this statement, which is long enough for the call but not for keeping the
        // pointer.
        HFONT cell = CreateFontIndirectA(&(const LOGFONTA&)describe("Arial", height));
        HFONT character = CreateFontIndirectA(&(const LOGFONTA&)describe("Arial", -height));
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(character, nullptr);
        TEXTMETRICA byCell{}, byCharacter{};
        SelectObject(canvas.dc, cell);
        ASSERT_TRUE(GetTextMetricsA(canvas.dc, &byCell));
        SelectObject(canvas.dc, character);
        ASSERT_TRUE(GetTextMetricsA(canvas.dc, &byCharacter));
        EXPECT_EQ(byCell.tmHeight, height);
        EXPECT_EQ(byCell.tmAscent + byCell.tmDescent, height);
        // The em is the character height: the cell around it is taller by the internal leading.
        EXPECT_EQ(byCharacter.tmHeight - byCharacter.tmInternalLeading, height);
        EXPECT_GT(byCharacter.tmHeight, byCell.tmHeight);
        // Selecting the stock font takes the test's font out of the DC before it is deleted. The
        // other font tests clean up in the same order.
        SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(cell);
        DeleteObject(character);
    }
}

// As GDI does, every size makes a font; one out of range is a 1-pixel em, never a huge face.
TEST(PlatformGdiFonts, SizesOutOfRangeFallBackToOnePixel)
{
    // Height and width are judged separately. A height out of range gives an em of 1, but a width
    // of -1 or 100000 next to a height of -20 leaves the em at 20. INT_MIN has no positive
    // counterpart in 32 bits, and the last row is the largest em that is still granted.
    struct Case {
        LONG height, width;
        LONG em; // tmHeight - tmInternalLeading
    } cases[] = {
        {100000, 0, 1}, {-100000, 0, 1}, {INT_MIN, 0, 1}, {INT_MAX, 0, 1}, {-20, -1, 20}, {-20, 100000, 20},
        {-KEL_MAX_FONT_PIXELS, 0, KEL_MAX_FONT_PIXELS},
    };
    Canvas canvas(8, 8);
    // Taken after the canvas exists, so its bitmap and DC are in both counts. Any difference at
    // the end is then a font the loop left behind.
    const KelLiveCounts before = KelGetLiveCounts();
    for (const Case& c : cases) {
        LOGFONTA desc = describe("Arial", c.height);
        desc.lfWidth = c.width;
        HFONT font = CreateFontIndirectA(&desc);
        ASSERT_NE(font, nullptr) << c.height << " x " << c.width;
        SelectObject(canvas.dc, font);
        TEXTMETRICA metrics{};
        ASSERT_TRUE(GetTextMetricsA(canvas.dc, &metrics));
        EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, c.em) << c.height << " x " << c.width;
        SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    }
    // A null record yields no font and must not add to the live objects counted next.
    EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
    EXPECT_EQ(KelGetLiveCounts().gdiObjects, before.gdiObjects);
}

// A face name that uses its whole field has no terminator, so a reader has to stop at 32 bytes by
// itself. The unknown name still produces a font of the requested cell height.
TEST(PlatformGdiFonts, FaceNameIsReadOnlyWithinItsThirtyTwoBytes)
{
    // The face name fills all 32 bytes, and the bytes after the record are not a terminator.
    struct {
        LOGFONTA desc;
        char after[16];
    } record{};
    record.desc = describe("", 20);
    // Overwrites the zero that describe leaves in the last byte. With the Zs behind it, a search
    // for a terminator would run out of the record.
    std::memset(record.desc.lfFaceName, 'Q', LF_FACESIZE);
    std::memset(record.after, 'Z', sizeof(record.after));
    HFONT font = CreateFontIndirectA(&record.desc);
    ASSERT_NE(font, nullptr);
    Canvas canvas(8, 8);
    SelectObject(canvas.dc, font);
    TEXTMETRICA metrics{};
    EXPECT_TRUE(GetTextMetricsA(canvas.dc, &metrics));
    EXPECT_EQ(metrics.tmHeight, 20);
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

// Selects a font for each combination and reads back the family and style it resolved to, which
// shows the face that was really opened and not the name that was asked for.
TEST(PlatformGdiFonts, WeightItalicAndCharacterSetPickTheFace)
{
    struct Case {
        const char* face;
        LONG weight;
        BYTE italic, charSet;
        const char* family;
        const char* style;
    } cases[] = {
        {"Arial", FW_NORMAL, 0, ANSI_CHARSET, "Liberation Sans", "Regular"},
        {"Arial", FW_BOLD, 0, ANSI_CHARSET, "Liberation Sans", "Bold"},
        {"Arial", FW_NORMAL, 1, ANSI_CHARSET, "Liberation Sans", "Italic"},
        {"Arial", FW_BOLD, 1, ANSI_CHARSET, "Liberation Sans", "Bold Italic"},
        {"DejaVu Sans", FW_BOLD, 0, GREEK_CHARSET, "DejaVu Sans", "Bold"},
    };
    Canvas canvas(8, 8);
    for (const Case& c : cases) {
        LOGFONTA desc = describe(c.face, 20, c.weight, c.italic);
        desc.lfCharSet = c.charSet;
        HFONT font = CreateFontIndirectA(&desc);
        ASSERT_NE(font, nullptr);
        SelectObject(canvas.dc, font);
        // The first call has no buffer and returns the bytes needed. That is more than the
        // structure, because the name strings are stored behind it.
        const UINT size = GetOutlineTextMetricsA(canvas.dc, 0, nullptr);
        ASSERT_GT(size, sizeof(OUTLINETEXTMETRICA));
        std::vector<char> buffer(size);
        auto* metrics = reinterpret_cast<OUTLINETEXTMETRICA*>(buffer.data());
        ASSERT_EQ(GetOutlineTextMetricsA(canvas.dc, size, metrics), size);
        // The name members hold byte offsets from the start of the structure, not addresses.
        // Adding one to the start of the buffer gives the string.
        EXPECT_STREQ(buffer.data() + reinterpret_cast<size_t>(metrics->otmpFamilyName), c.family);
        EXPECT_STREQ(buffer.data() + reinterpret_cast<size_t>(metrics->otmpStyleName), c.style);
        // The descent is signed here and lies below the baseline, unlike the positive tmDescent.
        // The cell height is therefore a difference: 16 - (-4) = 20.
        EXPECT_LT(metrics->otmDescent, 0);
        EXPECT_EQ(metrics->otmAscent - metrics->otmDescent, 20);
        // A buffer one byte short is not an error: the return value is the number of bytes
        // written.
        EXPECT_EQ(GetOutlineTextMetricsA(canvas.dc, size - 1, metrics), size - 1) << "as much as fits";
        SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    }
}

// Draws the same word at three qualities, then checks where its pixels lie and how many coverage
// levels they have. The measured extent, moved to the drawing position (5, 4), is the box that the
// ink must stay in.
TEST(PlatformGdiText, TextOutLaysCoverageIntoAlphaWithinTheMeasuredCell)
{
    struct Case {
        BYTE quality;
        bool twoLevels;
    } cases[] = {{NONANTIALIASED_QUALITY, true}, {ANTIALIASED_QUALITY, false}, {DEFAULT_QUALITY, false}};
    for (const Case& c : cases) {
        // A new canvas for each quality keeps the levels of one run from being counted in the
        // next.
        Canvas canvas(120, 40);
        HFONT font = CreateFontIndirectA(&(const LOGFONTA&)describe("Arial", 24, FW_NORMAL, 0, c.quality));
        SelectObject(canvas.dc, font);
        SetTextColor(canvas.dc, RGB(255, 255, 255));
        // The return value is the previous mode, and a new DC starts out opaque. Left like that,
        // the filled background would count as ink and hide where the glyphs are.
        EXPECT_EQ(SetBkMode(canvas.dc, TRANSPARENT), OPAQUE);
        const std::u16string text = u"Hag";
        SIZE extent{};
        ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc, reinterpret_cast<const WCHAR*>(text.c_str()), 3, &extent));
        EXPECT_EQ(extent.cy, 24);
        ASSERT_TRUE(TextOutW(canvas.dc, 5, 4, reinterpret_cast<const WCHAR*>(text.c_str()), 3));
        const RECT ink = canvas.ink();
        EXPECT_GE(ink.left, 5);
        EXPECT_LE(ink.right, 5 + extent.cx);
        EXPECT_GE(ink.top, 4);
        EXPECT_LE(ink.bottom, 4 + extent.cy);
        EXPECT_GT(ink.right - ink.left, extent.cx / 2); // the glyphs are there, not a dot
        // The line starts at 4 and three quarters of 24 is 18, so ink has to reach below row 22.
        EXPECT_GT(ink.bottom, 4 + 24 * 3 / 4); // "g" descends below the baseline
        const std::vector<int> levels = canvas.alphaLevels();
        // Unsmoothed text has exactly two levels, empty and covered. Smoothed text adds partial
        // coverage at its edges and so has more.
        EXPECT_EQ(countLevels(levels) == 2, c.twoLevels) << int(c.quality);
        // White text: every covered pixel carries the text colour, the coverage sits in alpha.
        const uint32_t full = canvas.pixel(ink.left + 1, 12);
        // The sampled pixel may lie between strokes, in which case it has no colour to check.
        if ((full >> 24) != 0) {
            EXPECT_EQ(full & 0xFFFFFF, 0xFFFFFFu);
        }
        SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    }
}

// Adds up A, B and C for each character and expects the measured width to equal the sum, so no
// kerning or rounding creeps in between. The wide string holds the same ten characters in UTF-16
// and has to measure the same.
TEST(PlatformGdiText, ExtentsAreTheSumOfAbcWidthsNarrowAndWide)
{
    Canvas canvas(8, 8);
    HFONT font = CreateFontIndirectA(&(const LOGFONTA&)describe("Arial", 18));
    SelectObject(canvas.dc, font);
    const char text[] = "Wave 12 \xE9\x80"; // e acute and the euro sign in the ANSI code page
    ABC widths[256];
    ASSERT_TRUE(GetCharABCWidthsA(canvas.dc, 0, 255, widths));
    int sum = 0;
    for (const char* c = text; *c != 0; ++c) {
        // The cast is needed where char is signed: byte 0xE9 would otherwise be index -23 and not
        // 233.
        const ABC& abc = widths[static_cast<BYTE>(*c)];
        // B is unsigned while A and C may be negative. Converting it first keeps the sum in signed
        // arithmetic.
        sum += abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
    }
    SIZE narrow{}, wideSize{};
    ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc, text, static_cast<int>(std::strlen(text)), &narrow));
    EXPECT_EQ(narrow.cx, sum);
    const char16_t same[] = u"Wave 12 \u00E9\u20AC";
    ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc, reinterpret_cast<const WCHAR*>(same), 10, &wideSize));
    EXPECT_EQ(wideSize.cx, narrow.cx);
    EXPECT_GT(widths[static_cast<BYTE>('W')].abcB, widths[static_cast<BYTE>('i')].abcB);
    // A space has an empty black box, so its whole advance has to come from the spacing around it,
    // here from C.
    EXPECT_EQ(widths[' '].abcB, 0u);
    EXPECT_GT(widths[' '].abcC, 0);

    SIZE size{};
    // A negative count fails, and so does a null string with characters to read. A null string
    // with a count of 0 is valid and measures 0.
    EXPECT_FALSE(GetTextExtentPoint32A(canvas.dc, text, -1, &size));
    EXPECT_FALSE(GetTextExtentPoint32A(canvas.dc, nullptr, 3, &size));
    EXPECT_TRUE(GetTextExtentPoint32A(canvas.dc, nullptr, 0, &size));
    EXPECT_EQ(size.cx, 0);
    // Codes stop at 255, and the first code must not be above the last.
    EXPECT_FALSE(GetCharABCWidthsA(canvas.dc, 10, 300, widths));
    EXPECT_FALSE(GetCharABCWidthsA(canvas.dc, 20, 10, widths));
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(PlatformGdiText, MissingGlyphsSurrogatesAndLoneSurrogatesDrawWithoutCrashing)
{
    Canvas canvas(200, 40);
    HFONT font = CreateFontIndirectA(&(const LOGFONTA&)describe("DejaVu Sans", 24));
    SelectObject(canvas.dc, font);
    SetTextColor(canvas.dc, RGB(255, 255, 255));
    SetBkMode(canvas.dc, TRANSPARENT);
    // U+E123 is a private-use code DejaVu lacks: the face's missing glyph (a box) is drawn.
    const char16_t missing[] = u"\uE123";
    ASSERT_TRUE(TextOutW(canvas.dc, 2, 2, reinterpret_cast<const WCHAR*>(missing), 1));
    EXPECT_LE(canvas.ink().left, canvas.ink().right);
    // In order: a high surrogate without its partner, a letter, a low surrogate alone, a valid
    // pair for U+1F600, and a high surrogate at the very end. The last one tempts a decoder to
    // read a seventh unit that the count of 6 does not allow.
    const char16_t odd[] = {0xD800, u'A', 0xDC00, 0xD83D, 0xDE00, 0xD800};
    EXPECT_TRUE(TextOutW(canvas.dc, 2, 2, reinterpret_cast<const WCHAR*>(odd), 6));
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32W(canvas.dc, reinterpret_cast<const WCHAR*>(odd), 6, &size));
    EXPECT_GT(size.cx, 0);
    // Far outside the bitmap: clipped, nothing written out of bounds.
    EXPECT_TRUE(TextOutW(canvas.dc, -100000, 100000, reinterpret_cast<const WCHAR*>(odd), 6));
    EXPECT_TRUE(TextOutW(canvas.dc, 190, -10, reinterpret_cast<const WCHAR*>(odd), 6));
    // Adding a text width or a line height to coordinates this close to the limits does not fit 32
    // bits, so the clipping has to cope with that.
    EXPECT_TRUE(TextOutW(canvas.dc, INT_MIN, INT_MAX, reinterpret_cast<const WCHAR*>(odd), 6));
    // Opaque mode adds a background rectangle, which needs clipping of its own besides the glyphs.
    SetBkMode(canvas.dc, OPAQUE);
    SetBkColor(canvas.dc, RGB(0, 0, 255));
    EXPECT_TRUE(TextOutW(canvas.dc, INT_MAX - 5, INT_MIN, reinterpret_cast<const WCHAR*>(odd), 6));
    // An opaque box clipped at the left edge still fills what shows of it.
    EXPECT_TRUE(TextOutW(canvas.dc, -30, 20, reinterpret_cast<const WCHAR*>(u"WWWW"), 4));
    // The box starts at x = -30 and y = 20, so (0, 21) is in its second row, at the first column
    // that shows. Blue is the low byte of a pixel, and the fill also sets alpha to 255.
    EXPECT_EQ(canvas.pixel(0, 21), 0xFF0000FFu);
    EXPECT_FALSE(TextOutW(canvas.dc, 0, 0, nullptr, 3));
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

// Deleting succeeds although the font is in use, and the DC falls back to the stock font. The
// height of 16 confirms that its metrics now come from that font and not from the 40-pixel one.
TEST(PlatformGdiFonts, DeletingASelectedFontLeavesTheDcWithTheSystemFont)
{
    Canvas canvas(8, 8);
    HFONT font = CreateFontIndirectA(&(const LOGFONTA&)describe("Arial", 40));
    HGDIOBJ system = SelectObject(canvas.dc, font);
    EXPECT_EQ(system, GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_FONT), font);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_FONT), system);
    TEXTMETRICA metrics{};
    EXPECT_TRUE(GetTextMetricsA(canvas.dc, &metrics));
    EXPECT_EQ(metrics.tmHeight, 16);
}

// The bytes 0x80 and 0x9F tell this code page from Latin-1, which has control codes there; here
// they become the euro sign and U+0178.
TEST(PlatformAnsiCodePage, MultiByteToWideCharIsWindows1252)
{
    const char text[] = "A\x80\xE9\x9F";
    WCHAR out[8] = {};
    // A length of -1 takes in the terminator, so four characters count as 5. The sizing call and
    // the real one have to agree.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0), 5);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, out, 8), 5);
    EXPECT_EQ(out[0], u'A');
    EXPECT_EQ(out[1], u'\u20AC');
    EXPECT_EQ(out[2], u'\u00E9');
    EXPECT_EQ(out[3], u'\u0178');
    EXPECT_EQ(out[4], 0);
    // With an explicit length no terminator is added, so four units are needed. Three are too few,
    // and the result is 0 with the reason in GetLastError.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, 4, out, 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(MultiByteToWideChar(437, 0, text, 4, out, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Converts each input in two steps, size first and then data, and compares the units. Malformed
// input does not fail the call: it turns into U+FFFD, and the rows fix how many of them each kind
// of damage gives.
TEST(PlatformAnsiCodePage, Utf8DecodesScalarValuesAndReplacesWhatIsNotWellFormed)
{
    // Some literals are split because a hex escape takes as many hex digits as follow: without the
    // break, the C after \xB0 would become part of the number.
    const struct {
        const char* bytes;
        std::u16string units;
    } cases[] = {
        {"25 \xC2\xB0""C \xC2\xB1""3 \xC2\xB5s", u"25 \u00B0C \u00B13 \u00B5s"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80!", u"\U0001F600!"},      // a surrogate pair
        {"a\xC3", u"a\uFFFD"},                     // cut short
        {"\xC0\xAF", u"\uFFFD\uFFFD"},             // overlong: two bad bytes
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},    // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"\xE2\x82x", u"\uFFFDx"},                 // one replacement for the maximal bad prefix
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const int length = static_cast<int>(strlen(c.bytes));
        const int units = MultiByteToWideChar(CP_UTF8, 0, c.bytes, length, nullptr, 0);
        ASSERT_EQ(units, static_cast<int>(c.units.size()));
        // The question marks make a unit that the conversion leaves unwritten show up in the
        // comparison.
        std::u16string out(static_cast<size_t>(units), u'?');
        ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, c.bytes, length, out.data(), units), units);
        EXPECT_TRUE(out == c.units);
    }
    WCHAR one[1];
    // This character needs two units. With room for one, the call fails and does not report half a
    // pair as success.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xF0\x9F\x98\x80", 4, one, 1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// The code page is state of the whole process. The test switches it to UTF-8, checks conversion
// and text measuring under it, and switches back.
TEST(PlatformAnsiCodePage, HostOrEnvironmentMakesNarrowStringsUtf8)
{
    EXPECT_FALSE(KelSetAnsiCodePage(437));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    ASSERT_TRUE(KelSetAnsiCodePage(CP_UTF8));
    EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
    WCHAR out[4] = {};
    // The two bytes are one character in UTF-8, so with the terminator the count is 2. At the end
    // of the test the same bytes count 3, since Windows-1252 reads each as a character.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC2\xB5", -1, out, 4), 2);
    EXPECT_EQ(out[0], u'\u00B5');
    // Narrow GDI text follows it: the two bytes of one character measure as that character.
    HDC dc = CreateCompatibleDC(nullptr);
    SIZE narrow = {}, wide = {};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "\xC2\xB5", 2, &narrow));
    ASSERT_TRUE(GetTextExtentPoint32W(dc, u"\u00B5", 1, &wide));
    EXPECT_EQ(narrow.cx, wide.cx);
    DeleteDC(dc);
    // Puts back the setting that other tests rely on, such as those measuring 0xE9 and 0x80 as
    // single characters.
    ASSERT_TRUE(KelSetAnsiCodePage(1252));
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC2\xB5", -1, out, 4), 3);
}

// A 64 x 64 window with a current GL context, y-down pixel projection, black background.
struct GlWindow {
    GlWindow()
    {
        window = CreateWindowExA(0, "KelTest", "text", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                                 nullptr);
        dc = GetDC(window);
        PIXELFORMATDESCRIPTOR pfd{};
        pfd.nSize = sizeof(pfd);
        pfd.nVersion = 1;
        pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        pfd.cColorBits = 32;
        // The pixel format has to be set before wglCreateContext, and the context has to be
        // current before the first gl call below.
        SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd);
        context = wglCreateContext(dc);
        wglMakeCurrent(dc, context);
        glViewport(0, 0, 64, 64);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Bottom is 64 and top is 0, so y grows downwards and one unit is one pixel. A raster
        // position of (10, 40) is 10 pixels from the left and 40 from the top.
        glOrtho(0, 64, 64, 0, -1, 1);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    ~GlWindow()
    {
        // The context is released from the thread before it is deleted, and the window it draws to
        // goes last.
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context);
        DestroyWindow(window);
    }
    // Rows counted from the top of the window.
    std::vector<uint8_t> red()
    {
        std::vector<uint8_t> rgba(64 * 64 * 4);
        // A double-buffered context draws to and reads from the back buffer by default, so no swap
        // is needed before reading.
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<uint8_t> out(64 * 64);
        // OpenGL returns the bottom row first, so row 0 of the result is row 63 of what was read.
        // The factor 4 steps over whole RGBA pixels and lands on red.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                out[y * 64 + x] = rgba[((63 - y) * 64 + x) * 4];
        return out;
    }
    HWND window;
    HDC dc;
    HGLRC context;
};

// Draws "HH" through the lists and compares the lit pixels with the ABC widths of the same font,
// so the two ways of measuring a glyph have to agree to the pixel.
TEST(PlatformFontBitmaps, DisplayListsDrawGlyphBitmapsOnTheBaselineAndAdvance)
{
    GlWindow gl;
    HFONT font = CreateFontIndirectA(&(const LOGFONTA&)describe("Arial", 20));
    SelectObject(gl.dc, font);
    // Reserves 256 consecutive lists, so that the list for a character is base plus its code.
    const GLuint base = glGenLists(256);
    ASSERT_TRUE(wglUseFontBitmapsA(gl.dc, 0, 256, base));
    EXPECT_TRUE(glIsList(base + 'H'));
    ABC abc[256];
    ASSERT_TRUE(GetCharABCWidthsA(gl.dc, 0, 255, abc));

    // The colour has to be set before the raster position, because glRasterPos captures the
    // current colour for the bitmaps that follow.
    glColor3f(1, 0, 0);
    glRasterPos2f(10, 40);
    // glCallLists adds this base to each byte of the string: 'H' is 72 and calls list base + 72.
    glListBase(base);
    glCallLists(2, GL_UNSIGNED_BYTE, "HH");
    GLfloat position[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
    const int advance = abc['H'].abcA + static_cast<int>(abc['H'].abcB) + abc['H'].abcC;
    // Each list moves the raster position by its character's advance, so two of them have moved it
    // by twice that.
    EXPECT_FLOAT_EQ(position[0], 10.0f + 2 * advance);

    const std::vector<uint8_t> red = gl.red();
    int top = 64, bottom = -1, left = 64, right = -1, levels[2] = {0, 0};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint8_t v = red[y * 64 + x];
            if (v != 0 && v != 255)
                ++levels[0];
            if (v == 255) {
                ++levels[1];
                top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
            }
        }
    EXPECT_EQ(levels[0], 0) << "bitmaps draw 1 bit per pixel";
    EXPECT_GT(levels[1], 40);
    // The baseline y = 40 is the edge between rows 39 and 40, so a letter that stands on it ends
    // in row 39.
    EXPECT_EQ(bottom, 39) << "the H stands on the baseline at y = 40";
    EXPECT_LT(top, 40 - 10);
    EXPECT_EQ(left, 10 + abc['H'].abcA);
    // The second H starts one advance further on. Its ink begins after A and is B columns wide,
    // and the -1 turns that width into the last column.
    EXPECT_EQ(right, 10 + advance + abc['H'].abcA + static_cast<int>(abc['H'].abcB) - 1);

    // Codes 200 to 299 run past 255, and an empty range is refused as well.
    EXPECT_FALSE(wglUseFontBitmapsA(gl.dc, 200, 100, base));
    EXPECT_FALSE(wglUseFontBitmapsA(gl.dc, 0, 0, base));
    glDeleteLists(base, 256);
    SelectObject(gl.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

// Draws each character with its list, then rebuilds the same picture from the glyph bitmap and its
// metrics and compares all 64 x 64 pixels. The codes include letters below the baseline and an
// accented one.
TEST(PlatformFontBitmaps, GlyphOutlineBitmapsAreWhatTheListsDraw)
{
    GlWindow gl;
    HFONT font = CreateFontIndirectA(&(const LOGFONTA&)describe("Arial", 22));
    SelectObject(gl.dc, font);
    const GLuint base = glGenLists(256);
    ASSERT_TRUE(wglUseFontBitmapsA(gl.dc, 0, 256, base));
    glListBase(base);
    // Each entry is a fixed-point number with the fraction first, so {0, 1} is 1.0 and the matrix
    // leaves the glyph unchanged.
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    for (const unsigned char code : {int('H'), int('g'), int('j'), int('1'), int('W'), 0xE9}) {
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 0, 0);
        glRasterPos2f(20, 40);
        glCallLists(1, GL_UNSIGNED_BYTE, &code);
        const std::vector<uint8_t> red = gl.red();

        GLYPHMETRICS metrics{};
        const DWORD size = GetGlyphOutlineA(gl.dc, code, GGO_BITMAP, &metrics, 0, nullptr, &identity);
        // Rows hold one bit per pixel and are padded to 32 bits: a box 13 pixels wide takes 4
        // bytes a row, one of 33 takes 8.
        const size_t pitch = (metrics.gmBlackBoxX + 31) / 32 * 4;
        ASSERT_EQ(size, pitch * metrics.gmBlackBoxY) << code;
        // Four extra bytes with a known pattern show whether the call writes past the size it
        // reported, even when it is told there is more room.
        std::vector<uint8_t> bits(size + 4, 0xAB);
        // Unlike the outline text metrics, a glyph bitmap that does not fit is an error and not a
        // partial copy.
        EXPECT_EQ(GDI_ERROR, GetGlyphOutlineA(gl.dc, code, GGO_BITMAP, &metrics, size - 1, bits.data(), &identity));
        ASSERT_EQ(size, GetGlyphOutlineA(gl.dc, code, GGO_BITMAP, &metrics, size + 4, bits.data(), &identity));
        EXPECT_EQ(0xAB, bits[size]) << "nothing written past the bitmap";
        // The box's top row stands gmptGlyphOrigin.y above the baseline, its left column
        // gmptGlyphOrigin.x right of the pen; every pixel is the bit of its place.
        std::vector<uint8_t> expected(64 * 64, 0);
        for (UINT row = 0; row < metrics.gmBlackBoxY; ++row)
            for (UINT c = 0; c < metrics.gmBlackBoxX; ++c) {
                const int x = 20 + metrics.gmptGlyphOrigin.x + int(c), y = 40 - metrics.gmptGlyphOrigin.y + int(row);
                // The leftmost pixel is the highest bit: column 10 is in byte 1 under the mask
                // 0x80 >> 2 = 0x20. Pixels outside the window are dropped, as OpenGL would clip
                // them.
                if ((bits[row * pitch + c / 8] & (0x80 >> (c % 8))) != 0 && x >= 0 && x < 64 && y >= 0 && y < 64)
                    expected[size_t(y) * 64 + size_t(x)] = 255;
            }
        EXPECT_EQ(expected, red) << "code " << int(code);
        GLfloat position[4];
        glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
        EXPECT_FLOAT_EQ(position[0], 20.0f + metrics.gmCellIncX) << code;
    }

    GLYPHMETRICS space{};
    uint8_t spaceBits[64] = {};
    const DWORD spaceSize = GetGlyphOutlineA(gl.dc, ' ', GGO_BITMAP, &space, sizeof(spaceBits), spaceBits, &identity);
    ASSERT_LE(spaceSize, sizeof(spaceBits));
    // Holds for both answers a space may give, no bitmap at all or a blank one.
    for (DWORD i = 0; i < spaceSize; ++i)
        EXPECT_EQ(0, spaceBits[i]) << "a space has no pixels";
    EXPECT_GT(space.gmCellIncX, 0);
    GLYPHMETRICS metrics{};
    // Asking for metrics alone returns 0 as success and still fills the record, so 0 must not be
    // taken for a failure here.
    EXPECT_EQ(0u, GetGlyphOutlineA(gl.dc, 'H', GGO_METRICS, &metrics, 0, nullptr, &identity));
    EXPECT_GT(metrics.gmBlackBoxX, 0u);
    // A quarter turn. Other than the identity no transformation is accepted in this test, and
    // neither are a missing matrix, a code above one byte or the format 2.
    const MAT2 turned = {{0, 0}, {0, 1}, {0, static_cast<short>(-1)}, {0, 0}};
    EXPECT_EQ(GDI_ERROR, GetGlyphOutlineA(gl.dc, 'H', GGO_BITMAP, &metrics, 0, nullptr, &turned));
    EXPECT_EQ(GDI_ERROR, GetGlyphOutlineA(gl.dc, 'H', GGO_BITMAP, &metrics, 0, nullptr, nullptr));
    EXPECT_EQ(GDI_ERROR, GetGlyphOutlineA(gl.dc, 0x100, GGO_BITMAP, &metrics, 0, nullptr, &identity));
    EXPECT_EQ(GDI_ERROR, GetGlyphOutlineA(gl.dc, 'H', 2, &metrics, 0, nullptr, &identity));
    glDeleteLists(base, 256);
    SelectObject(gl.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

// The grey rendering of a glyph: bytes 0-64 in DWORD-padded rows, its box and the 1-bit box a
// pixel apart at most, intermediate levels on its edges, and the lists' own cell move.
TEST(PlatformFontBitmaps, GreyGlyphOutlinesMoveAsTheListsDo)
{
    GlWindow gl;
    HFONT font = CreateFontIndirectA(&(const LOGFONTA&)describe("Arial", 13));
    SelectObject(gl.dc, font);
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    for (const unsigned char code : {int('H'), int('g'), int('W'), int('o'), int(' '), 0xE9}) {
        SCOPED_TRACE(int(code));
        GLYPHMETRICS mono{}, grey{};
        ASSERT_NE(GDI_ERROR, GetGlyphOutlineA(gl.dc, code, GGO_BITMAP, &mono, 0, nullptr, &identity));
        const DWORD size = GetGlyphOutlineA(gl.dc, code, GGO_GRAY8_BITMAP, &grey, 0, nullptr, &identity);
        ASSERT_NE(GDI_ERROR, size);
        EXPECT_EQ(mono.gmCellIncX, grey.gmCellIncX);
        // One byte per pixel, padded to four: a box 7 pixels wide takes 8 bytes a row.
        const size_t pitch = (grey.gmBlackBoxX + 3) / 4 * 4;
        ASSERT_EQ(size, pitch * grey.gmBlackBoxY);
        // A space has no pixels to check. Leaving here also keeps size - 1 further down from
        // wrapping round when the size is 0.
        if (code == ' ') {
            EXPECT_EQ(0u, size);
            continue;
        }
        EXPECT_NEAR(int(mono.gmptGlyphOrigin.x), int(grey.gmptGlyphOrigin.x), 1);
        EXPECT_NEAR(int(mono.gmptGlyphOrigin.y), int(grey.gmptGlyphOrigin.y), 1);
        // Either side of the box may move by one pixel when edges are smoothed, so the size may
        // differ by two.
        EXPECT_NEAR(int(mono.gmBlackBoxX), int(grey.gmBlackBoxX), 2);
        EXPECT_NEAR(int(mono.gmBlackBoxY), int(grey.gmBlackBoxY), 2);
        std::vector<uint8_t> bytes(size + 4, 0xAB);
        EXPECT_EQ(GDI_ERROR, GetGlyphOutlineA(gl.dc, code, GGO_GRAY8_BITMAP, &grey, size - 1, bytes.data(), &identity));
        ASSERT_EQ(size, GetGlyphOutlineA(gl.dc, code, GGO_GRAY8_BITMAP, &grey, size + 4, bytes.data(), &identity));
        EXPECT_EQ(0xAB, bytes[size]) << "nothing written past the bitmap";
        int full = 0, partial = 0, above = 0;
        // Counts the columns of the box and skips the padding bytes. 64 is full coverage, and a
        // value in between is an edge.
        for (UINT row = 0; row < grey.gmBlackBoxY; ++row)
            for (UINT c = 0; c < grey.gmBlackBoxX; ++c) {
                const uint8_t v = bytes[row * pitch + c];
                above += v > 64;
                full += v == 64;
                partial += v > 0 && v < 64;
            }
        EXPECT_EQ(0, above);
        EXPECT_GT(partial, 0);
        EXPECT_GT(full + partial, 0);
    }
    SelectObject(gl.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

// GlWindow releases its context when it goes, so none is current here, and the call has to fail
// before it touches any list.
TEST(PlatformFontBitmaps, NeedACurrentContext)
{
    Canvas canvas(8, 8);
    EXPECT_FALSE(wglUseFontBitmapsA(canvas.dc, 0, 256, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// A GDI+ bitmap with graphics, cleared to transparent black.
struct PlusCanvas {
    PlusCanvas(int width, int height)
    {
        // With no memory passed in and a stride of 0, GDI+ allocates the pixels itself.
        EXPECT_EQ(GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
        EXPECT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
        GdipGraphicsClear(graphics, 0);
        GdipCreateSolidFill(0xFFFFFFFF, &brush);
    }
    ~PlusCanvas()
    {
        // The graphics object draws into the bitmap, so it is deleted before the bitmap is
        // disposed of.
        GdipDeleteBrush(brush);
        GdipDeleteGraphics(graphics);
        GdipDisposeImage(bitmap);
    }
    // Copies the pixels out under a read lock and releases it again, so the caller can go on
    // drawing and call this more than once.
    std::vector<uint32_t> pixels()
    {
        UINT width = 0, height = 0;
        GdipGetImageWidth(bitmap, &width);
        GdipGetImageHeight(bitmap, &height);
        BitmapData data{};
        EXPECT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data), Ok);
        std::vector<uint32_t> out(width * height);
        // The stride is in bytes and need not equal width * 4, so the rows are copied one at a
        // time.
        for (UINT y = 0; y < height; ++y)
            std::memcpy(&out[y * width], static_cast<BYTE*>(data.Scan0) + y * data.Stride, width * 4);
        GdipBitmapUnlockBits(bitmap, &data);
        return out;
    }
    GpBitmap* bitmap = nullptr;
    GpGraphics* graphics = nullptr;
    GpSolidFill* brush = nullptr;
};

// Follows a private collection through its life: load files, list and look up families, make a
// font, measure, delete. The live count at the end has to match the start, so each object created
// on the way must be gone by then.
TEST(PlatformGdiplusText, PrivateCollectionsLoadRenamedFilesAndRefuseOthers)
{
    const KelLiveCounts before = KelGetLiveCounts();
    GpFontCollection* collection = nullptr;
    ASSERT_EQ(GdipNewPrivateFontCollection(&collection), Ok);
    struct Case {
        std::string file;
        GpStatus status;
    } cases[] = {
        {fixture("kel_unt.ttf"), Ok},
        {fixture("karvelund-fixedU.ttf"), Ok},
        {fixture("kel-damaged.ttf"), FileNotFound},
        {fixture("no-such-file.ttf"), FileNotFound},
        {fixture(""), FileNotFound}, // the folder
        {fixture("test_platform_text"), FileNotFound}, // not a font
    };
    for (const Case& c : cases) {
        const std::u16string path = wide(c.file);
        EXPECT_EQ(GdipPrivateAddFontFile(collection, reinterpret_cast<const WCHAR*>(path.c_str())), c.status) << c.file;
    }
    INT count = 0;
    ASSERT_EQ(GdipGetFontCollectionFamilyCount(collection, &count), Ok);
    // Refused files add no family. The check also stops the test before the list below is read
    // into an array of two.
    ASSERT_EQ(count, 2);
    GpFontFamily* families[2] = {};
    INT found = 0;
    // These two families are not deleted by the test, and the live count still balances at the
    // end: they go with the collection. A family created by name has to be deleted by its caller.
    ASSERT_EQ(GdipGetFontCollectionFamilyList(collection, 2, families, &found), Ok);
    ASSERT_EQ(found, 2);
    WCHAR name[LF_FACESIZE];
    GdipGetFamilyName(families[0], name, LANG_ENGLISH);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(name)), u"Kelu");
    GdipGetFamilyName(families[1], name, LANG_ENGLISH);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(name)), u"Karvelund Fixed Unicode");

    GpFontFamily* byName = nullptr;
    // Family names are matched without regard to case, as the registry's face names are.
    EXPECT_EQ(GdipCreateFontFamilyFromName(reinterpret_cast<const WCHAR*>(u"KARVELUND fixed unicode"), collection,
                                           &byName),
              Ok);
    GdipDeleteFontFamily(byName);
    // A given collection is searched alone, without falling back to the installed fonts, where
    // Arial would be found.
    EXPECT_EQ(GdipCreateFontFamilyFromName(reinterpret_cast<const WCHAR*>(u"Arial"), collection, &byName),
              FontFamilyNotFound);
    EXPECT_EQ(GdipCreateFontFamilyFromName(reinterpret_cast<const WCHAR*>(u"Kelu"), nullptr, &byName),
              FontFamilyNotFound); // not installed: only in the collection
    GdipCreateFontFamilyFromName(reinterpret_cast<const WCHAR*>(u"Karvelund Fixed Unicode"), collection, &byName);
    GpFont* font = nullptr;
    ASSERT_EQ(GdipCreateFont(byName, 20, FontStyleRegular, UnitPixel, &font), Ok);
    // The family may go before the font: the font made from it is still used for measuring below.
    GdipDeleteFontFamily(byName);
    // A fixed-pitch face: every character measures the same.
    {
        // The inner block ends the canvas before the live objects are compared, since its bitmap,
        // graphics and brush would count too.
        PlusCanvas canvas(64, 64);
        const GpRectF origin{0, 0, 0, 0};
        GpRectF narrowBox{}, wideBox{};
        GdipMeasureString(canvas.graphics, reinterpret_cast<const WCHAR*>(u"iiii"), 4, font, &origin, nullptr, &narrowBox,
                          nullptr, nullptr);
        GdipMeasureString(canvas.graphics, reinterpret_cast<const WCHAR*>(u"WWWW"), 4, font, &origin, nullptr, &wideBox,
                          nullptr, nullptr);
        EXPECT_FLOAT_EQ(narrowBox.Width, wideBox.Width);
    }
    GdipDeleteFont(font);
    ASSERT_EQ(GdipDeletePrivateFontCollection(&collection), Ok);
    // Deletion goes through a pointer to the handle and clears it.
    EXPECT_EQ(collection, nullptr);
    EXPECT_EQ(KelGetLiveCounts().gdiplusObjects, before.gdiplusObjects);
}

// First fixes the design metrics of the face, then draws under each hint and checks levels, colour
// and position against the measured box.
TEST(PlatformGdiplusText, HintsChooseOneBitOrCoverageAndDrawingStaysInTheMeasuredBox)
{
    struct Case {
        TextRenderingHint hint;
        bool twoLevels;
    } cases[] = {
        {TextRenderingHintSingleBitPerPixelGridFit, true},
        {TextRenderingHintSingleBitPerPixel, true},
        {TextRenderingHintAntiAliasGridFit, false},
        {TextRenderingHintAntiAlias, false},
    };
    GpFontFamily* family = nullptr;
    ASSERT_EQ(GdipCreateFontFamilyFromName(reinterpret_cast<const WCHAR*>(u"Arial"), nullptr, &family), Ok);
    WCHAR name[LF_FACESIZE];
    GdipGetFamilyName(family, name, LANG_NEUTRAL);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(name)), u"Liberation Sans");
    WORD em = 0, descent = 0, line = 0;
    GdipGetEmHeight(family, FontStyleRegular, &em);
    GdipGetCellDescent(family, FontStyleRegular, &descent);
    GdipGetLineSpacing(family, FontStyleRegular, &line);
    EXPECT_EQ(em, 2048); // metric-compatible with the face it stands in for
    EXPECT_EQ(descent, 434);
    // Ascent 1854, descent 434 and a gap of 67 add up to 2355.
    EXPECT_EQ(line, 2355); // the horizontal header's line: ascent, descent and gap
    GpFont* font = nullptr;
    ASSERT_EQ(GdipCreateFont(family, 24, FontStyleRegular, UnitPixel, &font), Ok);
    REAL height = 0;
    GdipGetFontHeightGivenDPI(font, 72, &height);
    // Design units scale by size over em: 2355 x 24 / 2048 is about 27.6 pixels. Each measured
    // line below has this height.
    EXPECT_FLOAT_EQ(height, line * 24.0f / em);
    for (const Case& c : cases) {
        PlusCanvas canvas(100, 40);
        GdipSetTextRenderingHint(canvas.graphics, c.hint);
        // The rectangle gives the position of the text. Its zero size sets no limit, so the text
        // does not wrap.
        const GpRectF at{3, 2, 0, 0};
        GpRectF box{};
        INT lines = 0;
        ASSERT_EQ(GdipMeasureString(canvas.graphics, reinterpret_cast<const WCHAR*>(u"Hag"), -1, font, &at, nullptr,
                                    &box, nullptr, &lines),
                  Ok);
        EXPECT_EQ(lines, 1);
        EXPECT_FLOAT_EQ(box.X, 3);
        EXPECT_FLOAT_EQ(box.Height, height);
        ASSERT_EQ(GdipDrawString(canvas.graphics, reinterpret_cast<const WCHAR*>(u"Hag"), -1, font, &at, nullptr,
                                 canvas.brush),
                  Ok);
        const std::vector<uint32_t> pixels = canvas.pixels();
        std::vector<int> levels(256, 0);
        int left = 100, right = -1, top = 40, bottom = -1;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 100; ++x) {
                const uint32_t alpha = pixels[y * 100 + x] >> 24;
                levels[alpha] = 1;
                if (alpha != 0) {
                    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                    bottom = std::max(bottom, y);
                    // The colour is not multiplied by alpha: a faint edge pixel is still pure
                    // white, with its coverage in the top byte.
                    EXPECT_EQ(pixels[y * 100 + x] & 0xFFFFFF, 0xFFFFFFu);
                }
            }
        EXPECT_EQ(countLevels(levels) == 2, c.twoLevels) << c.hint;
        // The ink begins to the right of the layout position, as the string is measured with some
        // space around it.
        EXPECT_GT(left, 3);
        EXPECT_LT(right, 3 + box.Width);
        EXPECT_GE(top, 2);
        EXPECT_LT(bottom, 2 + box.Height);
        EXPECT_GT(right - left, 20);
    }
    GdipDeleteFont(font);
    GdipDeleteFontFamily(family);
}

// Covers the two ways from GDI to GDI+: a font made from a LOGFONT, and a GDI DC borrowed from a
// graphics object whose text ends up in the GDI+ bitmap.
TEST(PlatformGdiplusText, LogfontFontsAndAGraphicsDcShareTheBitmap)
{
    Canvas screen(8, 8);
    LOGFONTA desc = describe("Arial", 20);
    GpFont* font = nullptr;
    ASSERT_EQ(GdipCreateFontFromLogfontA(screen.dc, &desc, &font), Ok);
    REAL size = 0;
    GdipGetFontSize(font, &size);
    EXPECT_EQ(size, 18.0f); // the whole-pixel em of a 20-pixel cell: 20 x 2048 / (1854 + 434) = 17.9
    desc.lfHeight = 100000;
    GpFont* huge = nullptr;
    ASSERT_EQ(GdipCreateFontFromLogfontA(screen.dc, &desc, &huge), Ok);
    GdipGetFontSize(huge, &size);
    EXPECT_EQ(size, 1.0f) << "a height out of range is GDI's 1-pixel fallback";
    GdipDeleteFont(huge);
    GdipDeleteFont(font);

    PlusCanvas canvas(60, 30);
    HDC dc = nullptr;
    ASSERT_EQ(GdipGetDC(canvas.graphics, &dc), Ok);
    HDC second = nullptr;
    // While the DC is lent out the graphics object and its bitmap are busy, so neither a second DC
    // nor disposal is granted.
    EXPECT_EQ(GdipGetDC(canvas.graphics, &second), ObjectBusy);
    EXPECT_EQ(GdipDisposeImage(canvas.bitmap), ObjectBusy);
    HFONT gdiFont = CreateFontIndirectA(&(const LOGFONTA&)describe("Arial", 20));
    HGDIOBJ previous = SelectObject(dc, gdiFont);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    EXPECT_TRUE(TextOutW(dc, 0, 0, reinterpret_cast<const WCHAR*>(u"X"), 1));
    // The old font goes back into the DC before the test's font is deleted and the DC is returned.
    SelectObject(dc, previous);
    DeleteObject(gdiFont);
    // The DC has to be returned before the pixels are read and before the canvas is torn down.
    EXPECT_EQ(GdipReleaseDC(canvas.graphics, dc), Ok);
    int inked = 0;
    for (uint32_t pixel : canvas.pixels())
        inked += (pixel >> 24) != 0;
    EXPECT_GT(inked, 20);
}

TEST(PlatformGdiplusText, BadArgumentsAreRefused)
{
    PlusCanvas canvas(16, 16);
    GpBitmap* bitmap = nullptr;
    EXPECT_EQ(GdipCreateBitmapFromScan0(100000, 10, 0, PixelFormat32bppARGB, nullptr, &bitmap), InvalidParameter);
    EXPECT_EQ(GdipCreateBitmapFromScan0(0, 10, 0, PixelFormat32bppARGB, nullptr, &bitmap), InvalidParameter);
    BitmapData data{};
    // Columns 8 to 16 are one too many for a width of 16. The rectangle below ends exactly at the
    // edge and is accepted.
    const GpRect outside{8, 8, 9, 1};
    EXPECT_EQ(GdipBitmapLockBits(canvas.bitmap, &outside, ImageLockModeRead, PixelFormat32bppARGB, &data),
              InvalidParameter);
    const GpRect inside{8, 8, 8, 8};
    EXPECT_EQ(GdipBitmapLockBits(canvas.bitmap, &inside, ImageLockModeRead, PixelFormat32bppARGB, &data), Ok);
    // A bitmap has one lock at a time. The refused second call leaves the first in force, and
    // unlocking still succeeds.
    EXPECT_EQ(GdipBitmapLockBits(canvas.bitmap, &inside, ImageLockModeRead, PixelFormat32bppARGB, &data), WrongState);
    EXPECT_EQ(GdipBitmapUnlockBits(canvas.bitmap, &data), Ok);
    GpFontFamily* family = nullptr;
    EXPECT_EQ(GdipCreateFontFamilyFromName(reinterpret_cast<const WCHAR*>(u"No Such Family Here"), nullptr, &family),
              FontFamilyNotFound);
    ASSERT_EQ(GdipGetGenericFontFamilySansSerif(&family), Ok);
    GpFont* font = nullptr;
    EXPECT_EQ(GdipCreateFont(family, 1e9f, FontStyleRegular, UnitPixel, &font), InvalidParameter);
    EXPECT_EQ(GdipCreateFont(family, -5, FontStyleRegular, UnitPixel, &font), InvalidParameter);
    EXPECT_EQ(GdipCreateFont(family, 50000, FontStyleRegular, UnitPoint, &font), InvalidParameter);
    // A size in points depends on the resolution: 12 points are 12 pixels at 72 DPI and 16 at 96,
    // hence the ratio of 96 / 72 checked below.
    ASSERT_EQ(GdipCreateFont(family, 12, FontStyleBold, UnitPoint, &font), Ok);
    REAL height = 0;
    GdipGetFontHeightGivenDPI(font, 96, &height);
    REAL height72 = 0;
    GdipGetFontHeightGivenDPI(font, 72, &height72);
    EXPECT_NEAR(height / height72, 96.0 / 72.0, 1e-4);
    const GpRectF at{0, 0, 0, 0};
    // The ones make sure that the zeros checked afterwards were really written for the empty
    // string.
    GpRectF box{1, 1, 1, 1};
    EXPECT_EQ(GdipMeasureString(canvas.graphics, reinterpret_cast<const WCHAR*>(u""), 0, font, &at, nullptr, &box,
                                nullptr, nullptr),
              Ok);
    EXPECT_EQ(box.Width, 0);
    EXPECT_EQ(box.Height, 0);
    const char16_t lines[] = u"a\nb\nc";
    INT count = 0;
    GdipMeasureString(canvas.graphics, reinterpret_cast<const WCHAR*>(lines), 5, font, &at, nullptr, &box, nullptr,
                      &count);
    EXPECT_EQ(count, 3);
    // Two line feeds make three lines. The height taken at 96 DPI fits, so the bitmap's graphics
    // measures points at that resolution.
    EXPECT_FLOAT_EQ(box.Height, 3 * height);
    // A live object of the wrong kind is passed as the brush: its type is checked, not just that
    // it is not null.
    EXPECT_EQ(GdipDrawString(canvas.graphics, reinterpret_cast<const WCHAR*>(lines), 5, font, &at, nullptr,
                             reinterpret_cast<GpBrush*>(canvas.graphics)),
              InvalidParameter);
    // These coordinates are far beyond the range of int. Drawing there succeeds and just leaves
    // nothing to see.
    const GpRectF far{-1e30f, 1e30f, 0, 0};
    EXPECT_EQ(GdipDrawString(canvas.graphics, reinterpret_cast<const WCHAR*>(lines), 5, font, &far, nullptr,
                             canvas.brush),
              Ok);
    EXPECT_EQ(GdipDeleteFont(font), Ok);
    // A handle that has been deleted is recognised and refused with a status.
    EXPECT_EQ(GdipDeleteFont(font), InvalidParameter);
    GdipDeleteFontFamily(family);
}

} // namespace
