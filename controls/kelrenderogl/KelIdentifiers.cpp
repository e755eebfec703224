#include "KelIdentifiers.h"

#include "KelModule.h"
#include "kelwin/kernel.h"

#include <mutex>

namespace kelids {
namespace {
// The host may hand its environment over while renderers of other threads ask it for IDs: the
// lock guards the reference, and a renderer asks through a reference of its own.
std::mutex s_environmentLock;
IUnknown* s_environment = nullptr;
volatile LONG s_nextLocalId = 499;
} // namespace

void setEnvironment(IUnknown* environment)
{
    IUnknown* dropped = nullptr;
    {
        std::lock_guard<std::mutex> guard(s_environmentLock);
        if (environment == s_environment)
            return;
        if (environment != nullptr)
            environment->AddRef();
        dropped = s_environment;
        s_environment = environment;
    }
    if (dropped != nullptr)
        dropped->Release();
}

IUnknown* environment()
{
    std::lock_guard<std::mutex> guard(s_environmentLock);
    return s_environment;
}

int nextLocalId()
{
    return InterlockedIncrement(&s_nextLocalId);
}

int allocateId()
{
    // Asked afresh every time: the host may swap its allocator between calls.
    IUnknown* environment = nullptr;
    {
        std::lock_guard<std::mutex> guard(s_environmentLock);
        environment = s_environment;
        if (environment != nullptr)
            environment->AddRef();
    }
    if (environment != nullptr) {
        // Whatever comes back is used and released, whichever success code came with it.
        void* face = nullptr;
        environment->QueryInterface(IID_IIdAllocator, &face);
        environment->Release();
        if (face != nullptr) {
            auto* allocator = static_cast<IIdAllocator*>(face);
            int id = 0;
            const HRESULT hr = allocator->nextId(&id);
            allocator->Release();
            if (SUCCEEDED(hr))
                return id;
        }
    }
    return nextLocalId();
}

} // namespace kelids
