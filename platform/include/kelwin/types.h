// Win32 base types with their Win32 widths, as the module and its hosts expect them.
//
// LONG, DWORD, BOOL and HRESULT are 32 bits here (Linux's long is 64), WCHAR is a UTF-16 unit,
// and the records keep their Win32 layout byte for byte, so that a host compiled against these
// headers and the module agree on every argument that crosses the interface.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int64_t LONGLONG;
typedef uint32_t UINT;
typedef int32_t INT;
typedef uintptr_t ULONG_PTR;
typedef intptr_t LONG_PTR;
typedef int32_t HRESULT;
typedef char CHAR;
typedef char16_t WCHAR;
typedef DWORD COLORREF;
typedef float FLOAT;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// Handles are opaque pointers to the platform layer's own objects.
#define KELWIN_DECLARE_HANDLE(name) \
    struct name##__;                \
    typedef struct name##__* name
KELWIN_DECLARE_HANDLE(HWND);
KELWIN_DECLARE_HANDLE(HDC);
KELWIN_DECLARE_HANDLE(HGLRC);
KELWIN_DECLARE_HANDLE(HRGN);
KELWIN_DECLARE_HANDLE(HBRUSH);
KELWIN_DECLARE_HANDLE(HBITMAP);
KELWIN_DECLARE_HANDLE(HFONT);
KELWIN_DECLARE_HANDLE(HMODULE);
typedef void* HGDIOBJ;
typedef void* HANDLE;

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
#define REFIID const IID&
#define REFCLSID const CLSID&

inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
inline bool IsEqualGUID(const GUID& a, const GUID& b) { return a == b; }

struct POINT {
    LONG x;
    LONG y;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

#define LF_FACESIZE 32
struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
};

// HRESULTs that the module and its hosts use. Negative values are failures.
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define E_FAIL ((HRESULT)0x80004005)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | (((DWORD)(BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)((c) & 0xFF))
#define GetGValue(c) ((BYTE)(((c) >> 8) & 0xFF))
#define GetBValue(c) ((BYTE)(((c) >> 16) & 0xFF))

#define MAX_PATH 260

// COM-style methods: on the System V x86-64 ABI there is one calling convention, so the
// Win32 STDMETHODCALLTYPE has nothing to select here.
#define STDMETHODCALLTYPE

struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;
};

// Interface IDs are defined in the headers so that a host needs no library to compile against.
#define KEL_DEFINE_IID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    inline constexpr IID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}

KEL_DEFINE_IID(IID_IUnknown, 0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

static_assert(sizeof(BOOL) == 4 && sizeof(LONG) == 4 && sizeof(DWORD) == 4, "Win32 32-bit types");
static_assert(sizeof(HRESULT) == 4 && sizeof(ULONG) == 4 && sizeof(UINT) == 4, "Win32 32-bit types");
static_assert(sizeof(WORD) == 2 && sizeof(WCHAR) == 2, "Win32 16-bit types");
static_assert(sizeof(BYTE) == 1 && sizeof(bool) == 1 && sizeof(COLORREF) == 4 && sizeof(INT) == 4, "Win32 small types");
static_assert(sizeof(LONGLONG) == 8 && sizeof(LARGE_INTEGER) == 8, "Win32 64-bit types");
static_assert(sizeof(GUID) == 16, "GUID is 16 bytes");
static_assert(sizeof(POINT) == 8 && sizeof(RECT) == 16 && sizeof(SIZE) == 8, "POINT, RECT, SIZE layout");
static_assert(sizeof(SYSTEMTIME) == 16, "SYSTEMTIME layout");
static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA is 60 bytes");
static_assert(offsetof(LOGFONTA, lfFaceName) == 28, "LOGFONTA face name offset");
