// Characters are rendered one at a time, by GDI or GDI+, into a staging bitmap, and their alpha is
// packed into OpenGL alpha texture pages. PrepareGlyphs fills a hash table of glyphs that record
// page position, ink box and advance; the drawing methods look them up there and skip codes they
// do not find, so preparing comes first. Text is then drawn at once as textured quads, or queued
// in a batch, where a whole label may become one quad. Rasterizing, drawing and releasing need the
// OpenGL context current, and one static switch selects GDI or GDI+ for the fonts together.
#define KEL_LOG_SOURCE "KelTextureFont"

#include "KelTextureFont.h"
#include "KelGlTexturing.h"
#include "KelTextBatch.h"

#include "KelLog.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Shared by the fonts: constructing one or calling SetGdiRendering changes how later cells are
// rendered and strings measured in the others too. Glyphs already in a table keep the form they
// were rasterized in.
std::atomic<bool> CTextureFont::s_gdiGlyphRendering{false};

namespace {

// Full alpha, so the alpha GDI+ leaves in the staging bitmap is the coverage itself; _readCell
// looks at no other channel.
constexpr ARGB kOpaqueWhite = 0xFFFFFFFF;

// Faces whose pen advance is the scanned width rather than GDI's ABC width.
bool isSpecialFace(const char* face)
{
    // A face name may fill its LF_FACESIZE bytes without a terminator. The zeroed buffer is one
    // byte longer, so the copy always ends in a null.
    char name[LF_FACESIZE + 1] = {};
    std::memcpy(name, face, strnlen(face, LF_FACESIZE));
    // The first three must match as whole names in any case; the last is compared with case on its
    // first 17 characters, so longer names that begin this way match too.
    return strcasecmp(name, "DFMincho-Lt") == 0 || strcasecmp(name, "KELU") == 0 || strcasecmp(name, "Gulim") == 0 ||
           std::strncmp(name, "Heisei Kaku Gothic", 17) == 0;
}


// A length of 0 or more is taken as given, without looking for a terminator; a negative one counts
// up to it. Null counts as empty.
template <typename Char>
int lengthOf(const Char* s, int len)
{
    if (s == nullptr)
        return 0;
    if (len >= 0)
        return len;
    int n = 0;
    while (s[n] != 0)
        ++n;
    return n;
}

} // namespace

// m_valid is set only at the very end, so each early return leaves a font that draws and measures
// nothing. `desc` is kept as a pointer and read again by _advance, so it must outlive the font.
// `privateFont` passes to this object, and the destructor deletes it.
CTextureFont::CTextureFont(const LOGFONTA* desc, bool gdiRendering, GpFont* privateFont, bool smooth)
    : m_desc(desc), m_smooth(smooth)
{
    s_gdiGlyphRendering = gdiRendering;
    // Stored before the size check, so that the destructor frees it even when the constructor
    // stops there.
    m_gdipFont = privateFont;
    // The sign of lfHeight only tells GDI which height is meant: -16 and 16 both give 16. Widening
    // first keeps the absolute value of the smallest LONG from overflowing. A null `desc` gives
    // height 0 and leaves at the check below, before it is dereferenced.
    const long long height = desc != nullptr ? std::llabs(static_cast<long long>(desc->lfHeight)) : 0;
    const long long width = desc != nullptr ? std::llabs(static_cast<long long>(desc->lfWidth)) : 0;
    if (height < 1 || height > kMaxHeight || width > kMaxHeight) {
        KEL_LOG_NOID(kellog::kError, "ERROR: CTextureFont height %lld, width %lld out of range\n", height, width);
        return;
    }
    LOGFONTA gdiDesc = *desc;
    if (gdiRendering) {
        // Cells are read from the bitmap's origin, so the glyph has to stand upright there; a
        // turned one would leave its measured cell.
        gdiDesc.lfEscapement = 0;
        gdiDesc.lfOrientation = 0;
        gdiDesc.lfQuality = NONANTIALIASED_QUALITY;
    }
    m_hFont = CreateFontIndirectA(&gdiDesc);
    // Differs from the first font in quality alone. It is made with GDI+ rendering too, because
    // SetGdiRendering can switch to GDI later without making fonts again.
    if (smooth) {
        gdiDesc.lfQuality = ANTIALIASED_QUALITY;
        m_hSmoothFont = CreateFontIndirectA(&gdiDesc);
    }
    // GDI+ refuses faces that are not TrueType, for instance. Arial then stands in, and failing
    // that the generic sans serif family.
    if (m_gdipFont == nullptr && GdipCreateFontFromLogfontA(wglGetCurrentDC(), desc, &m_gdipFont) != Ok) {
        GpFontFamily* family = nullptr;
        if (GdipCreateFontFamilyFromName(reinterpret_cast<const WCHAR*>(u"Arial"), nullptr, &family) != Ok)
            GdipGetGenericFontFamilySansSerif(&family);
        if (family == nullptr ||
            GdipCreateFont(family, static_cast<REAL>(height), FontStyleRegular, UnitPoint, &m_gdipFont) != Ok)
            m_gdipFont = nullptr;
        GdipDeleteFontFamily(family);
    }
    if (m_hFont == nullptr || m_gdipFont == nullptr || (smooth && m_hSmoothFont == nullptr)) {
        KEL_LOG_NOID(kellog::kError, "ERROR: CTextureFont could not make its fonts. face=%.32s\n", desc->lfFaceName);
        return;
    }
    REAL height72 = 0, size = 0;
    GdipGetFontHeightGivenDPI(m_gdipFont, 72, &height72);
    // The line step of the font: text starts at a pen y of -m_height72, and each line feed
    // subtracts it once more. A height of 12.6 becomes 13.
    m_height72 = static_cast<int>(height72 + 0.5f);
    GpFontFamily* family = nullptr;
    WORD lineSpacing = 0, cellDescent = 0, emHeight = 0;
    // The family's metrics are in design units, so they are scaled by size / emHeight: a line
    // spacing of 2355 with an em of 2048 at size 16 gives 18.4, stored as 18. The chain stops at
    // the first failure and leaves both fields as they were; the last test keeps the division from
    // having a zero divisor.
    if (GdipGetFamily(m_gdipFont, &family) == Ok && GdipGetFontSize(m_gdipFont, &size) == Ok &&
        GdipGetLineSpacing(family, FontStyleRegular, &lineSpacing) == Ok &&
        GdipGetCellDescent(family, FontStyleRegular, &cellDescent) == Ok &&
        GdipGetEmHeight(family, FontStyleRegular, &emHeight) == Ok && emHeight > 0) {
        m_lineSpacing = static_cast<int>(lineSpacing * size / emHeight);
        m_cellDescent = static_cast<int>(cellDescent * size / emHeight);
    }
    GdipDeleteFontFamily(family);
    // Room for one character with a margin: a height of 20 with width 0 gives 40 x 80 pixels. A
    // glyph whose cell is still larger is not stored, only its advance.
    m_stagingWidth = static_cast<int>(2 * height);
    m_stagingHeight = static_cast<int>(4 * std::max(width, height));
    GdipCreateSolidFill(kOpaqueWhite, &m_brush);
    m_valid = m_brush != nullptr && _makeStaging();
    if (!m_valid)
        KEL_LOG_NOID(kellog::kError, "ERROR: CTextureFont could not make its %d x %d staging bitmap\n", m_stagingWidth,
                     m_stagingHeight);
}

// Also runs after a constructor that returned early, so each handle is tested first. The textures
// are deleted here, which needs a current context that knows them.
CTextureFont::~CTextureFont()
{
    _freeStaging();
    if (m_brush != nullptr)
        GdipDeleteBrush(m_brush);
    if (m_gdipFont != nullptr)
        GdipDeleteFont(m_gdipFont);
    if (m_hFont != nullptr)
        DeleteObject(m_hFont);
    if (m_hSmoothFont != nullptr)
        DeleteObject(m_hSmoothFont);
    _releaseTextures();
    _clearGlyphs();
}

// The graphics object is made only on a bitmap that exists. After a failure, whatever was made
// stays in the members for _freeStaging.
bool CTextureFont::_makeStaging()
{
    return GdipCreateBitmapFromScan0(m_stagingWidth, m_stagingHeight, 0, PixelFormat32bppARGB, nullptr,
                                     &m_stagingBitmap) == Ok &&
           GdipGetImageGraphicsContext(m_stagingBitmap, &m_graphics) == Ok;
}

// The graphics object draws on the bitmap, so it goes first. Clearing both pointers lets this run
// twice and lets _makeStaging start afresh.
void CTextureFont::_freeStaging()
{
    if (m_graphics != nullptr)
        GdipDeleteGraphics(m_graphics);
    if (m_stagingBitmap != nullptr)
        GdipDisposeImage(m_stagingBitmap);
    m_graphics = nullptr;
    m_stagingBitmap = nullptr;
}

// Codes come from WCHAR values and are never negative, so the remainder is a valid bucket. The
// table owns the glyph returned; it is gone after _clearGlyphs or after an _insert of the same
// code.
CTextureFont::Glyph* CTextureFont::_find(int code) const
{
    for (Glyph* glyph = m_glyphs[code % kBuckets]; glyph != nullptr; glyph = glyph->next)
        if (glyph->code == code)
            return glyph;
    return nullptr;
}

// The table takes ownership. A glyph with the same code is replaced in its place in the chain and
// deleted; otherwise the new one goes to the end, and its `next` must already be null because it
// is not set here.
void CTextureFont::_insert(Glyph* glyph)
{
    Glyph** link = &m_glyphs[glyph->code % kBuckets];
    while (*link != nullptr) {
        if ((*link)->code == glyph->code) {
            Glyph* replaced = *link;
            glyph->next = replaced->next;
            *link = glyph;
            delete replaced;
            return;
        }
        link = &(*link)->next;
    }
    *link = glyph;
}

void CTextureFont::_clearGlyphs()
{
    // `head` is a reference to the bucket itself, so the loop leaves each bucket empty and not
    // pointing at a deleted glyph.
    for (Glyph*& head : m_glyphs) {
        while (head != nullptr) {
            Glyph* next = head->next;
            delete head;
            head = next;
        }
    }
    m_rasterized = 0;
}

// Leaves the new texture bound and makes the page the current one. Earlier pages stay alive
// because glyphs still point to them.
void CTextureFont::_addPage()
{
    auto* page = new GlyphPage;
    glGenTextures(1, &page->texture);
    m_textureNames.push_back(page->texture);
    m_pages.push_back(page);
    glBindTexture(GL_TEXTURE_2D, page->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    // Screen text maps one texel to one pixel, so nearest filtering keeps its edges exact. Glyphs
    // stored at reduced size and 3D text switch their page to linear later.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Texels that no glyph has filled read as coverage 0, which also matters where linear
    // filtering reaches past a glyph.
    const std::vector<GLubyte> zeros(kPageSize * kPageSize, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, kPageSize, kPageSize, 0, GL_ALPHA, GL_UNSIGNED_BYTE, zeros.data());
    m_page = page;
}

// Glyphs keep pointers to the pages deleted here, so both callers clear the glyph table right
// afterwards. With m_page null, the next glyph rasterized starts a new page.
void CTextureFont::_releaseTextures()
{
    m_labels.release();
    // Names that are not textures in the current context are skipped.
    for (GLuint name : m_textureNames)
        if (glIsTexture(name))
            glDeleteTextures(1, &name);
    m_textureNames.clear();
    for (GlyphPage* page : m_pages)
        delete page;
    m_pages.clear();
    m_page = nullptr;
}

// Renders one character into the staging bitmap at its origin; the cell is its measured box.
bool CTextureFont::_renderCell(int code, int& cellW, int& cellH)
{
    const WCHAR text[2] = {static_cast<WCHAR>(code), 0};
    if (s_gdiGlyphRendering) {
        GdipGraphicsClear(m_graphics, 0);
        HDC dc = nullptr;
        if (GdipGetDC(m_graphics, &dc) != Ok)
            return false;
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkMode(dc, TRANSPARENT);
        HGDIOBJ previous = SelectObject(dc, m_hFont);
        SIZE size{};
        GetTextExtentPoint32W(dc, text, 1, &size);
        TextOutW(dc, 0, 0, text, 1);
        SelectObject(dc, previous);
        // GDI+ cannot use the graphics object while its device context is out, so it has to be
        // given back before the pixels are read.
        GdipReleaseDC(m_graphics, dc);
        cellW = size.cx;
        cellH = size.cy;
        return true;
    }
    const GpRectF origin{0, 0, 0, 0};
    GpRectF box{};
    // Measured and drawn with the same origin and default format, so the box matches the drawing.
    // Its size is cut to whole pixels: 12.9 gives a cell 12 wide.
    if (GdipMeasureString(m_graphics, text, 1, m_gdipFont, &origin, nullptr, &box, nullptr, nullptr) != Ok)
        return false;
    GdipGraphicsClear(m_graphics, 0);
    GdipDrawString(m_graphics, text, 1, m_gdipFont, &origin, nullptr, m_brush);
    cellW = static_cast<int>(box.Width);
    cellH = static_cast<int>(box.Height);
    return true;
}

// The cell, its advance and its scanned width are measured in the 1-bit rendering (under its
// hint); only the coverage comes from this drawing.
bool CTextureFont::_redrawSmooth(int code)
{
    const WCHAR text[2] = {static_cast<WCHAR>(code), 0};
    GdipGraphicsClear(m_graphics, 0);
    if (s_gdiGlyphRendering) {
        HDC dc = nullptr;
        if (GdipGetDC(m_graphics, &dc) != Ok)
            return false;
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkMode(dc, TRANSPARENT);
        HGDIOBJ previous = SelectObject(dc, m_hSmoothFont);
        TextOutW(dc, 0, 0, text, 1);
        SelectObject(dc, previous);
        GdipReleaseDC(m_graphics, dc);
        return true;
    }
    const GpRectF origin{0, 0, 0, 0};
    // The hint stays in force after this call; _rasterizeGlyph restores the state it saved once
    // the cell has been stored.
    GdipSetTextRenderingHint(m_graphics, TextRenderingHintAntiAliasGridFit);
    GdipDrawString(m_graphics, text, 1, m_gdipFont, &origin, nullptr, m_brush);
    return true;
}

// `rightmost` is a column index, so one more is a width. It serves the special faces and those
// whose ABC widths cannot be had, as with no current device context. Otherwise the advance is A +
// B + C, where A and C may be negative for overhangs: 1 + 7 - 1 gives 7.
int CTextureFont::_advance(int code, int rightmost) const
{
    if (isSpecialFace(m_desc->lfFaceName))
        return rightmost + 1;
    HDC dc = wglGetCurrentDC();
    HGDIOBJ previous = SelectObject(dc, m_hFont);
    ABC abc{};
    const bool measured = previous != nullptr && GetCharABCWidthsA(dc, static_cast<UINT>(code), static_cast<UINT>(code), &abc);
    if (previous != nullptr)
        SelectObject(dc, previous);
    return measured ? abc.abcA + static_cast<int>(abc.abcB) + abc.abcC : rightmost + 1;
}

// Each stored pixel is the mean coverage of its shrink x shrink block of the cell.
std::vector<GLubyte> CTextureFont::_shrink(const std::vector<GLubyte>& alpha, int width, int height, int shrink)
{
    // Rounded up so that no column or row is lost: a width of 10 at shrink 4 is stored as 3
    // pixels.
    const int storedW = (width + shrink - 1) / shrink, storedH = (height + shrink - 1) / shrink;
    std::vector<GLubyte> out(static_cast<size_t>(storedW) * storedH, 0);
    for (int y = 0; y < storedH; ++y)
        for (int x = 0; x < storedW; ++x) {
            int sum = 0, count = 0;
            // Blocks at the right and bottom edges are cut off at the cell, so the sum is divided
            // by the pixels really read. In a 10 wide cell at shrink 4, the last block averages
            // two columns.
            for (int dy = 0; dy < shrink && y * shrink + dy < height; ++dy)
                for (int dx = 0; dx < shrink && x * shrink + dx < width; ++dx, ++count)
                    sum += alpha[static_cast<size_t>(y * shrink + dy) * width + x * shrink + dx];
            out[static_cast<size_t>(y) * storedW + x] = static_cast<GLubyte>(sum / std::max(count, 1));
        }
    return out;
}

// `screenForm` selects 1-bit grid-fitted rendering for screen text, the other form antialiasing
// for 3D text. The font must be valid, since the staging bitmap is used unchecked.
void CTextureFont::_rasterizeGlyph(int code, bool screenForm)
{
    GraphicsState state = 0;
    GdipSaveGraphics(m_graphics, &state);
    if (screenForm) {
        GdipSetTextRenderingHint(m_graphics, TextRenderingHintSingleBitPerPixelGridFit);
    } else {
        GdipSetTextRenderingHint(m_graphics, TextRenderingHintAntiAliasGridFit);
        GdipSetInterpolationMode(m_graphics, InterpolationModeHighQualityBicubic);
        GdipSetSmoothingMode(m_graphics, SmoothingModeAntiAlias);
    }
    // _storeCell reads the pen of the current page before it may add another, so there has to be
    // one.
    if (m_page == nullptr)
        _addPage();
    ++m_rasterized;
    auto* glyph = new Glyph;
    glyph->code = code;
    int cellW = 0, cellH = 0;
    bool rendered = _renderCell(code, cellW, cellH);
    // A cell larger than the staging bitmap was cut off there: it is not stored, and reading it
    // would go past the bitmap's edges.
    const bool fits = cellW >= 0 && cellH >= 0 && cellW <= m_stagingWidth && cellH <= m_stagingHeight;
    // -1 tells _storeCell to take the value from the cell as it finds it. A smooth font measures
    // the 1-bit rendering first and passes that value on, because the redraw overwrites the
    // bitmap.
    int rightmost = -1;
    if (rendered && fits && screenForm && m_smooth) {
        std::vector<GLubyte> mono;
        rightmost = _readCell(cellW, cellH, &mono).rightmost;
        rendered = _redrawSmooth(code);
    }
    if (!rendered || !fits) {
        KEL_LOG_NOID(kellog::kError, "ERROR: glyph %d of %d x %d pixels does not fit the staging bitmap\n", code,
                     cellW, cellH);
        // The glyph gets no page, so drawing only moves the pen by its advance. The ink width is
        // set to agree with that advance for MeasureGlyphs.
        glyph->advance = _advance(code, std::max(cellW, 1) - 1);
        glyph->inkRight = std::max(glyph->advance, 1) - 1;
    } else {
        _storeCell(glyph, cellW, cellH, rightmost);
    }
    // A failed glyph is entered as well; otherwise PrepareGlyphs would render it again, and log it
    // again, for each text that contains it.
    _insert(glyph);
    GdipRestoreGraphics(m_graphics, state);
}

// The staging bitmap's cell as coverage (rows top first), with the box of its covered pixels
// and the rightmost column followed by a covered one (0: none).
CTextureFont::CellInk CTextureFont::_readCell(int cellW, int cellH, std::vector<GLubyte>* alpha) const
{
    alpha->assign(static_cast<size_t>(cellW) * cellH, 0);
    // The box starts inside out, left beyond the last column and right at -1, so the first covered
    // pixel sets its four sides. A right of -1 afterwards means no ink.
    CellInk ink{cellW, -1, cellH, -1, 0};
    BitmapData data{};
    const GpRect cell{0, 0, cellW, cellH};
    if (cellW <= 0 || cellH <= 0 ||
        GdipBitmapLockBits(m_stagingBitmap, &cell, ImageLockModeRead, PixelFormat32bppARGB, &data) != Ok)
        return ink;
    for (int y = 0; y < cellH; ++y) {
        // Rows are found by the stride GDI+ reports, which need not equal the cell's width in
        // bytes.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(data.Scan0) +
                                                            static_cast<size_t>(y) * data.Stride);
        for (int x = 0; x < cellW; ++x) {
            const GLubyte a = static_cast<GLubyte>(row[x] >> 24);
            (*alpha)[static_cast<size_t>(y) * cellW + x] = a;
            if (a != 0) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
            // Looks one column ahead, so the result is one less than the last covered column: ink
            // in columns 2 to 6 gives 5. Ink confined to columns 0 and 1 leaves it at 0.
            if (x + 1 < cellW && (row[x + 1] >> 24) != 0 && x > ink.rightmost)
                ink.rightmost = x;
        }
    }
    GdipBitmapUnlockBits(m_stagingBitmap, &data);
    return ink;
}

// The rendered cell into the current page (a new one where it is full), with its boxes.
void CTextureFont::_storeCell(Glyph* glyph, int cellW, int cellH, int rightmost)
{
    // A cell larger than a page is stored at a fraction of its size and stretched back over its
    // cell when drawn, with linear filtering on its page.
    const int shrink = std::max(1, (std::max(cellW, cellH) + kPageSize - 1) / kPageSize);
    const int storedW = (cellW + shrink - 1) / shrink, storedH = (cellH + shrink - 1) / shrink;
    // Cells fill a page in rows from left to right. A row that is too full is closed at the height
    // of its tallest cell, and the next starts beneath it.
    if (m_page->penX + storedW > kPageSize) {
        m_page->penY += m_page->rowHeight;
        m_page->penX = 0;
        m_page->rowHeight = 0;
    }
    // Tested after the possible row change. The rest of a full page stays empty, as later glyphs
    // go to the new one.
    if (m_page->penX + storedW > kPageSize || m_page->penY + storedH > kPageSize)
        _addPage();

    std::vector<GLubyte> alpha;
    CellInk ink = _readCell(cellW, cellH, &alpha);
    if (rightmost >= 0)
        ink.rightmost = rightmost;
    glyph->inked = ink.right >= 0;
    // The exact covered box, kept unwidened for drawing covered pixels only. A shrunk glyph has no
    // texel for each pixel, so it gets no such box and RenderInto draws its whole cell.
    if (shrink == 1 && glyph->inked) {
        glyph->coverLeft = ink.left;
        glyph->coverTop = ink.top;
        glyph->coverRight = ink.right;
        glyph->coverBottom = ink.bottom;
    }
    _widenInk(&ink, cellW, cellH);
    if (shrink > 1)
        alpha = _shrink(alpha, cellW, cellH, shrink);
    else
        glyph->coverage = alpha;
    GlyphPage* page = m_page;
    if (cellW > 0 && cellH > 0) {
        kelgl::uploadCoverage(page->texture, page->penX, page->penY, storedW, storedH, alpha.data());
        if (shrink > 1) {
            // Filtering belongs to the page, so the other glyphs stored on it are filtered
            // linearly as well.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
    }
    const float scale = 1.0f / kPageSize;
    // Stored texels per cell pixel. A cell 101 wide at shrink 2 takes 51 texels, but its right
    // edge lies at 50.5, so that stretching it back gives the true width.
    const float stored = 1.0f / shrink;
    glyph->page = page;
    glyph->texLeft = page->penX * scale;
    glyph->texTop = page->penY * scale;
    glyph->texRight = (page->penX + cellW * stored) * scale;
    glyph->texBottom = (page->penY + cellH * stored) * scale;
    glyph->inkTexLeft = (page->penX + ink.left * stored) * scale;
    glyph->inkTexTop = (page->penY + ink.top * stored) * scale;
    glyph->inkTexRight = (page->penX + ink.right * stored) * scale;
    glyph->inkTexBottom = (page->penY + ink.bottom * stored) * scale;
    glyph->cellW = cellW;
    glyph->cellH = cellH;
    glyph->inkLeft = ink.left;
    glyph->inkRight = ink.right;
    glyph->inkTop = ink.top;
    glyph->inkBottom = ink.bottom;
    // Uses the value after _widenInk, so the blank-cell width and the extra columns of GDI
    // rendering count wherever _advance falls back on it.
    glyph->advance = _advance(glyph->code, ink.rightmost);
    page->penX += storedW;
    page->rowHeight = std::max(page->rowHeight, storedH);
}

// The ink box as 3D text draws it: a pixel wider on each side within the cell; a cell without
// a covered column after its first stands in with a box 16 pixels wide at its top.
void CTextureFont::_widenInk(CellInk* ink, int cellW, int cellH)
{
    // For a blank cell, the fallback advance becomes the cell's own width: 6 pixels give rightmost
    // 5 and an advance of 6, or 11 once GDI rendering has added its five.
    if (ink->rightmost == 0) {
        ink->rightmost = cellW - 1;
        ink->left = 0, ink->right = 15, ink->top = 0, ink->bottom = 0;
    }
    if (ink->left > 0)
        --ink->left;
    if (ink->top > 0)
        --ink->top;
    if (ink->right < cellW - 1)
        ++ink->right;
    if (ink->bottom < cellH - 1)
        ++ink->bottom;
    if (s_gdiGlyphRendering)
        ink->rightmost += 5;
}

// Known codes are skipped, so a glyph keeps the form it was first rasterized in, whatever
// `screenForm` says later. A null character ends the text even within `len`; line feeds have no
// glyph.
void CTextureFont::PrepareGlyphs(const WCHAR* s, int len, bool screenForm)
{
    if (!m_valid || s == nullptr)
        return;
    for (int i = 0; (len < 0 || i < len) && s[i] != 0; ++i)
        if (s[i] != 10 && _find(s[i]) == nullptr)
            _rasterizeGlyph(s[i], screenForm);
}

// The caller keeps pen and bound texture between calls, starting with -1 for no texture. This may
// bind a texture, so it must not be called between glBegin and glEnd.
void CTextureFont::RenderGlyph(int* penY, int* penX, WCHAR code, int* boundTexture, bool screenForm)
{
    if (code == 10) {
        *penX = 0;
        *penY -= m_height72;
        return;
    }
    const Glyph* glyph = _find(code);
    // An unprepared code draws nothing and does not move the pen.
    if (glyph == nullptr)
        return;
    if (glyph->page == nullptr) {
        *penX += glyph->advance;
        return;
    }
    const int texture = static_cast<int>(glyph->page->texture);
    if (*boundTexture == -1 || *boundTexture != texture) {
        glBindTexture(GL_TEXTURE_2D, glyph->page->texture);
        *boundTexture = texture;
    }
    if (screenForm) {
        // The whole cell, blank margins included, with its top row at penY. At shrink 1 the quad
        // is as many pixels wide as it has texels.
        glBegin(GL_QUADS);
        glTexCoord2f(glyph->texLeft, glyph->texTop);
        glVertex2i(*penX, *penY);
        glTexCoord2f(glyph->texRight, glyph->texTop);
        glVertex2i(*penX + glyph->cellW, *penY);
        glTexCoord2f(glyph->texRight, glyph->texBottom);
        glVertex2i(*penX + glyph->cellW, *penY + glyph->cellH);
        glTexCoord2f(glyph->texLeft, glyph->texBottom);
        glVertex2i(*penX, *penY + glyph->cellH);
        glEnd();
        *penX += glyph->advance;
        return;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // In 3D form the glyphs stand by their ink, not by their advance: ink from 2 to 8 makes a quad
    // 6 wide and moves the pen 7, the width MeasureGlyphs adds up. The pen's y plays no part in
    // these quads.
    const int inkWidth = glyph->inkRight - glyph->inkLeft;
    // A glyph without ink keeps its place but draws no quad: its ink box is a stand-in whose
    // texture rectangle would reach into the glyphs stored after it.
    // Space is y-up here while the pages hold their rows top first, so a glyph row r stands at
    // y = -r: the cell hangs from the pen line, its top row highest, the glyph upright.
    if (glyph->inked) {
        glBegin(GL_QUADS);
        glTexCoord2f(glyph->inkTexLeft, glyph->inkTexTop);
        glVertex2i(*penX, -glyph->inkTop);
        glTexCoord2f(glyph->inkTexRight, glyph->inkTexTop);
        glVertex2i(*penX + inkWidth, -glyph->inkTop);
        glTexCoord2f(glyph->inkTexRight, glyph->inkTexBottom);
        glVertex2i(*penX + inkWidth, -glyph->inkBottom);
        glTexCoord2f(glyph->inkTexLeft, glyph->inkTexBottom);
        glVertex2i(*penX, -glyph->inkBottom);
        glEnd();
    }
    *penX += inkWidth + 1;
}

template <typename Char>
void CTextureFont::_renderText(const Char* s, int len)
{
    if (!m_valid || s == nullptr)
        return;
    const int count = lengthOf(s, len);
    // A copy with a terminator of its own, so the loops below end even where the caller's
    // characters have none.
    std::vector<WCHAR> codes(s, s + count);
    codes.push_back(0);
    PrepareGlyphs(codes.data(), count, true);
    int penX = 0, penY = -m_height72, boundTexture = -1;
    for (int i = 0; i < count && codes[i] != 0; ++i)
        RenderGlyph(&penY, &penX, codes[i], &boundTexture, true);
}

// Tells whether PrepareGlyphs would have nothing to rasterize, by the same rules on line feeds and
// the terminator. Unlike there, `s` must not be null unless `len` is 0.
bool CTextureFont::HasGlyphs(const WCHAR* s, int len) const
{
    for (int i = 0; (len < 0 || i < len) && s[i] != 0; ++i)
        if (s[i] != 10 && _find(s[i]) == nullptr)
            return false;
    return true;
}

// Finds or builds the single picture of a whole label. Its glyphs must have been prepared, since
// missing ones are left out. On null, or on a label whose texture is 0, RenderInto draws glyph by
// glyph.
const KelLabel* CTextureFont::_label(KelTextBatch& batch, const WCHAR* s, int len)
{
    m_key.assign(s, static_cast<size_t>(lengthOf(s, len)));
    if (const KelLabel* known = m_labels.find(m_key, batch))
        return known;
    // Not remembered (the pages are full, or remember enough): composed for this drawing alone.
    const bool remembered = m_labels.admits(m_key);
    // The covered pixels of the glyphs' quads as RenderText lays them out.
    m_pieces.clear();
    int penX = 0, penY = -m_height72;
    for (const char16_t code : m_key) {
        if (code == 10) {
            penX = 0;
            penY -= m_height72;
            continue;
        }
        const Glyph* glyph = _find(code);
        if (glyph == nullptr)
            continue;
        if (glyph->page != nullptr && glyph->inked) {
            // A glyph with ink but no covered box or no kept coverage, as when it was stored
            // shrunk, cannot be copied pixel by pixel, so the whole label is given up.
            if (glyph->coverRight < glyph->coverLeft || glyph->coverage.empty())
                return remembered ? m_labels.refuse(m_key) : nullptr;
            const GLubyte* first =
                glyph->coverage.data() + static_cast<size_t>(glyph->coverTop) * glyph->cellW + glyph->coverLeft;
            // The piece points into the glyph's coverage, with the cell width as its row stride,
            // so the glyphs must stay in place until the label is built. Bounds are inclusive:
            // columns 2 to 8 make a piece 7 wide, at penX + 2.
            m_pieces.push_back(KelLabelPiece{first, glyph->cellW, penX + glyph->coverLeft, penY + glyph->coverTop,
                                             glyph->coverRight - glyph->coverLeft + 1,
                                             glyph->coverBottom - glyph->coverTop + 1});
        }
        penX += glyph->advance;
    }
    return remembered ? m_labels.compose(m_key, m_pieces, batch) : m_labels.stream(m_pieces, batch);
}

void CTextureFont::endFrame()
{
    m_labels.endFrame();
}

void CTextureFont::RenderInto(KelTextBatch& batch, int x, int y, const WCHAR* s, int len, bool sourceAlphaBlending,
                              bool labelPages)
{
    if (!m_valid || s == nullptr)
        return;
    PrepareGlyphs(s, len, true);
    // Where every pixel of coverage 0 leaves the picture as it was, the label's covered pixels
    // alone are the picture: one quad of them.
    const bool oneQuad = sourceAlphaBlending && labelPages;
    if (oneQuad)
        m_labels.makeStreamRoom(batch);
    const KelLabel* label = oneQuad ? _label(batch, s, len) : nullptr;
    if (label != nullptr && label->texture != 0) {
        batch.addQuad(label->texture, KelTextBatch::Blending::InForce, KelTextBatch::Space::Projected,
                      static_cast<float>(x), static_cast<float>(y), static_cast<float>(label->left),
                      static_cast<float>(label->top), static_cast<float>(label->left + label->width),
                      static_cast<float>(label->top + label->height), label->s0, label->t0, label->s1, label->t1);
        // The binding the glyphs' own drawing leaves: the last glyph's page.
        for (int i = lengthOf(s, len) - 1; i >= 0; --i) {
            // Blank glyphs count here as well, because they have a page and drawing them singly
            // would leave it bound.
            const Glyph* glyph = s[i] != 10 ? _find(s[i]) : nullptr;
            if (glyph != nullptr && glyph->page != nullptr) {
                batch.leaveBound(glyph->page->texture);
                break;
            }
        }
        return;
    }
    int penX = 0, penY = -m_height72;
    for (int i = 0; (len < 0 || i < len) && s[i] != 0; ++i) {
        if (s[i] == 10) {
            penX = 0;
            penY -= m_height72;
            continue;
        }
        const Glyph* glyph = _find(s[i]);
        if (glyph == nullptr)
            continue;
        if (glyph->page != nullptr) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            // Without source-alpha blending, pixels of coverage 0 change the picture too, so the
            // whole cell must be drawn. A shrunk glyph comes here as well, having no covered box.
            if (!sourceAlphaBlending || (glyph->inked && glyph->coverRight < glyph->coverLeft)) {
                batch.addQuad(glyph->page->texture, KelTextBatch::Blending::InForce, KelTextBatch::Space::Projected,
                              fx, fy, static_cast<float>(penX), static_cast<float>(penY),
                              static_cast<float>(penX + glyph->cellW), static_cast<float>(penY + glyph->cellH),
                              glyph->texLeft, glyph->texTop, glyph->texRight, glyph->texBottom);
            } else if (glyph->inked) {
                // The covered pixels alone, at their own texels (whole texels of the page).
                const float scale = 1.0f / kPageSize;
                const float u0 = glyph->texLeft + static_cast<float>(glyph->coverLeft) * scale;
                const float v0 = glyph->texTop + static_cast<float>(glyph->coverTop) * scale;
                // The covered bounds are inclusive while a quad's far edge is exclusive, hence the
                // + 1. Columns 2 to 8 become 7 pixels over 7 texels.
                const float u1 = glyph->texLeft + static_cast<float>(glyph->coverRight + 1) * scale;
                const float v1 = glyph->texTop + static_cast<float>(glyph->coverBottom + 1) * scale;
                batch.addQuad(glyph->page->texture, KelTextBatch::Blending::InForce, KelTextBatch::Space::Projected,
                              fx, fy, static_cast<float>(penX + glyph->coverLeft),
                              static_cast<float>(penY + glyph->coverTop), static_cast<float>(penX + glyph->coverRight + 1),
                              static_cast<float>(penY + glyph->coverBottom + 1), u0, v0, u1, v1);
            }
            // Recorded for blank glyphs too, although they add no quad, so the binding afterwards
            // is the same as with RenderGlyph.
            batch.leaveBound(glyph->page->texture);
        }
        penX += glyph->advance;
    }
}

void CTextureFont::RenderText(const char* s, int len)
{
    if (s == nullptr)
        return;
    const int count = lengthOf(s, len);
    std::vector<WCHAR> codes(count + 1, 0);
    // Going through unsigned char keeps bytes above 127 from being sign-extended: 0xE9 becomes 233
    // and not 0xFFE9.
    for (int i = 0; i < count; ++i)
        codes[i] = static_cast<unsigned char>(s[i]);
    _renderText(codes.data(), count);
}

void CTextureFont::RenderText(const WCHAR* s, int len)
{
    _renderText(s, len);
}

void CTextureFont::GetTextExtent(const char* s, int len, int* width, int* height)
{
    if (width != nullptr)
        *width = 0;
    if (height != nullptr)
        *height = 0;
    // -1 is the only negative length accepted; others leave the extent at 0 x 0.
    if (s == nullptr || len == 0 || len < -1)
        return;
    const int count = len == -1 ? static_cast<int>(std::strlen(s)) : len;
    std::vector<WCHAR> wide(static_cast<size_t>(count) + 1, 0);
    // Measures only text that converts to one character a byte. Where double-byte characters make
    // the result shorter, or the conversion fails, the extent stays 0 x 0.
    if (count > 0 && MultiByteToWideChar(CP_ACP, 0, s, count, wide.data(), count) != count)
        return;
    GetTextExtent(wide.data(), count, width, height);
}

void CTextureFont::GetTextExtent(const WCHAR* s, int len, int* width, int* height)
{
    // Both results are required here: with either one null, nothing is measured and the other is
    // left untouched.
    if (width == nullptr || height == nullptr)
        return;
    *width = 0;
    *height = 0;
    if (!m_valid || s == nullptr || s[0] == 0)
        return;
    if (len == -1)
        len = lengthOf(s, -1);
    if (len <= 0)
        return;
    // Each half of a surrogate pair is a glyph of its own, drawn as the replacement character:
    // measured as a pair, the string would be narrower than its glyphs.
    std::u16string halves;
    if (std::any_of(s, s + len, [](WCHAR c) { return c >= 0xD800 && c <= 0xDFFF; })) {
        halves.assign(s, s + len);
        std::replace_if(halves.begin(), halves.end(), [](char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }, u'\xFFFD');
        // `s` now points into `halves`, which is declared outside this block so that it lives
        // until the measuring is done.
        s = halves.c_str();
    }
    float boxWidth = 0, boxHeight = 0;
    if (s_gdiGlyphRendering) {
        HDC dc = nullptr;
        if (GdipGetDC(m_graphics, &dc) != Ok)
            return;
        // The 1-bit font is used for smooth fonts too, matching the font that their cells and ABC
        // advances are measured with.
        HGDIOBJ previous = SelectObject(dc, m_hFont);
        SIZE size{};
        GetTextExtentPoint32W(dc, s, len, &size);
        SelectObject(dc, previous);
        GdipReleaseDC(m_graphics, dc);
        boxWidth = static_cast<float>(size.cx);
        boxHeight = static_cast<float>(size.cy);
    } else {
        const GpRectF origin{0, 0, 0, 0};
        GpRectF box{};
        GdipMeasureString(m_graphics, s, len, m_gdipFont, &origin, nullptr, &box, nullptr, nullptr);
        boxWidth = box.Width;
        boxHeight = box.Height;
    }
    *width = static_cast<int>(boxWidth + 0.5f);
    *height = static_cast<int>(boxHeight + 0.5f);
}

// Measures text in its 3D form: widths as RenderGlyph steps its pen, and the greatest distance
// between top and bottom ink rows. `top` is left untouched if no glyph is found.
void CTextureFont::MeasureGlyphs(const WCHAR* s, int len, int* width, int* height, int* top)
{
    PrepareGlyphs(s, len, false);
    int sumWidth = 0, tallest = 0;
    if (s != nullptr) {
        for (int i = 0; (len < 0 || i < len) && s[i] != 0; ++i) {
            const Glyph* glyph = _find(s[i]);
            if (glyph == nullptr)
                continue;
            sumWidth += glyph->inkRight - glyph->inkLeft + 1;
            const int inkHeight = glyph->inkBottom - glyph->inkTop;
            // Among equally tall glyphs the last one sets `top`: heights 9, 12 and 12 take it from
            // the third. Starting from 0, even a glyph one row high qualifies.
            if (inkHeight >= tallest) {
                tallest = inkHeight;
                if (top != nullptr)
                    *top = glyph->inkTop;
            }
        }
    }
    if (width != nullptr)
        *width = sumWidth;
    if (height != nullptr)
        *height = tallest;
}

// Glyphs and pages hold cells of the previous renderer, so both are dropped and filled again on
// demand; this needs the context current. The shared switch changes even if this font is invalid,
// and a font whose new staging bitmap fails becomes invalid.
void CTextureFont::SetGdiRendering(bool gdi)
{
    s_gdiGlyphRendering = gdi;
    if (!m_valid)
        return;
    _freeStaging();
    m_valid = _makeStaging();
    _releaseTextures();
    _clearGlyphs();
}
