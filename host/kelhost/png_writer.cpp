/*
 * Converts BGRA pixels to RGB and streams them through libpng one row at a time, so only a single
 * converted row is held besides the source picture. The KelDcPixels overload checks validity and
 * then hands its buffer and stride to the raw-pointer one.
 */
#include "png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

bool writePng(const char* path, int width, int height, const uint8_t* bgra, int stride)
{
    FILE* file = fopen(path, "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back here, so this branch cleans up after both failed
    // set-up and any later write error.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = bgra + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            // Swaps blue and red and drops alpha: pixel x = 2 reads bytes 8 to 10 and fills 6 to
            // 8.
            row[static_cast<size_t>(x) * 3 + 0] = from[x * 4 + 2];
            row[static_cast<size_t>(x) * 3 + 1] = from[x * 4 + 1];
            row[static_cast<size_t>(x) * 3 + 2] = from[x * 4 + 0];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered data, so a full disk may show up only here.
    return fclose(file) == 0;
}

bool writePng(const char* path, const KelDcPixels& pixels)
{
    return pixels.valid() && writePng(path, pixels.width(), pixels.height(), pixels.bgra(), pixels.stride());
}
