// GDI fonts behind HFONT handles, and the coverage blending that GDI and GDI+ text share.
#pragma once

#include "font_face.h"
#include "objects.h"

namespace kelwin {

// A GDI font: its description and, once opened, its sized face with GDI's cell metrics.
struct Font : GdiObject {
    Font(const LOGFONTA& desc, bool stock);
    ~Font() override;

    // Opens the face on first use; null when no face can be opened for the description.
    SizedFace* face();
    Raster raster() const;

    LOGFONTA desc;
    int ascent = 0;
    int descent = 0;

private:
    std::unique_ptr<SizedFace> m_face;
    bool m_tried = false;
};

// The font selected into a DC, opened; null when it has none that opens.
Font* selectedFont(DeviceContext* dc);

// The em sizes and GDI cell of a description on a face's design: a positive lfHeight is the
// cell height, a negative one the em, 0 a cell of 16 pixels; a positive lfWidth the average
// character width. Sizes out of range fall back as GDI's do (a 1-pixel em, the face's own
// width); false only for a design without an em or a cell.
bool gdiSizes(const LOGFONTA& desc, const DesignMetrics& design, double& emX, double& emY, int& ascent,
              int& descent);

// Lays a colour (0xAARRGGBB) over 32-bit BGRA pixels with each covered pixel's coverage
// scaling its alpha, clipped to the view; (x, y) is where the image's top-left pixel goes.
void layCoverage(const PixelView& view, long long x, long long y, const GlyphImage& image, uint32_t argb);

} // namespace kelwin
