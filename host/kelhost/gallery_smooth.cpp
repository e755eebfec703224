// The gallery's page of smooth text: the same labels in every font kind, drawn as the design
// draws them (left) and with the smooth-text switch on (right), which fonts made after it take.
#include "gallery.h"

#include "kelwin/text.h"

#include <cstring>

namespace {

// Draws the same grid of labels twice, with the smooth-text feature off on the left and on at the
// right, one row per font kind in two heights. The feature interface is asked for first, and
// without it the page stays blank. The switch is set before each side's fonts are cached, because
// it acts on fonts made afterwards.
void drawSmoothText(const GalleryCanvas& c)
{
    IRenderer3* r = c.renderer;
    IRenderFeatures* features = nullptr;
    if (r->QueryInterface(IID_IRenderFeatures, reinterpret_cast<void**>(&features)) != S_OK || features == nullptr)
        return;
    const struct {
        FontHint kind;
        const char* name;
        BYTE red, green, blue;
    } rows[] = {
        {FONT_HINT_FTGL_TEXTURE, "texture 13, 18 px", 46, 112, 204},
        {FONT_HINT_FTGL_RASTER, "raster 13, 18 px", 52, 140, 96},
        {FONT_HINT_DISPLAY_LIST, "display list 13, 18 px", 128, 90, 190},
        {FONT_HINT_GLYPH_TEXTURE, "glyph texture 13, 18 px", 200, 100, 30},
    };
    const LONG heights[2] = {13, 18};
    r->setColor(190, 194, 200, 255);
    r->moveTo(160.0f, 8.0f, RAL_LINES);
    r->lineTo(160.0f, 212.0f, true);
    for (int side = 0; side < 2; ++side) {
        features->setFeatureEnabled(KEL_FEATURE_SMOOTH_TEXT, side);
        const float left = 12.0f + side * 160.0f;
        for (int i = 0; i < 4; ++i) {
            for (int k = 0; k < 2; ++k) {
                LOGFONTA desc = {};
                desc.lfHeight = heights[k];
                desc.lfWeight = 400;
                strncpy(desc.lfFaceName, "Arial", sizeof(desc.lfFaceName) - 1);
                // Every side, kind and height has its own id, 40 to 47 on the left and 50 to 57 on
                // the right, so the right side never reuses a font made with the switch off.
                const int id = 40 + side * 10 + i * 2 + k;
                // A font that cannot be made or activated leaves its place empty and the other
                // labels go on.
                if (r->cacheFont(id, &desc) != KEL_OK || r->activateFont(id, rows[i].kind) != KEL_OK)
                    continue;
                const float y = 24.0f + i * 52 + k * 22;
                if (k == 0)
                    r->setTextColor(40, 44, 52, 255);
                else
                    r->setTextColor(rows[i].red, rows[i].green, rows[i].blue, 255);
                r->text(left, y, k == 0 ? rows[i].name : "Wavy legs AV", -1, true,
                        KEL_ALIGN_LEFT | KEL_ALIGN_BASELINE);
            }
        }
    }
    // Switches the feature off again before giving back the reference that QueryInterface handed
    // out.
    features->setFeatureEnabled(KEL_FEATURE_SMOOTH_TEXT, 0);
    features->Release();
}

} // namespace

KELHOST_GALLERY_PAGE(smooth_text, 66, drawSmoothText);
