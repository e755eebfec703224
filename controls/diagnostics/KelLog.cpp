// The module-wide log: record assembly, the debugger-output sink and the log file sink.
#include "KelLog.h"

#include "KelPrivateFile.h"

#include "kelwin/kernel.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace kellog {

std::atomic<int> s_logMask{0};

namespace {

int errorsToStandardError()
{
    const char* value = getenv("KEL_ERRORS_TO_STDERR");
    return value != nullptr && strcmp(value, "1") == 0 ? kError : 0;
}

} // namespace

// Constant-initialised: a dynamic initialiser would run inside one thread's dlopen while another
// thread's renderer already reads it. The environment's bit joins at the first renderer.
std::atomic<int> s_activeMask{0};

void readEnvironment()
{
    if (errorsToStandardError() != 0)
        s_activeMask.fetch_or(kError, std::memory_order_relaxed);
}

namespace {

constexpr size_t kRecordBufferSize = 6144;
// Bit 31 is the sign bit of an int, which is why setMask can recognise it with a plain test for a
// negative mask.
constexpr int kFileSinkBit = static_cast<int>(0x80000000u);

// The file path, and the file's appends, are guarded by this lock: renderers on several threads
// log at once, and each record reaches the file whole.
std::mutex s_fileLock;
char s_logFilePath[288];
// One buffer per entry point and thread, as the records of one entry point never nest.
thread_local char t_recordBuffer[kRecordBufferSize];
thread_local char t_recordBufferNoId[kRecordBufferSize];

const char* afterLastBackslash(const char* name)
{
    // Only backslashes count as separators: "src\view.cpp" becomes "view.cpp", while
    // "src/view.cpp" is kept whole.
    const char* cut = strrchr(name, '\\');
    return cut != nullptr ? cut + 1 : name;
}

const char* afterFirstScope(const char* name)
{
    // The first scope is cut, not the last, so "Outer::Inner::draw" becomes "Inner::draw".
    const char* scope = strstr(name, "::");
    return scope != nullptr ? scope + 2 : name;
}

// The temporary folder is shared between users: the file is appended to only where no other
// user could have put it or a link to it, and is created (mode 0600) only inside folders that
// pass the same test.
// False, with nothing written, when there is no file path.
bool appendToLogFile(const char* text)
{
    std::lock_guard<std::mutex> guard(s_fileLock);
    if (s_logFilePath[0] == '\0')
        return false;
    const int fd = kelprivatefile::openForAppend(s_logFilePath, 3, true);
    if (fd < 0)
        return true;
    size_t left = strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(fd, text, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        text += written;
        left -= static_cast<size_t>(written);
    }
    close(fd);
    return true;
}

void writeRecord(char* buffer, int level, const char* sourceName, int line, const char* functionName, int rendererId,
                 const char* format, va_list arguments)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    const char* source = afterLastBackslash(sourceName != nullptr ? sourceName : "");
    const char* function = afterFirstScope(functionName != nullptr ? functionName : "");
    // A record the host did not ask for goes to standard error: only the environment forces one.
    const int mask = s_logMask.load(std::memory_order_relaxed);
    const bool toFile = (mask & kFileSinkBit) != 0 && (level & mask) != 0;

    size_t headerLength = 0;
    if (!toFile) {
        const char mark = (level & kError) != 0 ? 'e' : 'k';
        int length;
        if (rendererId == -1)
            length = snprintf(buffer, kRecordBufferSize, "%c[%02d-%02d-%04d %02d:%02d:%02d.%02d] %s:%d:%s ", mark,
                              now.wMonth, now.wDay, now.wYear, now.wHour, now.wMinute, now.wSecond,
                              now.wMilliseconds, source, line, function);
        else
            length = snprintf(buffer, kRecordBufferSize, "%c[%02d-%02d-%04d %02d:%02d:%02d.%02d][%d] %s:%d:%s ", mark,
                              now.wMonth, now.wDay, now.wYear, now.wHour, now.wMinute, now.wSecond,
                              now.wMilliseconds, rendererId, source, line, function);
        headerLength = length < 0 ? 0 : static_cast<size_t>(length);
        if (headerLength > kRecordBufferSize - 1)
            headerLength = kRecordBufferSize - 1;
    }
    buffer[headerLength] = '\0';
    vsnprintf(buffer + headerLength, kRecordBufferSize - headerLength, format, arguments);

    if (!toFile || !appendToLogFile(buffer))
        OutputDebugStringA(buffer);
}

} // namespace

void setMask(int mask)
{
    s_logMask.store(mask, std::memory_order_relaxed);
    s_activeMask.store(mask | errorsToStandardError(), std::memory_order_relaxed);
    if (mask >= 0)
        return;
    std::lock_guard<std::mutex> guard(s_fileLock);
    s_logFilePath[0] = '\0';
    char folder[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof(folder), folder);
    if (length == 0 || length >= sizeof(folder))
        return;
    // Cutting at the last separator drops the folder's trailing one.
    char* cut = strrchr(folder, '/');
    if (cut != nullptr)
        *cut = '\0';
    const int written = snprintf(s_logFilePath, sizeof(s_logFilePath), "%s/Karvelund/log/kelgraph.log", folder);
    if (written < 0 || static_cast<size_t>(written) >= sizeof(s_logFilePath))
        s_logFilePath[0] = '\0';
}

const char* filePath() { return s_logFilePath; }

void write(int level, const char* sourceName, int line, const char* functionName, int rendererId, const char* format,
           ...)
{
    if (!enabled(level))
        return;
    va_list arguments;
    va_start(arguments, format);
    writeRecord(t_recordBuffer, level, sourceName, line, functionName, rendererId, format, arguments);
    va_end(arguments);
}

void writeNoId(int level, const char* sourceName, int line, const char* functionName, const char* format, ...)
{
    if (!enabled(level))
        return;
    va_list arguments;
    va_start(arguments, format);
    writeRecord(t_recordBufferNoId, level, sourceName, line, functionName, -1, format, arguments);
    va_end(arguments);
}

} // namespace kellog
