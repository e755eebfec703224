/// @file
/// Kernel calls: paths, clocks, debugger output, module file names and version information.
#pragma once

#include "kelwin/export.h"
#include "kelwin/types.h"

// Win32 error codes that the layer's calls answer and GetLastError reports.
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_MORE_DATA 234L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_BUSY 170L
#define ERROR_INVALID_PIXEL_FORMAT 2000L

extern "C" {

// The calling thread's last error, set by the calls that say so.
KELWIN_API DWORD GetLastError();
KELWIN_API void SetLastError(DWORD error);
// The calling thread's id (the kernel's thread id), as GetWindowThreadProcessId and
// PostThreadMessageA name threads.
KELWIN_API DWORD GetCurrentThreadId();

// $TMPDIR (else /tmp) with a trailing '/'. Returns the length written, 0 on failure, or the
// size needed (with the terminator) when the buffer is too small.
KELWIN_API DWORD GetTempPathA(DWORD size, CHAR* buffer);
// The directory that stands in for the Windows directory: /usr/share (its "fonts" folder holds
// the system's font files). Same result convention as GetTempPathA, without a trailing '/'.
KELWIN_API UINT GetWindowsDirectoryA(CHAR* buffer, UINT size);

KELWIN_API BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
KELWIN_API BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
KELWIN_API void GetLocalTime(SYSTEMTIME* time);

// "The debugger output of the process" is its standard error stream.
KELWIN_API void OutputDebugStringA(const CHAR* text);

/// The module handle of the shared object that holds an address. A module handle is the load
/// address of a shared object; a null handle names the executable.
/// @param addressInModule any address in the object, such as one of its functions
/// @return the handle, for GetModuleFileNameA and the version calls; null for a null address or
/// one that no object holds.
KELWIN_API HMODULE KelModuleHandleOf(const void* addressInModule);
KELWIN_API DWORD GetModuleFileNameA(HMODULE module, CHAR* buffer, DWORD size);

// Version information: a block that the build embeds in a file's ".kelversion" section.
// Files without one have no version information, as Win32 files without a version resource.
KELWIN_API DWORD GetFileVersionInfoSizeA(const CHAR* path, DWORD* handle);
KELWIN_API BOOL GetFileVersionInfoA(const CHAR* path, DWORD handle, DWORD size, void* data);
// Answers "\\" (VS_FIXEDFILEINFO), "\\VarFileInfo\\Translation" (language and code page, two
// WORDs) and "\\StringFileInfo\\llllcccc\\Key" (a text) from a block read by GetFileVersionInfoA.
KELWIN_API BOOL VerQueryValueA(const void* block, const CHAR* subBlock, void** value, UINT* length);

KELWIN_API LONG InterlockedIncrement(volatile LONG* value);

} // extern "C"

struct VS_FIXEDFILEINFO {
    DWORD dwSignature; // 0xFEEF04BD
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52, "VS_FIXEDFILEINFO layout");

#define HIWORD(l) ((WORD)((((DWORD)(l)) >> 16) & 0xFFFF))
#define LOWORD(l) ((WORD)(((DWORD)(l)) & 0xFFFF))
