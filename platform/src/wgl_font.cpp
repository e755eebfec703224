// wglUseFontBitmapsA: each character's glyph, rasterised 1 bit per pixel by FreeType from the
// DC's font, compiled into a display list as a glBitmap whose origin is the pen on the baseline.
#include "text_internal.h"

#include "kelwin/kernel.h"
#include "kelwin/wgl.h"

#include <GL/gl.h>

#include <cstring>
#include <vector>

using namespace kelwin;

namespace {

// glBitmap takes rows bottom first, each padded to whole bytes, most significant bit first.
// Rows of `pitch` bytes, bottom first or top first.
std::vector<GLubyte> bitmapRows(const GlyphImage& image, size_t pitch, bool bottomFirst)
{
    // The buffer starts zeroed because the loop only ORs set bits in, so clear pixels and the
    // padding at the end of a row stay 0. An image with no rows gives an empty vector.
    std::vector<GLubyte> bits(pitch * static_cast<size_t>(image.rows), 0);
    for (int row = 0; row < image.rows; ++row) {
        // With 3 rows and bottomFirst, image row 0 lands at 2 * pitch and row 2 at 0. The coverage
        // itself is one byte per pixel, top row first, with no padding between rows.
        GLubyte* dest = bits.data() + static_cast<size_t>(bottomFirst ? image.rows - 1 - row : row) * pitch;
        const BYTE* coverage = image.coverage.data() + static_cast<size_t>(row) * image.width;
        for (int x = 0; x < image.width; ++x)
            if (coverage[x] >= 128)
                dest[x >> 3] |= static_cast<GLubyte>(0x80 >> (x & 7));
    }
    return bits;
}

// The glyph of an ANSI code in the font's 1-bit rendering, the one both the lists and
// GetGlyphOutlineA give.
void monoGlyph(Font* font, BYTE code, GlyphImage& image)
{
    font->face()->glyph(ansiToCodePoint(code), Raster::MonoHinted, image);
    // A blank glyph, such as a space, may have one side at zero; clearing both makes every size
    // worked out from them zero. The advance is left alone, so the pen still moves.
    if (image.width <= 0 || image.rows <= 0) {
        image.width = 0;
        image.rows = 0;
    }
}

// The same glyph anti-aliased, the pen moved as the lists move it.
void greyGlyph(Font* font, BYTE code, GlyphImage& image)
{
    const char32_t c = ansiToCodePoint(code);
    font->face()->glyph(c, Raster::GreyHinted, image);
    // The advance comes from the mono rendering, since hinting for grey could give a different one
    // and text laid out from these metrics would drift from the lists.
    image.advance = font->face()->advance(c, Raster::MonoHinted);
    if (image.width <= 0 || image.rows <= 0) {
        image.width = 0;
        image.rows = 0;
    }
}

// Coverage 0-255 as bytes of 0-64, rows of `pitch` bytes, top first.
std::vector<GLubyte> greyRows(const GlyphImage& image, size_t pitch)
{
    std::vector<GLubyte> bytes(pitch * static_cast<size_t>(image.rows), 0);
    for (int row = 0; row < image.rows; ++row) {
        GLubyte* dest = bytes.data() + static_cast<size_t>(row) * pitch;
        const BYTE* coverage = image.coverage.data() + static_cast<size_t>(row) * image.width;
        // Adding 127 rounds to nearest: 255 gives 16447 / 255 = 64, 128 gives 8319 / 255 = 32, and
        // 1 gives 191 / 255 = 0.
        for (int x = 0; x < image.width; ++x)
            dest[x] = static_cast<GLubyte>((coverage[x] * 64 + 127) / 255);
    }
    return bytes;
}

// Only an exact identity passes: each entry must have the expected whole part and a zero fraction.
// A null matrix is refused too.
bool isIdentity(const MAT2* m)
{
    const auto is = [](const FIXED& f, short value) { return f.value == value && f.fract == 0; };
    return m != nullptr && is(m->eM11, 1) && is(m->eM12, 0) && is(m->eM21, 0) && is(m->eM22, 1);
}

} // namespace

// Compiles list listBase + i for character first + i. The range test subtracts rather than adds,
// so a huge count cannot wrap: first 0xF0 allows a count of 16 but not 17, and first is known to
// be at most 0xFF by then.
BOOL wglUseFontBitmapsA(HDC handle, DWORD first, DWORD count, DWORD listBase)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    Font* font = dc != nullptr ? selectedFont(dc) : nullptr;
    // Character codes are bytes of the ANSI code page, and the lists must exist in a context.
    if (font == nullptr || count == 0 || first > 0xFF || count > 0x100 - first || listBase == 0 ||
        wglGetCurrentContext() == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // glBitmap unpacks its bits by the caller's pixel store state while the list is compiled, so
    // that state is saved here and put back after the loop.
    GLint alignment = 4, rowLength = 0, skipRows = 0, skipPixels = 0, lsbFirst = 0, swapBytes = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows);
    glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skipPixels);
    glGetIntegerv(GL_UNPACK_LSB_FIRST, &lsbFirst);
    glGetIntegerv(GL_UNPACK_SWAP_BYTES, &swapBytes);
    // Rows are packed to whole bytes: a glyph 10 pixels wide takes 2 bytes a row, where an
    // alignment of 4 would make GL step 4 and read past the buffer.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    for (DWORD i = 0; i < count; ++i) {
        GlyphImage image;
        monoGlyph(font, static_cast<BYTE>(first + i), image);
        const std::vector<GLubyte> bits = bitmapRows(image, static_cast<size_t>(image.width + 7) / 8, true);
        glNewList(listBase + i, GL_COMPILE);
        // The origin is measured from the bitmap's lower left corner: 10 rows with a top of 8 give
        // 2, so two rows hang below the baseline. A blank glyph still gets its list, whose 0 x 0
        // bitmap only moves the pen.
        glBitmap(image.width, image.rows, static_cast<GLfloat>(-image.left),
                 static_cast<GLfloat>(image.rows - image.top), static_cast<GLfloat>(image.advance), 0.0f,
                 bits.empty() ? nullptr : bits.data());
        glEndList();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels);
    glPixelStorei(GL_UNPACK_LSB_FIRST, lsbFirst);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, swapBytes);
    // One check covers the whole run; on FALSE the lists already compiled are not deleted.
    const bool ok = glGetError() == GL_NO_ERROR;
    if (!ok)
        SetLastError(ERROR_INVALID_PARAMETER);
    return ok ? TRUE : FALSE;
}

DWORD GetGlyphOutlineA(HDC handle, UINT code, UINT format, GLYPHMETRICS* metrics, DWORD size, void* buffer,
                       const MAT2* transform)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    Font* font = dc != nullptr ? selectedFont(dc) : nullptr;
    if (font == nullptr || metrics == nullptr || code > 0xFF || !isIdentity(transform) ||
        (format != GGO_METRICS && format != GGO_BITMAP && format != GGO_GRAY8_BITMAP))
        return GDI_ERROR;
    const bool grey = format == GGO_GRAY8_BITMAP;
    GlyphImage image;
    if (grey)
        greyGlyph(font, static_cast<BYTE>(code), image);
    else
        monoGlyph(font, static_cast<BYTE>(code), image);
    // The metrics are filled before any buffer check, so a size query or a buffer that is too
    // small still gets them.
    metrics->gmBlackBoxX = static_cast<UINT>(image.width);
    metrics->gmBlackBoxY = static_cast<UINT>(image.rows);
    metrics->gmptGlyphOrigin = POINT{image.left, image.top};
    metrics->gmCellIncX = static_cast<short>(image.advance);
    metrics->gmCellIncY = 0;
    if (format == GGO_METRICS)
        return 0;
    // Rows are padded to 4 bytes, unlike the lists' rows: a width of 10 takes 12 bytes in grey and
    // 4 in mono.
    const size_t pitch = grey ? static_cast<size_t>((image.width + 3) / 4) * 4
                              : static_cast<size_t>((image.width + 31) / 32) * 4;
    const DWORD needed = static_cast<DWORD>(pitch * static_cast<size_t>(image.rows));
    if (buffer == nullptr || size == 0)
        return needed;
    if (size < needed)
        return GDI_ERROR;
    const std::vector<GLubyte> bits = grey ? greyRows(image, pitch) : bitmapRows(image, pitch, false);
    // A blank glyph needs 0 bytes and its vector is empty, so data() may be null, which memcpy
    // must not be given even for a zero length.
    if (needed > 0)
        memcpy(buffer, bits.data(), needed);
    return needed;
}
