// The host's strings as the renderer reads them: any bytes as a wide (UTF-16) and a narrow
// string, with any length. Reading stops at the length or the terminator and never past the
// buffer; the code points are valid scalar values (no surrogates), at most one per unit, and
// their UTF-8 form decodes back to them.
#include "KelTextCodes.h"
#include "fuzz_input.h"

#include <cstdlib>
#include <vector>

namespace {

std::wstring decodeUtf8(const std::string& text)
{
    std::wstring codes;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                abort();
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        codes.push_back(static_cast<wchar_t>(code));
        i += static_cast<size_t>(extra) + 1;
    }
    return codes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    // A length from -1 to a little past the units, often past them.
    const int pick = static_cast<int>(in.value<uint16_t>());
    std::vector<WCHAR> units;
    while (!in.done())
        units.push_back(in.value<uint16_t>());
    const int count = static_cast<int>(units.size());
    const int len = pick % (count + 8) - 1;
    // Only the buffer itself, with a terminator after it, can be read.
    std::vector<WCHAR> wide(units);
    wide.push_back(0);
    const int n = kelBoundedLength(wide.data(), len);
    if (n < 0 || n > count || (len >= 0 && n > len))
        abort();
    const std::wstring codes = kelCodePoints(wide.data(), n);
    if (codes.size() > static_cast<size_t>(n))
        abort();
    for (const wchar_t code : codes)
        if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
            abort();
    if (decodeUtf8(kelUtf8(codes)) != codes)
        abort();

    std::vector<char> narrow(data, data + size);
    narrow.push_back('\0');
    const int m = kelBoundedLength(narrow.data(), len);
    const std::wstring bytes = kelCodePoints(narrow.data(), m);
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] != static_cast<wchar_t>(static_cast<unsigned char>(narrow[i])) || bytes[i] == 0)
            abort();
    return 0;
}
