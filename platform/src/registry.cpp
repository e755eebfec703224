// The read-only registry view: the two "Fonts" keys, whose values fontconfig answers.
#include "kelwin/registry.h"

#include "font_face.h"
#include "objects.h"

#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>
#include <unordered_set>

namespace {

// Answers lookups of installed fonts through two fixed registry paths, with no stored values
// behind them. Opening either path allocates an empty object whose address is the handle and
// enters it in a set shared by all threads; querying and closing accept a handle only while it is
// in that set. A query cuts the family name out of the value name, has an installed face matched
// to it and returns the path of that face's file as a string. Both paths give the same answers,
// since the key object records nothing.
struct FontsKey {};

// Open keys of every thread; the layer's lock guards the set.
std::unordered_set<const FontsKey*>& openKeys()
{
    static std::unordered_set<const FontsKey*> keys;
    return keys;
}

// The handle is only looked up as an address and not dereferenced, so a closed or invented one
// gives null. The lock is recursive, which lets RegCloseKey call this while it holds the lock.
const FontsKey* keyOf(HKEY handle)
{
    const auto* key = reinterpret_cast<const FontsKey*>(handle);
    std::lock_guard<std::recursive_mutex> guard(kelwin::layerLock());
    return openKeys().count(key) != 0 ? key : nullptr;
}

constexpr char kSuffix[] = " (TrueType)";

// A face that Windows machines commonly have and that fontconfig has no metric-compatible alias
// for is answered with the installed face that plays its part: wide Unicode coverage.
std::string standIn(const std::string& family)
{
    return strcasecmp(family.c_str(), "Arial Unicode MS") == 0 ? "DejaVu Sans" : family;
}
constexpr REGSAM kReadRights = KEY_READ | KEY_WOW64_32KEY | KEY_WOW64_64KEY;

} // namespace

LSTATUS RegOpenKeyExA(HKEY key, const CHAR* subKey, DWORD, REGSAM desired, HKEY* result)
{
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (key != HKEY_LOCAL_MACHINE)
        return ERROR_INVALID_HANDLE;
    if (subKey == nullptr || (strcasecmp(subKey, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts") != 0 &&
                              strcasecmp(subKey, "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts") != 0))
        return ERROR_FILE_NOT_FOUND;
    // Any right beyond reading refuses the open; the two WOW64 flags are let through and change
    // nothing.
    if ((desired & ~kReadRights) != 0)
        return ERROR_ACCESS_DENIED;
    auto* opened = new FontsKey;
    std::lock_guard<std::recursive_mutex> guard(kelwin::layerLock());
    openKeys().insert(opened);
    *result = reinterpret_cast<HKEY>(opened);
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY key, const CHAR* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size)
{
    if (keyOf(key) == nullptr)
        return ERROR_INVALID_HANDLE;
    if (reserved != nullptr || (data != nullptr && size == nullptr))
        return ERROR_INVALID_PARAMETER;
    if (valueName == nullptr)
        return ERROR_FILE_NOT_FOUND;
    const size_t nameLength = strlen(valueName);
    const size_t suffixLength = sizeof(kSuffix) - 1;
    // At least one character must stand before the suffix: "Arial (TrueType)" has 16 characters,
    // 11 of them the suffix, which leaves "Arial".
    if (nameLength <= suffixLength || strcasecmp(valueName + nameLength - suffixLength, kSuffix) != 0)
        return ERROR_FILE_NOT_FOUND;
    kelwin::FaceSource face;
    if (!kelwin::matchInstalledFace(standIn(std::string(valueName, nameLength - suffixLength)), 400, false, 0, true, face))
        return ERROR_FILE_NOT_FOUND;
    // Counts the terminating null: a path of 20 characters needs 21 bytes.
    const DWORD needed = static_cast<DWORD>(face.path.size() + 1);
    if (type != nullptr)
        *type = REG_SZ;
    if (size == nullptr)
        return ERROR_SUCCESS;
    if (data == nullptr) {
        *size = needed;
        return ERROR_SUCCESS;
    }
    // A short buffer is left untouched, and the caller learns the size to come back with.
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, face.path.c_str(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key)
{
    // Held from the lookup to the erase, so that two threads closing one handle cannot both delete
    // it.
    std::lock_guard<std::recursive_mutex> guard(kelwin::layerLock());
    const FontsKey* opened = keyOf(key);
    if (opened == nullptr)
        return ERROR_INVALID_HANDLE;
    openKeys().erase(opened);
    delete opened;
    return ERROR_SUCCESS;
}
