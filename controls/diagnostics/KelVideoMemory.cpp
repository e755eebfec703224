// The adapter memory from DRM sysfs.
#include "KelVideoMemory.h"

#include <dirent.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Finds the lowest-numbered DRM card below a sysfs root and turns its reported memory into a
// 32-bit size. firstCard picks the folder name, readByteCount parses the file below it, and
// queryVideoMemorySize clamps the result. This floor is also the answer whenever a step fails, so
// a caller cannot tell a failure from a small adapter.
constexpr uint32_t kMinimumVideoMemory = 32u * 1024u * 1024u;

// The number N of a "cardN" entry, or -1 for anything else (connectors read "card0-DP-1").
long cardNumber(const char* name)
{
    if (strncmp(name, "card", 4) != 0 || name[4] == '\0')
        return -1;
    long number = 0;
    for (const char* digit = name + 4; *digit != '\0'; ++digit) {
        // Testing before the multiplication keeps number at 1000009 or less, so it cannot
        // overflow.
        if (!isdigit(static_cast<unsigned char>(*digit)) || number > 100000)
            return -1;
        number = number * 10 + (*digit - '0');
    }
    return number;
}

// The adapter with the lowest card number is the first one.
bool firstCard(const std::string& drmFolder, std::string& card)
{
    DIR* folder = opendir(drmFolder.c_str());
    if (folder == nullptr)
        return false;
    long lowest = -1;
    while (const dirent* entry = readdir(folder)) {
        const long number = cardNumber(entry->d_name);
        // readdir gives no sorted order, so the whole folder is scanned: card10 found before card2
        // still loses to it.
        if (number >= 0 && (lowest < 0 || number < lowest)) {
            lowest = number;
            card = entry->d_name;
        }
    }
    closedir(folder);
    return lowest >= 0;
}

// A decimal byte count on the file's first line.
bool readByteCount(const std::string& path, unsigned long long& bytes)
{
    FILE* file = fopen(path.c_str(), "re");
    if (file == nullptr)
        return false;
    char text[64];
    const bool read = fgets(text, sizeof(text), file) != nullptr;
    fclose(file);
    // strtoull would accept leading blanks and a minus sign, so the first character must be a
    // digit.
    if (!read || !isdigit(static_cast<unsigned char>(text[0])))
        return false;
    char* end = nullptr;
    errno = 0;
    bytes = strtoull(text, &end, 10);
    if (errno == ERANGE)
        bytes = ULLONG_MAX;
    return *end == '\0' || *end == '\n';
}

} // namespace

uint32_t queryVideoMemorySize() { return queryVideoMemorySize("/sys"); }

uint32_t queryVideoMemorySize(const char* sysfsRoot)
{
    if (sysfsRoot == nullptr)
        return kMinimumVideoMemory;
    const std::string drmFolder = std::string(sysfsRoot) + "/class/drm";
    std::string card;
    unsigned long long bytes = 0;
    if (!firstCard(drmFolder, card) || !readByteCount(drmFolder + "/" + card + "/device/mem_info_vram_total", bytes))
        return kMinimumVideoMemory;
    if (bytes <= kMinimumVideoMemory)
        return kMinimumVideoMemory;
    // 8 GiB is 8589934592, which a plain cast would turn into 0.
    if (bytes > UINT32_MAX)
        return UINT32_MAX;
    return static_cast<uint32_t>(bytes);
}
