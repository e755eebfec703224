// The module-wide trace and error log.
//
// A record is written when its level shares a bit with the mask that the host sets; bit 0 of a
// level marks an error record ('e'), and bit 31 of the mask sends records to the log file below
// the temporary folder instead of the debugger output (standard error here). The level test
// comes first, so a switched-off log costs one AND per operation.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>

namespace kellog {

enum Level : int {
    kError = 1,
    kFontDetail = 8,
    kInfo = 32,
    kTrace = 96,      // entry trace of a renderer operation
    kFontTrace = 72,  // entry trace of the font classes
    kFontCache = 104,
    kFontCacheDetail = 40,
    kPrintEnd = 112,
};

// Set by any renderer on any thread, read by every operation.
extern std::atomic<int> s_logMask;
// The host's mask, with the error bit added when the environment variable KEL_ERRORS_TO_STDERR
// is 1: then error records reach standard error whatever the host asked for.
extern std::atomic<int> s_activeMask;

inline bool enabled(int level) { return (level & s_activeMask.load(std::memory_order_relaxed)) != 0; }

// Adds the error bit when KEL_ERRORS_TO_STDERR is 1; each new renderer asks again.
void readEnvironment();
// Stores the mask; a negative mask (bit 31) recomputes the log file path.
void setMask(int mask);
// The file that records go to while bit 31 of the mask is set; empty when the temporary folder
// could not be found.
const char* filePath();

// The two entry points. sourceName is cut after its last backslash and functionName after its
// first "::". A rendererId of -1 gives the header without the bracketed id.
void write(int level, const char* sourceName, int line, const char* functionName, int rendererId, const char* format,
           ...) __attribute__((format(printf, 6, 7)));
void writeNoId(int level, const char* sourceName, int line, const char* functionName, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

} // namespace kellog

// Each source file defines KEL_LOG_SOURCE, the unit name its records carry ("kelrenderogl").
// Records show a method's own name, which is what __func__ holds; the entry points' cut after
// the first "::" is for callers that pass a qualified name.

// A record of this renderer (id from the caller's getRendererId()).
#define KEL_LOG(level, rendererId, ...)                                                    \
    do {                                                                                   \
        if (kellog::enabled(level))                                                        \
            kellog::write((level), KEL_LOG_SOURCE, __LINE__, __func__, (rendererId), __VA_ARGS__); \
    } while (0)

// A record where no renderer is at hand.
#define KEL_LOG_NOID(level, ...)                                                   \
    do {                                                                           \
        if (kellog::enabled(level))                                                \
            kellog::writeNoId((level), KEL_LOG_SOURCE, __LINE__, __func__, __VA_ARGS__); \
    } while (0)
