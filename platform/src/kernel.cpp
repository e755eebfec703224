// Kernel calls on Linux: $TMPDIR, CLOCK_MONOTONIC, localtime_r, standard error and dladdr.
#include "kelwin/kernel.h"

#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Win32's convention for "copy a path into the caller's buffer".
DWORD copyPath(const char* path, CHAR* buffer, DWORD size)
{
    const size_t length = strlen(path);
    // A null or short buffer is left untouched and the result counts the terminator; on success it
    // does not. For "/tmp/", size 5 returns 6 and size 6 returns 5.
    if (buffer == nullptr || length + 1 > size)
        return static_cast<DWORD>(length + 1);
    memcpy(buffer, path, length + 1);
    return static_cast<DWORD>(length);
}

} // namespace

DWORD GetTempPathA(DWORD size, CHAR* buffer)
{
    const char* dir = getenv("TMPDIR");
    // An empty value must be replaced as well, because path[end - 1] below needs at least one
    // character.
    if (dir == nullptr || dir[0] == '\0')
        dir = "/tmp";
    char path[PATH_MAX];
    const size_t length = strlen(dir);
    // Leaves room for the slash that may be added and the terminator.
    if (length + 2 > sizeof(path))
        return 0;
    memcpy(path, dir, length);
    size_t end = length;
    if (path[end - 1] != '/')
        path[end++] = '/';
    path[end] = '\0';
    return copyPath(path, buffer, size);
}

DWORD GetCurrentThreadId()
{
    return static_cast<DWORD>(gettid());
}

UINT GetWindowsDirectoryA(CHAR* buffer, UINT size)
{
    return copyPath("/usr/share", buffer, size);
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    timespec now;
    if (count == nullptr || clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return FALSE;
    // Counts nanoseconds, so 2 s and 5 ns give 2000000005; QueryPerformanceFrequency must keep
    // reporting the same unit.
    count->QuadPart = static_cast<LONGLONG>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (frequency == nullptr)
        return FALSE;
    frequency->QuadPart = 1000000000LL;
    return TRUE;
}

void GetLocalTime(SYSTEMTIME* out)
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tm local;
    localtime_r(&now.tv_sec, &local);
    // tm counts years from 1900 and months from 0, while SYSTEMTIME holds the full year and months
    // from 1.
    out->wYear = static_cast<WORD>(local.tm_year + 1900);
    out->wMonth = static_cast<WORD>(local.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    out->wDay = static_cast<WORD>(local.tm_mday);
    out->wHour = static_cast<WORD>(local.tm_hour);
    out->wMinute = static_cast<WORD>(local.tm_min);
    out->wSecond = static_cast<WORD>(local.tm_sec);
    // Division truncates, so 999,999,999 ns gives 999 and never 1000.
    out->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}

void OutputDebugStringA(const CHAR* text)
{
    if (text != nullptr)
        fputs(text, stderr);
}

HMODULE KelModuleHandleOf(const void* addressInModule)
{
    Dl_info info;
    if (addressInModule == nullptr || dladdr(addressInModule, &info) == 0)
        return nullptr;
    // The load address serves as the handle, which lets GetModuleFileNameA pass it back to dladdr
    // to find the file.
    return static_cast<HMODULE>(info.dli_fbase);
}

DWORD GetModuleFileNameA(HMODULE module, CHAR* buffer, DWORD size)
{
    if (buffer == nullptr || size == 0)
        return 0;
    char path[PATH_MAX];
    if (module == nullptr) {
        // readlink writes no terminator, so one byte is held back for it.
        const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
        if (length <= 0)
            return 0;
        path[length] = '\0';
    } else {
        Dl_info info;
        // The loader may know the module by a relative path; realpath makes it absolute and fails
        // if the file is gone.
        if (dladdr(module, &info) == 0 || info.dli_fname == nullptr || realpath(info.dli_fname, path) == nullptr)
            return 0;
    }
    // Win32 truncates to the buffer and reports the size it wrote.
    const size_t length = strlen(path);
    // Keeps the last byte for the terminator: "/usr/lib" with size 5 becomes "/usr" and returns 4.
    const size_t copied = length < size ? length : size - 1;
    memcpy(buffer, path, copied);
    buffer[copied] = '\0';
    return static_cast<DWORD>(copied);
}

LONG InterlockedIncrement(volatile LONG* value)
{
    // Returns the value after the addition, as Win32 callers expect.
    return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}
