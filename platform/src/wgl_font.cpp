// wglUseFontBitmapsA: each character's glyph, rasterised 1 bit per pixel by FreeType from the
// DC's font, compiled into a display list as a glBitmap whose origin is the pen on the baseline.
#include "text_internal.h"

#include "kelwin/kernel.h"
#include "kelwin/wgl.h"

#include <GL/gl.h>

#include <vector>

using namespace kelwin;

namespace {

// glBitmap takes rows bottom first, each padded to whole bytes, most significant bit first.
std::vector<GLubyte> bitmapRows(const GlyphImage& image)
{
    const int pitch = (image.width + 7) / 8;
    std::vector<GLubyte> bits(static_cast<size_t>(pitch) * image.rows, 0);
    for (int row = 0; row < image.rows; ++row) {
        GLubyte* dest = bits.data() + static_cast<size_t>(image.rows - 1 - row) * pitch;
        const BYTE* coverage = image.coverage.data() + static_cast<size_t>(row) * image.width;
        for (int x = 0; x < image.width; ++x)
            if (coverage[x] >= 128)
                dest[x >> 3] |= static_cast<GLubyte>(0x80 >> (x & 7));
    }
    return bits;
}

} // namespace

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
    GLint alignment = 4, rowLength = 0, skipRows = 0, skipPixels = 0, lsbFirst = 0, swapBytes = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows);
    glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skipPixels);
    glGetIntegerv(GL_UNPACK_LSB_FIRST, &lsbFirst);
    glGetIntegerv(GL_UNPACK_SWAP_BYTES, &swapBytes);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    SizedFace* face = font->face();
    for (DWORD i = 0; i < count; ++i) {
        GlyphImage image;
        face->glyph(ansiToCodePoint(static_cast<BYTE>(first + i)), Raster::MonoHinted, image);
        const std::vector<GLubyte> bits = bitmapRows(image);
        glNewList(listBase + i, GL_COMPILE);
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
    const bool ok = glGetError() == GL_NO_ERROR;
    if (!ok)
        SetLastError(ERROR_INVALID_PARAMETER);
    return ok ? TRUE : FALSE;
}
