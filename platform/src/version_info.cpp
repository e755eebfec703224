// Version information read back from the ".kelversion" section of an ELF file.
//
// The block handed to the caller is the section's bytes as they stand in the file; queries
// walk it in place, so a block stays valid for as long as the caller keeps its buffer.
#include "kelwin/version_block.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool readAt(int fd, off_t offset, void* out, size_t size)
{
    return pread(fd, out, size, offset) == static_cast<ssize_t>(size);
}

// Reads the version section of a 64-bit ELF file; empty when the file has none. Every file of
// a process report passes through here, so sizes are bounded and nothing but a regular file is
// read (a FIFO put in a file's place would block the open or the reads).
std::vector<char> readSection(int fd)
{
    std::vector<char> section;
    Elf64_Ehdr header;
    if (!readAt(fd, 0, &header, sizeof(header)) || memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr) ||
        header.e_shstrndx >= header.e_shnum)
        return section;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    if (!readAt(fd, static_cast<off_t>(header.e_shoff), sections.data(), sections.size() * sizeof(Elf64_Shdr)))
        return section;
    const Elf64_Shdr& names = sections[header.e_shstrndx];
    if (names.sh_size > (1u << 20))
        return section;
    std::vector<char> nameTable(names.sh_size + 1, '\0');
    if (!readAt(fd, static_cast<off_t>(names.sh_offset), nameTable.data(), names.sh_size))
        return section;
    for (const Elf64_Shdr& s : sections) {
        if (s.sh_name >= names.sh_size || strcmp(&nameTable[s.sh_name], KELWIN_VERSION_SECTION) != 0)
            continue;
        if (s.sh_type != SHT_PROGBITS || s.sh_size < sizeof(KelVersionBlockHeader) || s.sh_size > 65536)
            return section;
        section.resize(s.sh_size);
        if (!readAt(fd, static_cast<off_t>(s.sh_offset), section.data(), section.size()) ||
            memcmp(section.data(), KELWIN_VERSION_MAGIC, sizeof(KELWIN_VERSION_MAGIC)) != 0) {
            section.clear();
            return section;
        }
        // The string table behind the header must end in an empty key, or the queries would
        // walk past the block: a damaged or missing one is ended here.
        const size_t table = sizeof(KelVersionBlockHeader);
        if (section.size() < table + 2 || section.back() != '\0' || section[section.size() - 2] != '\0')
            section.insert(section.end(), 2, '\0');
        return section;
    }
    return section;
}

std::vector<char> readVersionSection(const char* path)
{
    if (path == nullptr)
        return {};
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    struct stat info;
    std::vector<char> section;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        section = readSection(fd);
    close(fd);
    return section;
}

} // namespace

DWORD GetFileVersionInfoSizeA(const CHAR* path, DWORD* handle)
{
    if (handle != nullptr)
        *handle = 0;
    return static_cast<DWORD>(readVersionSection(path).size());
}

BOOL GetFileVersionInfoA(const CHAR* path, DWORD, DWORD size, void* data)
{
    if (data == nullptr || size == 0)
        return FALSE;
    const std::vector<char> section = readVersionSection(path);
    if (section.empty())
        return FALSE;
    // A buffer too short for the whole block keeps the fixed part and an empty string table,
    // so that the queries never walk past what was copied.
    if (size >= section.size()) {
        memcpy(data, section.data(), section.size());
        return TRUE;
    }
    if (size < sizeof(KelVersionBlockHeader) + 2)
        return FALSE;
    memcpy(data, section.data(), sizeof(KelVersionBlockHeader));
    memset(static_cast<char*>(data) + sizeof(KelVersionBlockHeader), 0, 2);
    return TRUE;
}

BOOL VerQueryValueA(const void* block, const CHAR* subBlock, void** value, UINT* length)
{
    if (block == nullptr || subBlock == nullptr || value == nullptr)
        return FALSE;
    auto* header = static_cast<const KelVersionBlockHeader*>(block);
    if (memcmp(header->magic, KELWIN_VERSION_MAGIC, sizeof(KELWIN_VERSION_MAGIC)) != 0)
        return FALSE;
    auto answer = [&](const void* at, size_t size) {
        *value = const_cast<void*>(at);
        if (length != nullptr)
            *length = static_cast<UINT>(size);
        return TRUE;
    };
    if (strcmp(subBlock, "\\") == 0)
        return answer(&header->fixed, sizeof(header->fixed));
    if (strcmp(subBlock, "\\VarFileInfo\\Translation") == 0)
        return answer(&header->language, 2 * sizeof(WORD));

    char prefix[40];
    snprintf(prefix, sizeof(prefix), "\\StringFileInfo\\%04x%04x\\", header->language, header->codePage);
    const size_t prefixLength = strlen(prefix);
    if (strncasecmp(subBlock, prefix, prefixLength) != 0)
        return FALSE;
    const char* key = subBlock + prefixLength;
    for (const char* entry = reinterpret_cast<const char*>(header + 1); *entry != '\0';) {
        const char* text = entry + strlen(entry) + 1;
        if (strcmp(entry, key) == 0)
            return answer(text, strlen(text) + 1);
        entry = text + strlen(text) + 1;
    }
    return FALSE;
}
