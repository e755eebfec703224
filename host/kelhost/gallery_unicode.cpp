// The gallery's page of narrow UTF-8 strings: what a Linux host holds, drawn in every font kind
// once the host has made UTF-8 the narrow code page. The display-list kind has a list for each
// of the first 256 code points only, so its row keeps to those.
#include "gallery.h"

#include "kelwin/text.h"

#include <cstring>

namespace {

void drawUnicode(const GalleryCanvas& c)
{
    IRenderer3* r = c.renderer;
    const UINT before = GetACP();
    KelSetAnsiCodePage(CP_UTF8);
    const struct {
        FontHint kind;
        const char* face;
        const char* name;
        const char* text;
        BYTE red, green, blue;
    } rows[] = {
        {FONT_HINT_FTGL_TEXTURE, "Arial", "texture", "25 °C ±3 µs · Δt ≤ 5 ms", 46, 112, 204},
        {FONT_HINT_FTGL_RASTER, "Arial", "raster", "Ø 12 mm · 3,50 € · Ωmega", 52, 160, 110},
        {FONT_HINT_DISPLAY_LIST, "KELGR57", "display list", "25 °C ±3 µs · Ø 12 mm", 128, 90, 190},
        {FONT_HINT_GLYPH_TEXTURE, "Arial", "glyph texture", "Ångström · naïve · €5", 232, 126, 40},
    };
    for (int i = 0; i < 4; ++i) {
        LOGFONTA desc = {};
        desc.lfHeight = 15;
        desc.lfWeight = 400;
        strncpy(desc.lfFaceName, rows[i].face, sizeof(desc.lfFaceName) - 1);
        const int id = 20 + i;
        if (r->cacheFont(id, &desc) != KEL_OK || r->activateFont(id, rows[i].kind) != KEL_OK)
            continue;
        const float y = 34.0f + i * 48;
        r->setTextColor(40, 44, 52, 255);
        r->text(16, y, rows[i].name, -1, true, KEL_ALIGN_LEFT | KEL_ALIGN_BASELINE);
        r->setTextColor(rows[i].red, rows[i].green, rows[i].blue, 255);
        r->text(16, y + 20, rows[i].text, -1, true, KEL_ALIGN_LEFT | KEL_ALIGN_BASELINE);
    }
    KelSetAnsiCodePage(before);
}

} // namespace

KELHOST_GALLERY_PAGE(unicode, 65, drawUnicode);
