/// @file
/// The layout of the version block that the build embeds in a file (see GetFileVersionInfoA).
#pragma once

#include "kelwin/kernel.h"

#define KELWIN_VERSION_SECTION ".kelversion"
#define KELWIN_VERSION_MAGIC "KELVER1"

/// The head of a version block. Followed in the section by the string table: pairs of
/// NUL-terminated key and value, ended by an empty key. Keys are those of a Win32
/// StringFileInfo table (FileDescription, FileVersion...).
struct KelVersionBlockHeader {
    char magic[8];          ///< KELWIN_VERSION_MAGIC
    VS_FIXEDFILEINFO fixed; ///< the fixed file information, as VerQueryValueA's root block gives it
    WORD language;          ///< the string table's language
    WORD codePage;          ///< the string table's code page
};
static_assert(sizeof(KelVersionBlockHeader) == 64, "version block header layout");

// Defines the section in the file that includes it once.
#define KELWIN_VERSION_BLOCK(name, major, minor, build, revision, language, codePage, strings) \
    struct name##_t {                                                                          \
        KelVersionBlockHeader header;                                                          \
        char table[sizeof(strings)];                                                           \
    };                                                                                         \
    extern "C" __attribute__((used, section(KELWIN_VERSION_SECTION)))                          \
    const name##_t name = {{KELWIN_VERSION_MAGIC,                                              \
                            {0xFEEF04BDu, 0x00010000u, ((major) << 16) | (minor),              \
                             ((build) << 16) | (revision), ((major) << 16) | (minor),          \
                             ((build) << 16) | (revision), 0x3Fu, 0u, 0x40004u, 2u, 0u, 0u, 0u}, \
                            (language), (codePage)},                                           \
                           strings}
