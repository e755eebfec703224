// Any bytes as a private font file: loaded into a collection, its family measured and drawn in
// both rendering hints and at two sizes. Loading may refuse the file; nothing may crash, hang
// or touch memory outside the bitmap.
#include "kelwin/gdiplus_text.h"
#include "kelwin/kernel.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Writes each input to one temporary file named after the process id and loads it into a private
// collection. If it loads, up to four of its families are asked for name and metrics, and each is
// made into a font at two sizes, which measureAndDraw lays out and paints on a small bitmap. Fonts
// are deleted before the collection their families came from, and the collection is deleted
// whether or not the file was accepted.
std::u16string fontPath()
{
    char folder[MAX_PATH];
    const DWORD length = GetTempPathA(sizeof(folder), folder);
    const std::string path = std::string(folder, length) + "kel-fuzz-font-" + std::to_string(getpid()) + ".ttf";
    return std::u16string(path.begin(), path.end());
}

void measureAndDraw(GpFont* font)
{
    GpBitmap* bitmap = nullptr;
    GpGraphics* graphics = nullptr;
    GpSolidFill* brush = nullptr;
    GdipCreateBitmapFromScan0(48, 32, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    GdipGetImageGraphicsContext(bitmap, &graphics);
    GdipCreateSolidFill(0xFFFFFFFF, &brush);
    // The string mixes Latin, Cyrillic and a symbol with a noncharacter, a lone high surrogate and
    // a line break, so glyph lookup also meets malformed text.
    const char16_t text[] = u"Ag \u0416\u2605\uFFFF\xD800x\nW";
    // The second origin lies 20 pixels left of the bitmap and 7 rows above its bottom edge, so
    // drawing has to clip.
    const GpRectF origins[] = {{0, 0, 0, 0}, {-20, 25, 0, 0}};
    for (TextRenderingHint hint : {TextRenderingHintSingleBitPerPixelGridFit, TextRenderingHintAntiAliasGridFit}) {
        GdipSetTextRenderingHint(graphics, hint);
        for (const GpRectF& origin : origins) {
            GpRectF box{};
            GdipMeasureString(graphics, reinterpret_cast<const WCHAR*>(text), -1, font, &origin, nullptr, &box, nullptr,
                              nullptr);
            GdipDrawString(graphics, reinterpret_cast<const WCHAR*>(text), -1, font, &origin, nullptr, brush);
        }
    }
    REAL height = 0;
    GdipGetFontHeightGivenDPI(font, 72, &height);
    GdipDeleteBrush(brush);
    GdipDeleteGraphics(graphics);
    GdipDisposeImage(bitmap);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::u16string path = fontPath();
    FILE* file = fopen(std::string(path.begin(), path.end()).c_str(), "wb");
    if (file == nullptr)
        return 0;
    fwrite(data, 1, size, file);
    // Closing flushes the buffered bytes; the loader could otherwise read a short or empty file.
    fclose(file);

    GpFontCollection* collection = nullptr;
    GdipNewPrivateFontCollection(&collection);
    if (GdipPrivateAddFontFile(collection, reinterpret_cast<const WCHAR*>(path.c_str())) == Ok) {
        INT count = 0;
        GdipGetFontCollectionFamilyCount(collection, &count);
        GpFontFamily* families[4] = {};
        INT found = 0;
        // The list has four slots, so a file with nine families asks for 4; only the entries
        // counted in found are then read.
        GdipGetFontCollectionFamilyList(collection, count < 4 ? count : 4, families, &found);
        for (INT i = 0; i < found; ++i) {
            WCHAR name[LF_FACESIZE];
            WORD value = 0;
            GdipGetFamilyName(families[i], name, LANG_ENGLISH);
            GdipGetLineSpacing(families[i], FontStyleRegular, &value);
            GdipGetCellDescent(families[i], FontStyleBold, &value);
            for (REAL size : {11.0f, 37.0f}) {
                GpFont* font = nullptr;
                if (GdipCreateFont(families[i], size, FontStyleRegular, UnitPixel, &font) == Ok) {
                    measureAndDraw(font);
                    GdipDeleteFont(font);
                }
            }
        }
    }
    GdipDeletePrivateFontCollection(&collection);
    return 0;
}
