/*
 * Widens bytes or UTF-16 units to one code per wchar_t, and encodes such codes as UTF-8 in one to
 * four bytes each.
 */
#include "KelTextCodes.h"

std::wstring kelCodePoints(const char* s, int n)
{
    std::wstring codes(static_cast<size_t>(n), L'\0');
    // Going through unsigned char keeps byte 0xE9 at 233 where a signed char would make it
    // negative.
    for (int i = 0; i < n; ++i)
        codes[static_cast<size_t>(i)] = static_cast<wchar_t>(static_cast<unsigned char>(s[i]));
    return codes;
}

std::wstring kelCodePoints(const WCHAR* s, int n)
{
    std::wstring codes;
    codes.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const char32_t unit = s[i];
        // The next unit is read only when it lies within n. D83D DE00 gives 0x10000 + 0xF400 +
        // 0x200 = 0x1F600, which needs a wchar_t wider than 16 bits.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            codes.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (s[i + 1] - 0xDC00)));
            ++i;
        } else if (unit >= 0xD800 && unit < 0xE000) {
            codes.push_back(static_cast<wchar_t>(0xFFFD));
        } else {
            codes.push_back(static_cast<wchar_t>(unit));
        }
    }
    return codes;
}

std::string kelUtf8(const std::wstring& codes)
{
    std::string text;
    for (const wchar_t code : codes) {
        const auto c = static_cast<char32_t>(code);
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            // The lead byte takes the high bits and each following byte six more: U+00E9 becomes
            // C3 A9.
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // U+1F600 becomes F0 9F 98 80.
            text += static_cast<char>(0xF0 | (c >> 18));
            text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}
