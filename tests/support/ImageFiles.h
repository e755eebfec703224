// Image files written for tests and benchmarks with the formats' own libraries (BMP byte by
// byte), from one picture: straight-alpha RGBA pixels, top row first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PicturePixel {
    uint8_t r, g, b, a;
    bool operator==(const PicturePixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct Picture {
    int width = 0, height = 0;
    std::vector<PicturePixel> pixels; // top row first
    const PicturePixel& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    PicturePixel& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    // B, G, R, A bytes, top row first.
    std::vector<uint8_t> bgra() const;
};

enum class PngKind { Rgba8, Rgba16, Palette, Grey };
enum class JpegKind { Rgb, Grey, Cmyk };
enum class BmpKind { Palette1, Palette8, Rgb16, Rgb24, Rgb24TopDown, Argb32Fields, Rle8, Rle4 };

bool writePng(const std::string& path, const Picture& picture, PngKind kind = PngKind::Rgba8);
bool writeJpeg(const std::string& path, const Picture& picture, JpegKind kind = JpegKind::Rgb, int quality = 95);
// `second` (when not empty) becomes a second frame: the file is an animation.
bool writeGif(const std::string& path, const Picture& picture, bool interlaced = false, const Picture& second = {});
bool writeTiff(const std::string& path, const Picture& picture, bool alpha);
bool writeWebp(const std::string& path, const Picture& picture, const Picture& second = {});
bool writeBmp(const std::string& path, const Picture& picture, BmpKind kind);
// A run-length BMP file (`bits` 8 or 4) of the given palette and run data, as it stands after
// the colour table.
std::vector<uint8_t> bmpRunLength(int width, int height, int bits, const std::vector<PicturePixel>& palette,
                                  const std::vector<uint8_t>& runs);
// The bytes of a BMP file that claims `width` x `height` 24-bit pixels and holds none.
std::vector<uint8_t> bmpHeaderOnly(int32_t width, int32_t height);

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readBytes(const std::string& path);
