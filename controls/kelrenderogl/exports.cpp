// The module's four exports, under their plain names. Everything else in the module is hidden.
#include "CRendererOgl.h"
#include "KelIdentifiers.h"
#include "KelLog.h"
#include "KelModule.h"
#include "KelVersion.h"

#include <atomic>
#include <new>

#define KEL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// The module's own handle, kept at load for Version. Threads of the host that load the module
// at once meet in the loader's lock, which no race checker sees.
std::atomic<HMODULE> s_module{nullptr};

__attribute__((constructor)) void onModuleLoad()
{
    s_module.store(KelModuleHandleOf(reinterpret_cast<const void*>(&onModuleLoad)), std::memory_order_relaxed);
}

// Unloading drops an environment the host did not release with KELPreUnload.
__attribute__((destructor)) void onModuleUnload()
{
    kelids::setEnvironment(nullptr);
}
} // namespace

KEL_EXPORT int ControlFactoryX(int classId, IUnknown** out, int)
{
    if (out == nullptr)
        return 0;
    if ((classId & 0xFFFF) != KEL_CLASS_RENDERER) {
        *out = nullptr;
        return 0;
    }
    kellog::readEnvironment();
    auto* renderer = new (std::nothrow) CRendererOgl();
    if (renderer == nullptr)
        return 0;
    renderer->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
    return 1;
}

KEL_EXPORT int ControlSetEnvironment(IUnknown* environment, int)
{
    kelids::setEnvironment(environment);
    return 1;
}

KEL_EXPORT int Version(int, int* major, int* minor)
{
    int versionMajor = KELRENDEROGL2_VERSION_MAJOR, versionMinor = KELRENDEROGL2_VERSION_MINOR;
    char path[257] = {};
    DWORD handle = 0;
    if (GetModuleFileNameA(s_module.load(std::memory_order_relaxed), path, sizeof(path) - 1) != 0) {
        const DWORD size = GetFileVersionInfoSizeA(path, &handle);
        char block[3000];
        void* fixed = nullptr;
        UINT length = 0;
        if (size != 0 && GetFileVersionInfoA(path, handle, size < sizeof(block) ? size : sizeof(block), block) &&
            VerQueryValueA(block, "\\", &fixed, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
            const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
            versionMajor = HIWORD(info->dwFileVersionMS);
            versionMinor = LOWORD(info->dwFileVersionMS);
        }
    }
    if (major != nullptr)
        *major = versionMajor;
    if (minor != nullptr)
        *minor = versionMinor;
    return 1;
}

KEL_EXPORT void KELPreUnload()
{
    kelids::setEnvironment(nullptr);
}
