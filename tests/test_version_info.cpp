// Version information read from files the report comes across: every executable and mapped
// file of the user's processes, so damaged or hostile files must be answered safely.
#include "TempFolder.h"
#include "kelwin/version_block.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A minimal 64-bit ELF file with a section-name table and one ".kelversion" section holding
// the given bytes.
void writeElfWithVersionSection(const std::string& path, const std::vector<char>& block)
{
    const char names[] = "\0.shstrtab\0.kelversion";
    const size_t namesAt = sizeof(Elf64_Ehdr), blockAt = namesAt + sizeof(names);
    const size_t sectionsAt = (blockAt + block.size() + 7) & ~size_t{7};
    Elf64_Ehdr header = {};
    memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_DYN;
    header.e_machine = EM_X86_64;
    header.e_version = EV_CURRENT;
    header.e_ehsize = sizeof(Elf64_Ehdr);
    header.e_shoff = sectionsAt;
    header.e_shentsize = sizeof(Elf64_Shdr);
    header.e_shnum = 3;
    header.e_shstrndx = 1;
    Elf64_Shdr sections[3] = {};
    sections[1].sh_name = 1;
    sections[1].sh_type = SHT_STRTAB;
    sections[1].sh_offset = namesAt;
    sections[1].sh_size = sizeof(names);
    sections[2].sh_name = 11;
    sections[2].sh_type = SHT_PROGBITS;
    sections[2].sh_offset = blockAt;
    sections[2].sh_size = block.size();

    std::vector<char> file(sectionsAt + sizeof(sections), '\0');
    memcpy(file.data(), &header, sizeof(header));
    memcpy(file.data() + namesAt, names, sizeof(names));
    memcpy(file.data() + blockAt, block.data(), block.size());
    memcpy(file.data() + sectionsAt, sections, sizeof(sections));
    std::ofstream(path, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
}

std::vector<char> headerOnlyBlock(WORD language, WORD codePage)
{
    KelVersionBlockHeader header = {};
    memcpy(header.magic, KELWIN_VERSION_MAGIC, sizeof(KELWIN_VERSION_MAGIC));
    header.fixed.dwSignature = 0xFEEF04BD;
    header.fixed.dwFileVersionMS = (3u << 16) | 7u;
    header.language = language;
    header.codePage = codePage;
    const char* bytes = reinterpret_cast<const char*>(&header);
    return std::vector<char>(bytes, bytes + sizeof(header));
}

// Every query a report makes of a file's block.
struct Answers {
    bool fixed = false;
    DWORD fileVersionMS = 0;
    bool anyText = false;
};

Answers query(const std::string& path)
{
    Answers answers;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0)
        return answers;
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(path.c_str(), handle, size, block.data()))
        return answers;
    void* value = nullptr;
    UINT length = 0;
    if (VerQueryValueA(block.data(), "\\", &value, &length)) {
        answers.fixed = true;
        answers.fileVersionMS = static_cast<const VS_FIXEDFILEINFO*>(value)->dwFileVersionMS;
    }
    WORD* translation = nullptr;
    if (VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length)) {
        char key[64];
        for (const char* name : {"FileDescription", "CompanyName", "FileVersion"}) {
            snprintf(key, sizeof(key), "\\StringFileInfo\\%04x%04x\\%s", translation[0], translation[1], name);
            answers.anyText |= VerQueryValueA(block.data(), key, &value, &length) != 0;
        }
    }
    return answers;
}

} // namespace

// A block without a string table (even one whose last header bytes are zero) answers its fixed
// part and no texts, and no query reads past it.
TEST(VersionInfo, BlockWithoutStringTableAnswersNoTexts)
{
    TempFolder folder;
    for (const auto& [language, codePage] : {std::pair<WORD, WORD>{0, 0}, {0x0409, 0x04B0}, {0x4B00, 0x0000}}) {
        const std::string path = (folder.path() / "lib.so").string();
        writeElfWithVersionSection(path, headerOnlyBlock(language, codePage));
        const Answers answers = query(path);
        EXPECT_TRUE(answers.fixed) << language << "/" << codePage;
        EXPECT_EQ((3u << 16) | 7u, answers.fileVersionMS);
        EXPECT_FALSE(answers.anyText);
    }
}

// A string table that does not end is ended at the block's end: its complete entries answer.
TEST(VersionInfo, UnendedStringTableIsEndedAtTheBlock)
{
    TempFolder folder;
    std::vector<char> block = headerOnlyBlock(0x0409, 0x04B0);
    const char table[] = "FileVersion\0" "3.7\0CompanyName\0Unended";
    block.insert(block.end(), table, table + sizeof(table) - 1);
    const std::string path = (folder.path() / "lib.so").string();
    writeElfWithVersionSection(path, block);

    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    std::vector<char> read(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), handle, size, read.data()));
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(read.data(), "\\StringFileInfo\\040904b0\\FileVersion", &value, &length));
    EXPECT_STREQ("3.7", static_cast<const char*>(value));
    ASSERT_TRUE(VerQueryValueA(read.data(), "\\StringFileInfo\\040904b0\\CompanyName", &value, &length));
    EXPECT_STREQ("Unended", static_cast<const char*>(value));
}

// What is not a regular ELF file with the section has no version information, and a FIFO in a
// file's place does not block the caller.
TEST(VersionInfo, FilesWithoutABlockHaveNone)
{
    TempFolder folder;
    const std::string fifo = (folder.path() / "fifo").string();
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const std::string text = (folder.path() / "text").string();
    std::ofstream(text) << "not an ELF file";
    const std::string huge = (folder.path() / "huge.so").string();
    writeElfWithVersionSection(huge, std::vector<char>(70000, 'x'));
    for (const std::string& path : {fifo, text, huge, (folder.path() / "missing").string(), folder.path().string()}) {
        DWORD handle = 1;
        EXPECT_EQ(0u, GetFileVersionInfoSizeA(path.c_str(), &handle)) << path;
        EXPECT_EQ(0u, handle);
    }
}
