// GdipCreateBitmapFromFile: the file read whole into memory and decoded there.
//
// The file is opened without blocking and checked to be a regular file before anything is read
// from it: a FIFO or a device would otherwise block the caller or feed it without end.
#include "kelwin/gdiplus_image.h"

#include "gdiplus_internal.h"
#include "image_decode.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <string>

namespace {

// A whole image of the largest allowed size, stored without compression, with room for headers.
constexpr off_t kMaxFileSize = static_cast<off_t>(KEL_IMAGE_MAX_PIXELS) * 4 + (64 << 20);

bool toUtf8(const WCHAR* wide, std::string& out)
{
    size_t units = 0;
    while (wide[units] != 0)
        ++units;
    // WCHAR units lie in memory in the machine's byte order, little-endian on the targets here.
    iconv_t converter = iconv_open("UTF-8", "UTF-16LE");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return false;
    out.assign(units * 3, '\0');
    char* in = const_cast<char*>(reinterpret_cast<const char*>(wide));
    size_t inLeft = units * sizeof(WCHAR);
    char* to = out.data();
    size_t outLeft = out.size();
    const bool converted = iconv(converter, &in, &inLeft, &to, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    iconv_close(converter);
    out.resize(out.size() - outLeft);
    return converted && out.find('\0') == std::string::npos;
}

struct FileCloser {
    int fd;
    ~FileCloser() { close(fd); }
};

GpStatus readRegularFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOMEM ? OutOfMemory : FileNotFound;
    FileCloser closer{fd};
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return InvalidParameter;
    if (info.st_size > kMaxFileSize)
        return ValueOverflow;
    try {
        bytes.resize(static_cast<size_t>(info.st_size));
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
    size_t have = 0;
    while (have < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return GenericError;
        if (n == 0)
            break;
        have += static_cast<size_t>(n);
    }
    bytes.resize(have);
    return Ok;
}

} // namespace

GpStatus GdipCreateBitmapFromFile(const WCHAR* filename, GpBitmap** bitmap)
{
    // Without a name the caller's variable is left as it was.
    if (bitmap == nullptr || filename == nullptr)
        return InvalidParameter;
    *bitmap = nullptr;
    std::string path;
    if (!toUtf8(filename, path))
        return InvalidParameter;
    std::vector<uint8_t> bytes;
    const GpStatus read = readRegularFile(path, bytes);
    if (read != Ok)
        return read;
    kelwin::image::Image image;
    switch (kelwin::image::decode(bytes.data(), bytes.size(), kelwin::image::Limits{}, image)) {
    case kelwin::image::Result::Decoded:
        break;
    case kelwin::image::Result::Unknown:
        return UnknownImageFormat;
    case kelwin::image::Result::TooLarge:
        return ValueOverflow;
    case kelwin::image::Result::NoMemory:
        return OutOfMemory;
    case kelwin::image::Result::Damaged:
        return GenericError;
    }
    try {
        auto* made = new kelwin::BitmapImpl(static_cast<int>(image.width), static_cast<int>(image.height));
        std::memcpy(made->pixels->storage.get(), image.bgra.data(), image.bgra.size());
        *bitmap = made;
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
    return Ok;
}
