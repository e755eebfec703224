// Narrow strings as UTF-8: any bytes through MultiByteToWideChar(CP_UTF8), the way the layer and
// the module read a host's narrow text once it has made UTF-8 the code page. The count asked for
// is the count written, the units are well-formed UTF-16, and what decoding gives decodes again
// to itself; bytes that decode without a replacement character come back byte for byte.
#include "kelwin/kelwin.h"

#include <cstdlib>
#include <string>

namespace {

std::string utf8Of(const std::u16string& units)
{
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c < 0xDC00) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string decoded(const std::string& bytes)
{
    const int length = int(bytes.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, nullptr, 0);
    if (units < 0 || (units == 0 && length > 0))
        abort();
    std::u16string out(size_t(units), u'\0');
    if (units > 0 && MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, out.data(), units) != units)
        abort();
    for (size_t i = 0; i < out.size(); ++i) {
        const char16_t u = out[i];
        if (u >= 0xDC00 && u < 0xE000)
            abort(); // a low surrogate without its high one
        if (u >= 0xD800 && u < 0xDC00 && (++i >= out.size() || out[i] < 0xDC00 || out[i] >= 0xE000))
            abort();
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string once = decoded(bytes);
    const std::string again = utf8Of(once);
    if (decoded(again) != once)
        abort();
    if (once.find(u'\uFFFD') == std::u16string::npos && again != bytes)
        abort();
    return 0;
}
