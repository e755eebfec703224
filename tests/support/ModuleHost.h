// The module of this build, loaded the way a host loads it (the SDK's loader: dlopen, the four
// exports, the version check), and interface slots called by their number in the object's table,
// so that tests check the binary contract itself.
#pragma once

#include "KelModuleLoader.h"

#include <cstddef>

class ModuleHost : public KelModuleLoader {
public:
    ModuleHost();

    // A new renderer's identity (host-control face) with one reference, or null.
    IUnknown* createRenderer() { return KelModuleLoader::createRenderer().release(); }
    // A new renderer with its faces.
    KelRendererObject createRendererObject() { return KelModuleLoader::createRenderer(); }
};

// The face that QueryInterface answers for iid, with a reference; null when refused.
template <typename T>
T* queryFace(IUnknown* object, const IID& iid)
{
    void* face = nullptr;
    if (object->QueryInterface(iid, &face) != S_OK)
        return nullptr;
    return static_cast<T*>(face);
}

// Calls slot `slot` of an interface through its table, as a host compiled elsewhere would.
template <typename R, typename... A>
R callSlot(void* face, size_t slot, A... args)
{
    using Fn = R (*)(void*, A...);
    Fn fn = reinterpret_cast<Fn>((*static_cast<void***>(face))[slot]);
    return fn(face, args...);
}
