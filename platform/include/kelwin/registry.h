// The registry, read only: the two "Fonts" keys under HKEY_LOCAL_MACHINE, answered from
// fontconfig. A value named "<Family> (TrueType)" holds the full path of the file that fontconfig
// matches for the family (its own name or one of its configured aliases, such as Liberation Sans
// for Arial); a family that fontconfig only replaces by a generic default has no value.
#pragma once

#include "kelwin/export.h"
#include "kelwin/kernel.h"
#include "kelwin/types.h"

KELWIN_DECLARE_HANDLE(HKEY);
typedef LONG LSTATUS;
typedef DWORD REGSAM;

#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)
#define KEY_QUERY_VALUE 0x0001
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_READ 0x20019
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define REG_SZ 1
#define REG_EXPAND_SZ 2

extern "C" {

// Opens "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts" or
// "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts" (case-insensitive) for reading; other
// keys are not found, and access rights beyond reading are denied.
KELWIN_API LSTATUS RegOpenKeyExA(HKEY key, const CHAR* subKey, DWORD options, REGSAM desired, HKEY* result);
// REG_SZ values with their terminator counted in *size; a null data pointer asks for the size,
// a buffer too small gets ERROR_MORE_DATA and the size needed.
KELWIN_API LSTATUS RegQueryValueExA(HKEY key, const CHAR* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                                    DWORD* size);
KELWIN_API LSTATUS RegCloseKey(HKEY key);

} // extern "C"
