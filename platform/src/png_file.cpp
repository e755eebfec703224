// Pictures out as PNG files, for hosts that save what a window or a DC shows. The file appears
// whole or not at all: the rows go to a temporary file beside it that is renamed at the end.
#include "kelwin/diag.h"

#include <png.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace {

bool writeRows(FILE* file, int width, int height, const unsigned char* bgra, int stride)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // Rows are assembled before setjmp, so that nothing that longjmp skips needs destroying.
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const unsigned char* from = bgra + static_cast<size_t>(y) * static_cast<size_t>(stride);
        for (int x = 0; x < width; ++x) {
            row[static_cast<size_t>(x) * 3 + 0] = from[x * 4 + 2];
            row[static_cast<size_t>(x) * 3 + 1] = from[x * 4 + 1];
            row[static_cast<size_t>(x) * 3 + 2] = from[x * 4 + 0];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

BOOL KelWritePng(const CHAR* path, int width, int height, const void* bgra, int stride)
{
    if (path == nullptr || *path == '\0' || bgra == nullptr || width < 1 || height < 1 || stride < width * 4) {
        errno = EINVAL;
        return FALSE;
    }
    std::string temporary = std::string(path) + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return FALSE;
    // A picture file is for everyone to read, as the umask allows, like any file fopen makes.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        close(fd);
        unlink(temporary.c_str());
        errno = error;
        return FALSE;
    }
    errno = 0;
    const bool written = writeRows(file, width, height, static_cast<const unsigned char*>(bgra), stride);
    const int writeError = errno;
    const bool closed = fclose(file) == 0;
    if (!written || !closed || rename(temporary.c_str(), path) != 0) {
        const int error = !written && writeError != 0 ? writeError : errno != 0 ? errno : EIO;
        unlink(temporary.c_str());
        errno = error;
        return FALSE;
    }
    return TRUE;
}
