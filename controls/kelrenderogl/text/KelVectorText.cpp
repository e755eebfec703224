// Text and pictures handed to the platform's vector export.
#include "KelVectorText.h"

#include "KelRasterPosition.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// Hands labels, pictures and textures to a running vector export. Each function returns false at
// once while no export runs, which tells the caller to draw by itself; true means there is nothing
// left to draw. Otherwise the data is brought into the form the export takes, the raster position
// is set, and only then is the export called. A texture is read back from OpenGL and resampled
// first, so the context that owns it must be current.
bool kelVectorText(const LOGFONTA& font, float x, float y, const std::string& utf8, int escapement,
                   const float colour[4])
{
    if (!KelVectorExportActive())
        return false;
    char family[sizeof font.lfFaceName + 1] = {};
    std::memcpy(family, font.lfFaceName, sizeof font.lfFaceName);
    // The fonts take their height as points at the device's resolution and draw a point a pixel.
    const int dpi = GetDeviceCaps(wglGetCurrentDC(), LOGPIXELSY);
    // The sign of the height is dropped: -16 and 16 pixels at 96 dots per inch both give 12
    // points. A resolution of 0 counts as 96.
    const float size = static_cast<float>(std::labs(static_cast<long>(font.lfHeight))) * 72.0f /
                       static_cast<float>(dpi > 0 ? dpi : 96);
    kelRasterPosition(x, y);
    KelVectorExportText(utf8.c_str(), family, font.lfWeight >= 600, font.lfItalic != 0, size,
                        static_cast<float>(escapement) / 10.0f, colour);
    return true;
}

bool kelVectorImage(float x, float y, int width, int height, const BYTE* bgra, bool premultiplied)
{
    if (!KelVectorExportActive())
        return false;
    kelRasterPosition(x, y);
    KelVectorExportImage(width, height, bgra, premultiplied ? TRUE : FALSE);
    return true;
}

bool kelVectorTexture(unsigned int texture, int texelsWide, int texelsHigh, double left, double lower, double width,
                      double height)
{
    if (!KelVectorExportActive())
        return false;
    const int wide = static_cast<int>(width + 0.5), high = static_cast<int>(height + 0.5);
    // An empty texture or rectangle still counts as taken, so the caller draws nothing for it
    // either.
    if (texelsWide < 1 || texelsHigh < 1 || wide < 1 || high < 1)
        return true;
    std::vector<BYTE> texels(static_cast<size_t>(texelsWide) * texelsHigh * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // This writes the whole of level 0, so texelsWide and texelsHigh must be the texture's real
    // size or the buffer does not fit. The texture stays bound afterwards.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, texels.data());
    glPopClientAttrib();
    // An image has no scale of its own in the file: texels are picked for each pixel.
    std::vector<BYTE> picture(static_cast<size_t>(wide) * high * 4);
    for (int y = 0; y < high; ++y) {
        // Sampling at pixel centres: 4 texel rows on 2 pixel rows pick rows 1 and 3. The minimum
        // keeps rounding from reaching past the last row.
        const int ty = std::min(texelsHigh - 1, static_cast<int>((y + 0.5) * texelsHigh / high));
        for (int x = 0; x < wide; ++x) {
            const int tx = std::min(texelsWide - 1, static_cast<int>((x + 0.5) * texelsWide / wide));
            std::memcpy(&picture[(static_cast<size_t>(y) * wide + x) * 4],
                        &texels[(static_cast<size_t>(ty) * texelsWide + tx) * 4], 4);
        }
    }
    kelRasterPosition(static_cast<float>(left), static_cast<float>(lower));
    KelVectorExportImage(wide, high, picture.data(), TRUE);
    return true;
}
