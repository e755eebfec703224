#include "KelIdentifiers.h"

#include "KelModule.h"
#include "kelwin/kernel.h"

namespace kelids {
namespace {
IUnknown* s_environment = nullptr;
volatile LONG s_nextLocalId = 499;
} // namespace

void setEnvironment(IUnknown* environment)
{
    if (environment == s_environment)
        return;
    if (environment != nullptr)
        environment->AddRef();
    if (s_environment != nullptr)
        s_environment->Release();
    s_environment = environment;
}

IUnknown* environment()
{
    return s_environment;
}

int nextLocalId()
{
    return InterlockedIncrement(&s_nextLocalId);
}

int allocateId()
{
    // Asked afresh every time: the host may swap its allocator between calls.
    if (s_environment != nullptr) {
        // Whatever comes back is used and released, whichever success code came with it.
        void* face = nullptr;
        s_environment->QueryInterface(IID_IIdAllocator, &face);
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
