// Glyph-texture fonts drawn with real OpenGL and read back: glyphs rasterised once into atlas
// pages, rows and pages that overflow, newlines, advances of the special faces and GDI's wider
// scan, the 3D form's anti-aliased glyphs, oversized and refused fonts, and every page and
// glyph freed with the font.
#include "KelLog.h"
#include "KelTextureFont.h"
#include "StderrCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each test draws text through a CTextureFont into a small window and judges the result from
// pixels or from the font's own counters. The fixture builds the window and context before the
// test body and drops them after it, so fonts declared inside a test free their textures while
// that context is still current. Drawing goes through draw(), and read() and ink() then turn the
// back buffer into red values and an ink box. Glyph pages are inspected directly with pageAlpha().
// Since drawing blends over what is already there, a test calls clear() between pictures it wants
// to compare.
constexpr int kSide = 256;

// A window with a current context, a y-down pixel projection and blending as the renderer sets it.
class TextureFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The flag is static and SetGdiRendering changes it, so it would outlive the font that set
        // it. Resetting it here makes tests independent of their order.
        CTextureFont::s_gdiGlyphRendering = false;
        m_window = CreateWindowExA(0, "KelTest", "glyphs", WS_OVERLAPPEDWINDOW, 0, 0, kSide, kSide, nullptr, nullptr,
                                   nullptr, nullptr);
        m_dc = GetDC(m_window);
        PIXELFORMATDESCRIPTOR pfd{};
        pfd.nSize = sizeof(pfd);
        pfd.nVersion = 1;
        pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        pfd.cColorBits = 32;
        // The DC needs its pixel format before wglCreateContext, and the context must be current
        // before the GL calls that follow.
        SetPixelFormat(m_dc, ChoosePixelFormat(m_dc, &pfd), &pfd);
        m_context = wglCreateContext(m_dc);
        wglMakeCurrent(m_dc, m_context);
        glViewport(0, 0, kSide, kSide);
        glMatrixMode(GL_PROJECTION);
        // Bottom is kSide and top is 0, so y grows downwards. With a viewport of the same size one
        // unit is one pixel, which lets tests compare font units with pixel columns and rows
        // directly.
        glOrtho(0, kSide, kSide, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        clear();
    }
    void TearDown() override
    {
        // The context is released from the thread before it is deleted, and the window goes last
        // because the context was made on its DC.
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(m_context);
        DestroyWindow(m_window);
    }

    // A positive height asks for a cell height, not an em height, which is why 24 here gives a
    // 21-pixel em. The zeroed struct and the copy limit of LF_FACESIZE - 1 keep the face name
    // terminated even when it is cut.
    static LOGFONTA describe(const char* face, LONG height)
    {
        LOGFONTA desc{};
        desc.lfHeight = height;
        desc.lfWeight = FW_NORMAL;
        std::strncpy(desc.lfFaceName, face, LF_FACESIZE - 1);
        return desc;
    }
    void clear()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Draws as the renderer's 2D text does: white, the origin at (x, y), textures on.
    template <typename Char>
    void draw(CTextureFont& font, const Char* text, int x, int y)
    {
        glColor4f(1, 1, 1, 1);
        // Starting from the identity matrix keeps the translations of successive draws from adding
        // up, so x and y are window pixels each time.
        glLoadIdentity();
        glTranslatef(static_cast<float>(x), static_cast<float>(y), 0);
        glEnable(GL_TEXTURE_2D);
        font.RenderText(text, -1);
        glDisable(GL_TEXTURE_2D);
    }
    // Red channel, rows from the top.
    std::vector<uint8_t> read()
    {
        // White text on black makes the red channel equal to the glyph's coverage, so one channel
        // is enough for the tests. Four bytes per pixel also keep the rows aligned under GL's
        // default packing.
        std::vector<uint8_t> rgba(kSide * kSide * 4);
        glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<uint8_t> red(kSide * kSide);
        // glReadPixels delivers the bottom row first. Row y is therefore taken from kSide - 1 - y:
        // y = 0 reads GL row 255, the top of the window.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                red[y * kSide + x] = rgba[((kSide - 1 - y) * kSide + x) * 4];
        return red;
    }
    // The ink box of the drawing (left, top, right, bottom) inside columns [from, to).
    RECT ink(int from = 0, int to = kSide)
    {
        const std::vector<uint8_t> red = read();
        // The box starts inverted, so a drawing without ink returns left 256 and right -1, and a
        // check that left is less than right fails. Right and bottom are the last inked pixels,
        // not one past them. Values up to 127 are ignored, which drops faint anti-aliased edges.
        RECT box{kSide, kSide, -1, -1};
        for (int y = 0; y < kSide; ++y)
            for (int x = from; x < to; ++x)
                if (red[y * kSide + x] > 127)
                    box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x),
                           std::max<LONG>(box.bottom, y)};
        return box;
    }
    static std::vector<uint8_t> pageAlpha(GLuint texture)
    {
        // The buffer holds exactly one page; glGetTexImage writes the whole level, so pages have
        // to be kPageSize square. The texture stays bound and the pack alignment stays at 1
        // afterwards.
        std::vector<uint8_t> alpha(CTextureFont::kPageSize * CTextureFont::kPageSize);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
        return alpha;
    }

    HWND m_window = nullptr;
    HDC m_dc = nullptr;
    HGLRC m_context = nullptr;
};

TEST_F(TextureFontTest, RepeatedLettersAreRasterisedOnceAndDrawIdentically)
{
    const LOGFONTA desc = describe("Arial", 24);
    CTextureFont font(&desc, false, nullptr);
    ASSERT_TRUE(font.IsValid());
    EXPECT_EQ(font.m_height72, 24); // a 24-pixel cell is a 21-pixel em, whose line is 24 pixels
    EXPECT_GT(font.m_lineSpacing, 20);
    EXPECT_GT(font.m_cellDescent, 2);
    draw(font, "ooox", 10, 60);
    EXPECT_EQ(font.RasterizedCount(), 2);
    EXPECT_EQ(font.TextureNames().size(), 1u);
    const std::vector<uint8_t> red = read();
    // The three o's are the same pixels, one advance apart.
    const RECT first = ink(0, 22);
    ASSERT_LT(first.left, first.right);
    int advance = 0;
    // Finds the smallest shift at which the first o matches the pixels one and two shifts further
    // right. Twice the true advance would not pass, since the second comparison would then run
    // past the third o. If no shift up to 29 matches, advance stays 0 and the check below fails.
    // The furthest column read is 21 + 2 * 29 = 79, well inside the window.
    for (int shift = 5; shift < 30 && advance == 0; ++shift) {
        bool same = true;
        for (int y = 30; y < 70 && same; ++y)
            for (int x = first.left; x <= first.right && same; ++x)
                same = red[y * kSide + x] == red[y * kSide + x + shift] && red[y * kSide + x] == red[y * kSide + x + 2 * shift];
        if (same)
            advance = shift;
    }
    EXPECT_GT(advance, 8);
    // The text position is m_height72 below the top of the cells: the baseline lies between.
    EXPECT_LE(first.bottom, 60);
    EXPECT_GE(first.top, 60 - font.m_height72);
}

TEST_F(TextureFontTest, FullRowsAndPagesMoveOnAndEarlierGlyphsStillDraw)
{
    // Cells 60 pixels high fill a page after a few rows, so a modest set of letters is enough to
    // reach a third page.
    const LOGFONTA desc = describe("DejaVu Sans", 60);
    CTextureFont font(&desc, false, nullptr);
    draw(font, "A", 20, 100);
    const std::vector<uint8_t> before = read();
    std::u16string many;
    for (char16_t c = u'A'; c <= u'z'; ++c)
        many.push_back(c);
    // U+03A2 is unassigned and left out. That gives 58 codes from A to z and 24 capitals, 82 in
    // all.
    for (char16_t c = 0x391; c <= 0x3A9; ++c) // Greek capitals
        if (c != 0x3A2)
            many.push_back(c);
    font.PrepareGlyphs(reinterpret_cast<const WCHAR*>(many.c_str()), -1, true);
    // The A drawn earlier is among these codes, so an equal count also shows that it was not
    // rasterised a second time.
    EXPECT_EQ(font.RasterizedCount(), static_cast<int>(many.size()));
    EXPECT_GE(font.TextureNames().size(), 3u);
    // The first page is not written past its rows: every page has glyphs from its top row down.
    for (GLuint texture : font.TextureNames()) {
        const std::vector<uint8_t> alpha = pageAlpha(texture);
        int inked = 0;
        for (int x = 0; x < CTextureFont::kPageSize; ++x)
            for (int y = 0; y < 30; ++y)
                inked += alpha[y * CTextureFont::kPageSize + x] != 0;
        EXPECT_GT(inked, 0) << texture;
    }
    clear();
    // By now later pages have been created and filled, so an identical picture shows that A is
    // still drawn from its own page with its texels intact.
    draw(font, "A", 20, 100);
    EXPECT_EQ(read(), before);
}

TEST_F(TextureFontTest, NewlineReturnsThePenAndMovesItUpOneLine)
{
    const LOGFONTA desc = describe("Arial", 20);
    CTextureFont font(&desc, false, nullptr);
    draw(font, "H", 40, 200);
    const RECT one = ink();
    clear();
    // The first line stays at y = 200, so left, right and bottom match the single H and the top
    // alone moves, by one m_height72 towards smaller y.
    draw(font, "H\nH", 40, 200);
    const RECT both = ink();
    EXPECT_EQ(both.left, one.left);
    EXPECT_EQ(both.right, one.right);
    EXPECT_EQ(both.bottom, one.bottom);
    EXPECT_EQ(both.top, one.top - font.m_height72);
    EXPECT_EQ(font.RasterizedCount(), 1); // the newline is no glyph
}

TEST_F(TextureFontTest, SpaceAdvanceOfSpecialFacesIsItsCell)
{
    struct Case {
        const char* face;
        bool special;
    } cases[] = {{"KELU", true}, {"gulim", true}, {"Heisei Kaku Gothic W5", true}, {"Arial", false}};
    for (const Case& c : cases) {
        const LOGFONTA desc = describe(c.face, 30);
        CTextureFont font(&desc, false, nullptr);
        clear();
        // A space leaves no ink, so its advance is measured as the distance an x moves when a
        // space precedes it.
        draw(font, "x", 20, 100);
        const LONG alone = ink().left;
        clear();
        draw(font, " x", 20, 100);
        const LONG spaced = ink().left;
        int expected = 0;
        if (c.special) {
            GpFont* gdip = nullptr;
            ASSERT_EQ(GdipCreateFontFromLogfontA(m_dc, &desc, &gdip), Ok);
            GpBitmap* bitmap = nullptr;
            GpGraphics* graphics = nullptr;
            GdipCreateBitmapFromScan0(8, 8, 0, PixelFormat32bppARGB, nullptr, &bitmap);
            GdipGetImageGraphicsContext(bitmap, &graphics);
            // An origin rectangle of zero size puts no limit on the layout, so the measured box is
            // the natural width of the string.
            const GpRectF origin{0, 0, 0, 0};
            GpRectF box{};
            GdipMeasureString(graphics, reinterpret_cast<const WCHAR*>(u" "), 1, gdip, &origin, nullptr, &box, nullptr,
                              nullptr);
            // The cast drops the fraction: a measured width of 9.8 gives an expected advance of 9.
            expected = static_cast<int>(box.Width);
            GdipDeleteGraphics(graphics);
            GdipDisposeImage(bitmap);
            GdipDeleteFont(gdip);
        } else {
            HFONT gdi = CreateFontIndirectA(&desc);
            HGDIOBJ previous = SelectObject(m_dc, gdi);
            ABC abc{};
            ASSERT_TRUE(GetCharABCWidthsA(m_dc, ' ', ' ', &abc));
            // The A and C parts may be negative while B is unsigned. Casting B keeps the sum in
            // signed arithmetic.
            expected = abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
            // A font must not be deleted while it is selected into a DC, so the previous one goes
            // back first.
            SelectObject(m_dc, previous);
            DeleteObject(gdi);
        }
        EXPECT_EQ(spaced - alone, expected) << c.face;
    }
}

TEST_F(TextureFontTest, GdiScansFiveMorePixelsAndSwitchingRendersAgain)
{
    struct Case {
        bool gdi;
        int extra;
    } cases[] = {{false, 0}, {true, 5}};
    const LOGFONTA desc = describe("KELU", 30); // a special face: the scanned width is the advance
    CTextureFont font(&desc, false, nullptr);
    for (const Case& c : cases) {
        // Switching has to discard the glyphs and pages of the previous mode. In the second round
        // the l from the first is still cached at this point, so the zero count and empty page
        // list below depend on it being dropped.
        font.SetGdiRendering(c.gdi);
        EXPECT_EQ(CTextureFont::s_gdiGlyphRendering, c.gdi);
        EXPECT_EQ(font.RasterizedCount(), 0);
        EXPECT_TRUE(font.TextureNames().empty());
        clear();
        draw(font, "l", 20, 100);
        const RECT first = ink();
        clear();
        draw(font, "ll", 20, 100);
        // Starting two columns past the first l keeps its ink out of the box, so second.left
        // belongs to the second letter.
        const RECT second = ink(first.right + 2);
        EXPECT_EQ(font.RasterizedCount(), 1);
        // The advance is the last column that has ink to its right, plus one (plus five with GDI).
        EXPECT_EQ(second.left - first.left, first.right - 20 + c.extra) << c.gdi;
        // GDI+ screen glyphs are 1 bit per pixel; GDI draws with the font the constructor made.
        if (!c.gdi) {
            for (uint8_t a : pageAlpha(font.TextureNames().front()))
                ASSERT_TRUE(a == 0 || a == 255);
        }
    }
}

TEST_F(TextureFontTest, GlyphsFirstUsedIn3DStayAntiAliasedAndLinearlyFiltered)
{
    const LOGFONTA desc = describe("Arial", 30);
    CTextureFont font(&desc, false, nullptr);
    // The odd starting value of top shows that measuring an empty string zeroes width and height
    // but leaves top untouched.
    int width = -1, height = -1, top = 12345;
    font.MeasureGlyphs(reinterpret_cast<const WCHAR*>(u""), -1, &width, &height, &top);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(top, 12345);
    font.MeasureGlyphs(reinterpret_cast<const WCHAR*>(u"Og"), -1, &width, &height, &top);
    EXPECT_GT(width, 20);
    EXPECT_GT(height, 20);
    EXPECT_GE(top, 0);
    // No page is bound as far as bound says, so RenderGlyph has to bind the glyph's page and store
    // its name there. The pen is passed y first, then x.
    int penX = 0, penY = 0, bound = -1;
    glEnable(GL_TEXTURE_2D);
    font.RenderGlyph(&penY, &penX, u'O', &bound, false);
    glDisable(GL_TEXTURE_2D);
    EXPECT_EQ(static_cast<GLuint>(bound), font.TextureNames().front());
    GLint filter = 0;
    glBindTexture(GL_TEXTURE_2D, font.TextureNames().front());
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
    draw(font, "O", 20, 100); // the 2D form reuses the 3D glyph
    // The two glyphs are O and g, both made by MeasureGlyphs. Neither RenderGlyph nor the 2D draw
    // adds one, so the O keeps the form it got on first use.
    EXPECT_EQ(font.RasterizedCount(), 2);
    int partial = 0;
    for (uint8_t a : pageAlpha(font.TextureNames().front()))
        partial += a != 0 && a != 255;
    EXPECT_GT(partial, 10);
}

TEST_F(TextureFontTest, LatinGreekCyrillicSymbolsAndMissingCodesDraw)
{
    const LOGFONTA desc = describe("DejaVu Sans", 24);
    CTextureFont font(&desc, false, nullptr);
    const char16_t* texts[] = {u"A", u"\u03A9", u"\u0416", u"\u2605", u"\uE123", u"\xD800"};
    for (const char16_t* text : texts) {
        clear();
        draw(font, reinterpret_cast<const WCHAR*>(text), 20, 100);
        const RECT box = ink();
        EXPECT_LT(box.left, box.right) << int(text[0]);
        EXPECT_GT(box.bottom - box.top, 5) << int(text[0]);
    }
    int width = 0, height = 0;
    font.GetTextExtent(reinterpret_cast<const WCHAR*>(u"\u03A9\u0416"), -1, &width, &height);
    EXPECT_GT(width, 20);
    EXPECT_EQ(height, font.m_height72); // one line of the font
}

TEST_F(TextureFontTest, MeasuringNarrowAndWideAgreeAndEmptyMeasuresNothing)
{
    struct Case {
        bool gdi;
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        const LOGFONTA desc = describe("Arial", 20);
        CTextureFont font(&desc, c.gdi, nullptr);
        int narrowWidth = 0, narrowHeight = 0, wideWidth = 0, wideHeight = 0;
        // The narrow string is measured up to its terminator and the wide one by an explicit
        // length of 7: four letters, a space and two digits. Byte E9 and U+00E9 have to map to the
        // same glyph for the widths to agree.
        font.GetTextExtent("caf\xE9 12", -1, &narrowWidth, &narrowHeight);
        font.GetTextExtent(reinterpret_cast<const WCHAR*>(u"caf\u00E9 12"), 7, &wideWidth, &wideHeight);
        EXPECT_EQ(narrowWidth, wideWidth);
        EXPECT_EQ(narrowHeight, wideHeight);
        EXPECT_GT(narrowWidth, 40);
        if (c.gdi) {
            EXPECT_EQ(narrowHeight, 20); // GDI's cell height
        }
        // Starting at 7 shows that the empty string writes zeros and does not merely leave the
        // outputs alone.
        int width = 7, height = 7;
        font.GetTextExtent("", -1, &width, &height);
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
        font.GetTextExtent(static_cast<const char*>(nullptr), 3, &width, &height);
        EXPECT_EQ(width, 0);
        font.GetTextExtent("abc", 0, &width, &height);
        EXPECT_EQ(width, 0);
    }
}

TEST_F(TextureFontTest, GlyphsLargerThanAPageAreShrunkAndStretchedBack)
{
    const LOGFONTA big = describe("Arial", 300);
    CTextureFont font(&big, false, nullptr);
    ASSERT_TRUE(font.IsValid());
    draw(font, "l", 20, 255);
    const RECT box = ink();
    EXPECT_GT(box.bottom - box.top, 150); // about 0.72 em of a 268-pixel em, partly above the window
    // The bounds on both sides check the horizontal stretch: too little leaves the stem too thin,
    // too much makes it too wide.
    EXPECT_GT(box.right - box.left, 15);
    EXPECT_LT(box.right - box.left, 45);
    EXPECT_EQ(font.TextureNames().size(), 1u);
    GLint filter = 0;
    glBindTexture(GL_TEXTURE_2D, font.TextureNames().front());
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    // The stored glyph is smaller than the quad it is drawn on, so it is the magnification filter
    // that decides how the enlarged letter looks.
    EXPECT_EQ(filter, GL_LINEAR);
}

TEST_F(TextureFontTest, GlyphsWiderThanTheStagingBitmapAreSkippedWithAnErrorAndHugeFontsRefused)
{
    // Errors have to be enabled before the fonts are made, because the refusal is logged by the
    // constructor. The mask goes back to 0 once the capture is finished.
    kellog::setMask(kellog::kError);
    StderrCapture capture;
    LOGFONTA wide = describe("Arial", 20);
    wide.lfWidth = 200; // GDI draws it 200 pixels wide on average: far wider than the 40-pixel staging bitmap
    CTextureFont font(&wide, true, nullptr);
    ASSERT_TRUE(font.IsValid());
    draw(font, "W", 20, 200);
    draw(font, "W", 20, 200); // once: the skipped glyph is remembered
    const LOGFONTA huge = describe("Arial", 100000);
    CTextureFont refused(&huge, false, nullptr);
    EXPECT_FALSE(refused.IsValid());
    // A refused font can still be called: drawing leaves no pixels and measuring overwrites the
    // preset width with 0.
    draw(refused, "W", 20, 200);
    int width = 1, height = 1;
    refused.GetTextExtent("W", 1, &width, &height);
    EXPECT_EQ(width, 0);
    const std::string log = capture.finish();
    kellog::setMask(0);
    EXPECT_EQ(read(), std::vector<uint8_t>(kSide * kSide, 0));
    size_t skipped = 0;
    // Counts the occurrences by searching again from one character past each hit. 87 is the code
    // of W, and two draws must yield a single message.
    for (size_t at = log.find("ERROR: glyph 87 of "); at != std::string::npos; at = log.find("ERROR: glyph 87 of ", at + 1))
        ++skipped;
    EXPECT_EQ(skipped, 1u) << log;
    EXPECT_NE(log.find("does not fit the staging bitmap"), std::string::npos) << log;
    EXPECT_NE(log.find("ERROR: CTextureFont height 100000, width 0 out of range"), std::string::npos) << log;
}

TEST_F(TextureFontTest, PagesGlyphsAndFontsAreFreedWithTheFont)
{
    // The fixture's own window and DC already exist, so the counts are compared with this starting
    // point and not with zero.
    const KelLiveCounts before = KelGetLiveCounts();
    std::u16string glyphs;
    for (char16_t c = 0x4E00; c < 0x4E00 + 1000; ++c) // CJK codes the faces lack: missing glyphs, all distinct
        glyphs.push_back(c);
    GLuint highest = 0;
    size_t pages = 0;
    for (int i = 0; i < 200; ++i) {
        const LOGFONTA desc = describe(i % 2 ? "Arial" : "DejaVu Sans", 10 + i % 3);
        // The font lives for one pass of the loop, so each is freed before the next is made. GDI
        // rendering falls on every fourth index, which is even, so it is paired with DejaVu Sans.
        auto font = std::make_unique<CTextureFont>(&desc, i % 4 == 0, nullptr);
        font->PrepareGlyphs(reinterpret_cast<const WCHAR*>(glyphs.c_str()), -1, true);
        EXPECT_EQ(font->RasterizedCount(), 1000);
        // GL may hand out freed names again, so the highest name can stay low while pages adds up
        // over all fonts.
        for (GLuint name : font->TextureNames())
            highest = std::max(highest, name);
        pages += font->TextureNames().size();
    }
    // The fixture makes no textures itself, so each name up to the highest must be unused now. The
    // context is still current, which glIsTexture needs.
    for (GLuint name = 1; name <= highest; ++name)
        ASSERT_FALSE(glIsTexture(name)) << name;
    const KelLiveCounts after = KelGetLiveCounts();
    EXPECT_EQ(after.gdiObjects, before.gdiObjects);
    EXPECT_EQ(after.gdiplusObjects, before.gdiplusObjects);
    EXPECT_EQ(after.deviceContexts, before.deviceContexts);
    EXPECT_GT(pages, 300u); // more than one page per font
}

} // namespace
