// Process and module lists from /proc, with the version information of their files.
#include "KelProcessList.h"

#include "kelwin/kernel.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

// Returns the ids in ascending numeric order, or an empty list when /proc cannot be opened. Since
// enumerate inserts at the front, its process list ends up with the highest id first.
std::vector<unsigned long> processIds()
{
    std::vector<unsigned long> ids;
    DIR* folder = opendir("/proc");
    if (folder == nullptr)
        return ids;
    while (const dirent* entry = readdir(folder)) {
        const char* name = entry->d_name;
        if (!isdigit(static_cast<unsigned char>(name[0])))
            continue;
        char* end = nullptr;
        const unsigned long id = strtoul(name, &end, 10);
        // The whole name must be a number, so an entry that merely starts with a digit is not
        // taken for a process.
        if (*end == '\0' && id != 0)
            ids.push_back(id);
    }
    closedir(folder);
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool readLink(const std::string& path, std::string& target)
{
    char buffer[PATH_MAX];
    // readlink adds no terminator, so the target is built from the returned length.
    const ssize_t length = readlink(path.c_str(), buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return false;
    target.assign(buffer, static_cast<size_t>(length));
    return true;
}

// The resident set in kilobytes from the page counts of statm; empty when unreadable.
std::string residentMemoryText(const std::string& processFolder)
{
    FILE* file = fopen((processFolder + "/statm").c_str(), "re");
    if (file == nullptr)
        return std::string();
    unsigned long totalPages = 0;
    unsigned long residentPages = 0;
    const int fields = fscanf(file, "%lu %lu", &totalPages, &residentPages);
    fclose(file);
    if (fields != 2)
        return std::string();
    // Multiplying before dividing keeps the result exact for whole pages: 500 pages of 4096 bytes
    // give 2000 KB.
    const long kilobytes = static_cast<long>(residentPages * static_cast<unsigned long>(sysconf(_SC_PAGESIZE)) / 1024);
    char text[32];
    snprintf(text, sizeof(text), "%ld KB", kilobytes);
    return text;
}

// The files a process has mapped, in the order of their first mapping. Anonymous and special
// mappings ("[heap]", "[vdso]") and files deleted since they were mapped are left out.
std::vector<std::string> mappedFiles(const std::string& processFolder)
{
    std::vector<std::string> files;
    FILE* maps = fopen((processFolder + "/maps").c_str(), "re");
    if (maps == nullptr)
        return files;
    std::set<std::string> seen;
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t length;
    static const char kDeleted[] = " (deleted)";
    // getline reuses and enlarges the same buffer for each line, so it is freed once, after the
    // loop.
    while ((length = getline(&line, &capacity, maps)) > 0) {
        if (line[length - 1] == '\n')
            line[--length] = '\0';
        // "address perms offset device inode" and then the path, which may hold blanks.
        int pathStart = 0;
        // Every conversion is suppressed and %n is not counted, so a match returns 0. pathStart
        // stays 0 when the line ends before five fields were read. An anonymous mapping leaves it
        // at the terminator, which fails the slash test.
        if (sscanf(line, "%*s %*s %*s %*s %*s %n", &pathStart) != 0 || pathStart <= 0 || line[pathStart] != '/')
            continue;
        const std::string path(line + pathStart);
        const size_t deletedLength = sizeof(kDeleted) - 1;
        if (path.size() >= deletedLength && path.compare(path.size() - deletedLength, deletedLength, kDeleted) == 0)
            continue;
        // One file usually has several mappings. The set detects the repeats while the vector
        // keeps the order of first appearance.
        if (seen.insert(path).second)
            files.push_back(path);
    }
    free(line);
    fclose(maps);
    return files;
}

} // namespace

listProcess::listProcess(std::vector<std::string> watchedNames) : m_watchedNames(std::move(watchedNames)) {}

listProcess::~listProcess() = default;

bool listProcess::run() { return enumerate(); }

// The whole path is searched, folders included, so the name "viewer" also matches
// "/opt/viewer/bin/helper".
int listProcess::_findWatchedName(const std::string& path) const
{
    for (size_t i = 0; i < m_watchedNames.size(); ++i) {
        // An empty name would watch every process.
        if (!m_watchedNames[i].empty() && path.find(m_watchedNames[i]) != std::string::npos)
            return static_cast<int>(i);
    }
    return -1;
}

// Loads the file's version block, takes its first language and code page pair, and looks up the
// three texts in that pair's string table. A failure before the lookups leaves the outputs as they
// were passed in.
void listProcess::_readVersionInfo(const std::string& path, std::optional<std::string>& description,
                                   std::optional<std::string>& version, std::optional<std::string>& company)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0)
        return;
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(path.c_str(), handle, size, block.data()))
        return;
    void* translation = nullptr;
    UINT translationLength = 0;
    // The entry may list several pairs; at least one complete pair, four bytes, is required.
    if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &translation, &translationLength) ||
        translationLength < 2 * sizeof(WORD))
        return;
    WORD languageAndCodePage[2];
    memcpy(languageAndCodePage, translation, sizeof(languageAndCodePage));
    // The language forms the high half and the code page the low half of the eight hex digits that
    // name the table: 0x0409 and 0x04B0 give "040904b0".
    const unsigned long table = static_cast<unsigned long>(languageAndCodePage[0]) * 65536ul + languageAndCodePage[1];

    auto query = [&](const char* key, std::optional<std::string>& text) {
        char subBlock[64];
        snprintf(subBlock, sizeof(subBlock), "\\StringFileInfo\\%08lx\\%s", table, key);
        void* value = nullptr;
        UINT length = 0;
        // The value points into block, which dies with this call, so the text is copied out. A
        // missing key leaves just its own text absent.
        if (VerQueryValueA(block.data(), subBlock, &value, &length) && value != nullptr)
            text = static_cast<const char*>(value);
    };
    query("FileDescription", description);
    query("CompanyName", company);
    query("FileVersion", version);
}

bool listProcessLinux::enumerate()
{
    const std::vector<unsigned long> ids = processIds();
    // This is the one failure reported; processes skipped below do not change the result.
    if (ids.empty())
        return false;
    for (unsigned long id : ids) {
        const std::string folder = "/proc/" + std::to_string(id);
        std::string executable;
        if (!readLink(folder + "/exe", executable))
            continue;
        ProcessInfo process;
        process.pid = std::to_string(id);
        process.name = executable;
        process.memory = residentMemoryText(folder);
        // The texts are those of the file the name says, also where the process has replaced its
        // program since the link was read.
        _readVersionInfo(executable, process.description, process.version, process.company);
        const bool watched = _findWatchedName(executable) >= 0;
        // The executable goes in before its mapped files, and insertion at the front reverses
        // them: executable E with files A and B reads B, A, E from the front. This must also
        // precede the move of process below, because its texts are copied here.
        if (watched)
            m_modules.push_front(ModuleInfo{executable, process.description, process.version, process.company});
        m_processes.push_front(std::move(process));
        if (!watched)
            continue;
        for (const std::string& path : mappedFiles(folder)) {
            // The executable is normally among its own mappings and has already been added above,
            // so it would otherwise appear twice.
            if (path == executable)
                continue;
            ModuleInfo mapped;
            mapped.path = path;
            _readVersionInfo(path, mapped.description, mapped.version, mapped.company);
            m_modules.push_front(std::move(mapped));
        }
    }
    return true;
}
