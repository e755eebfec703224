// Loads the module the way a host does (dlopen and the four exports) and calls interface slots
// by their number in the object's table, so that tests check the binary contract itself.
#pragma once

#include "KelModule.h"

#include <cstddef>

class ModuleHost {
public:
    ModuleHost();
    ~ModuleHost();
    ModuleHost(const ModuleHost&) = delete;
    ModuleHost& operator=(const ModuleHost&) = delete;

    bool loaded() const { return m_module != nullptr; }

    PFN_ControlFactoryX controlFactoryX = nullptr;
    PFN_ControlSetEnvironment controlSetEnvironment = nullptr;
    PFN_Version version = nullptr;
    PFN_KELPreUnload preUnload = nullptr;

    // A new renderer's identity (host-control face) with one reference, or null.
    IUnknown* createRenderer();

private:
    void* m_module = nullptr;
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
