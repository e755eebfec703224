// The ANSI code page and the conversions from narrow strings. Windows-1252 is the code page the
// module's narrow strings were designed for; Linux programs hold UTF-8, so a host may switch the
// process to it with KelSetAnsiCodePage(CP_UTF8), or the environment with KELWIN_ACP=65001
// (read once, at the first question).
#include "code_page.h"

#include "font_face.h"
#include "kelwin/kernel.h"
#include "kelwin/text.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// 0 until the environment has been read.
std::atomic<UINT> s_ansiCodePage{0};

UINT fromEnvironment()
{
    const char* value = std::getenv("KELWIN_ACP");
    if (value != nullptr && (std::strcmp(value, "65001") == 0 || strcasecmp(value, "UTF-8") == 0 ||
                             strcasecmp(value, "UTF8") == 0))
        return CP_UTF8;
    return 1252;
}

UINT resolved(UINT codePage) { return codePage == CP_ACP ? GetACP() : codePage; }

// One scalar value from well-formed UTF-8 at text[i], advancing i; false (i past the maximal
// bad sequence) when it is not.
bool nextUtf8(const unsigned char* text, size_t length, size_t& i, char32_t& code)
{
    const unsigned char lead = text[i++];
    if (lead < 0x80) {
        code = lead;
        return true;
    }
    int trail = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        code = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        code = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        return false;
    }
    for (int k = 0; k < trail; ++k) {
        if (i >= length || text[i] < low || text[i] > high)
            return false;
        code = (code << 6) | (text[i++] & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return true;
}

} // namespace

namespace kelwin {

std::u32string narrowToCodePoints(UINT codePage, const CHAR* text, size_t length)
{
    std::u32string codes;
    codes.reserve(length);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    if (resolved(codePage) != CP_UTF8) {
        for (size_t i = 0; i < length; ++i)
            codes.push_back(ansiToCodePoint(bytes[i]));
        return codes;
    }
    for (size_t i = 0; i < length;) {
        char32_t code = 0;
        codes.push_back(nextUtf8(bytes, length, i, code) ? code : 0xFFFD);
    }
    return codes;
}

} // namespace kelwin

UINT GetACP()
{
    UINT codePage = s_ansiCodePage.load(std::memory_order_relaxed);
    if (codePage == 0) {
        UINT unset = 0;
        s_ansiCodePage.compare_exchange_strong(unset, fromEnvironment());
        codePage = s_ansiCodePage.load(std::memory_order_relaxed);
    }
    return codePage;
}

BOOL KelSetAnsiCodePage(UINT codePage)
{
    if (codePage != 1252 && codePage != CP_UTF8) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    s_ansiCodePage.store(codePage, std::memory_order_relaxed);
    return TRUE;
}

int MultiByteToWideChar(UINT codePage, DWORD, const CHAR* text, int length, WCHAR* out, int outSize)
{
    const UINT page = resolved(codePage);
    if (text == nullptr || (page != 1252 && page != CP_UTF8) || length < -1 || outSize < 0 ||
        (outSize > 0 && out == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t count = length == -1 ? std::strlen(text) + 1 : static_cast<size_t>(length);
    const std::u32string codes = kelwin::narrowToCodePoints(page, text, count);
    size_t units = 0;
    for (const char32_t code : codes)
        units += code > 0xFFFF ? 2 : 1;
    if (units > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (outSize == 0)
        return static_cast<int>(units);
    if (static_cast<size_t>(outSize) < units) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    WCHAR* next = out;
    for (const char32_t code : codes) {
        if (code > 0xFFFF) {
            *next++ = static_cast<WCHAR>(0xD800 + ((code - 0x10000) >> 10));
            *next++ = static_cast<WCHAR>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            *next++ = static_cast<WCHAR>(code);
        }
    }
    return static_cast<int>(units);
}
