// Faces for the layer's GDI and GDI+ text: fontconfig finds the files, FreeType sizes and
// rasterises them. Every size and every glyph box is bounded before anything is allocated, so
// that a huge request or a damaged file is refused instead of followed.
#pragma once

#include "kelwin/types.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelwin {

// Where a face's bytes come from: an installed file (by path) or a private file read into memory.
struct FaceSource {
    std::string path;
    std::shared_ptr<const std::vector<BYTE>> bytes;
    int index = 0;
};

// A face's design metrics in font units.
struct DesignMetrics {
    int unitsPerEm = 0;
    int cellAscent = 0; // OS/2 Windows ascent, else the face's ascender
    int cellDescent = 0; // positive below the baseline
    int lineSpacing = 0; // the larger of the cell and the horizontal header's line
    int averageWidth = 0;
    int maxAdvance = 0;
    int weight = 400;
    bool italic = false;
    bool bold = false;
    std::string family;
    std::string style;
};

// The largest em FreeType sizes a face to; a GDI+ font may be this large, a GDI font at most
// KEL_MAX_FONT_PIXELS. Glyphs too large to rasterise within their own bound still advance.
constexpr double kMaxEmPixels = 65535;

enum class Raster { MonoHinted, MonoUnhinted, GreyHinted, GreyUnhinted };

// A glyph's coverage (0-255 per pixel, rows top first) placed relative to the pen on the
// baseline: its top-left pixel is at (pen + left, baseline - top).
struct GlyphImage {
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    int advance = 0;
    std::vector<BYTE> coverage;
};

class SizedFace {
public:
    // Null when the source is not a font FreeType can open or the sizes are out of range.
    static std::unique_ptr<SizedFace> open(const FaceSource& source, double emPixelsX, double emPixelsY);
    ~SizedFace();
    SizedFace(const SizedFace&) = delete;
    SizedFace& operator=(const SizedFace&) = delete;

    const DesignMetrics& design() const { return m_design; }
    double emPixels() const { return m_emY; }
    double emPixelsX() const { return m_emX; }
    // Rasterises a character; one the face lacks gives its missing glyph. False when FreeType
    // cannot load or render it (the image is then empty with advance 0).
    bool glyph(char32_t code, Raster raster, GlyphImage& out);
    // The pen advance in whole pixels, remembered per character and raster.
    int advance(char32_t code, Raster raster);

private:
    SizedFace() = default;
    bool load(char32_t code, Raster raster);

    struct FaceRecord;
    std::unique_ptr<FaceRecord> m_face;
    DesignMetrics m_design;
    double m_emX = 0;
    double m_emY = 0;
    std::unordered_map<uint64_t, int> m_advances;
};

// The design metrics of a source's face, without sizing it; false when it is not a font.
bool readDesignMetrics(const FaceSource& source, DesignMetrics& out);
// Whether every glyph of a source's face loads: a damaged or cut file fails.
bool glyphsLoad(const FaceSource& source);
// The number of faces in a source, 0 when it is not a font.
int faceCount(const FaceSource& source);

// fontconfig: the best installed face for a family (or for the face a Windows UI name such as
// "MS Shell Dlg" stands for), weight (100-900), italic and GDI
// character set. A family that fontconfig can only replace by its generic default matches
// nothing when exact is set; otherwise the default is taken, as GDI takes a font for any name.
bool matchInstalledFace(const std::string& family, int weight, bool italic, int charSet, bool exact,
                        FaceSource& out, std::string* matchedFamily = nullptr);

// UTF-16 to code points; lone surrogates become U+FFFD. Reads exactly length units.
std::u32string decodeUtf16(const WCHAR* text, size_t length);
// Windows-1252, the ANSI code page here.
char32_t ansiToCodePoint(BYTE byte);
// The face name of a LOGFONTA, read only within its 32 bytes.
std::string faceNameOf(const LOGFONTA& desc);
std::string utf16ToUtf8(const std::u16string& text);

} // namespace kelwin
