// The characters of the host's strings: how far a string is read, and its character codes.
//
// A string is read up to its length (-1: all of it) or its terminator, whichever comes first.
// Narrow strings are one character code 0-255 per byte. Wide strings are UTF-16: a surrogate
// pair is one character outside the Basic Multilingual Plane, a lone surrogate is U+FFFD.
#pragma once

#include "kelwin/types.h"

#include <string>

template <typename Char>
int kelBoundedLength(const Char* s, int len)
{
    int n = 0;
    while ((len < 0 || n < len) && s[n] != 0)
        ++n;
    return n;
}

// The code points of the first n characters (n from kelBoundedLength).
std::wstring kelCodePoints(const char* s, int n);
std::wstring kelCodePoints(const WCHAR* s, int n);

// Code points as UTF-8, for log records.
std::string kelUtf8(const std::wstring& codes);
