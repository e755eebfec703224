// The module of this build as a test program reaches it. A program takes one way, never both, so
// that it holds one copy of the module's process-wide state (log mask, identifier counter, GDI+
// start, font and image caches):
// - kelhostsupport: the module loaded the way a host loads it (the SDK's loader: dlopen, the four
//   exports, the version check), for tests of what a host sees;
// - kelcoresupport (KEL_TEST_CORE): renderers made from kelrenderogl_core linked into the
//   program, the way the module's factory makes them, for tests that reach a part's own units.
// Interface slots are called by their number in the object's table, so that tests check the
// binary contract itself.
#pragma once

#include "KelModuleLoader.h"

#include <cstddef>
#include <string>

#if KEL_TEST_CORE
class ModuleHost {
public:
    // Always: the core is part of the program.
    bool loaded() const { return true; }
    const std::string& error() const { return m_error; }

    // A new renderer's identity (host-control face) with one reference, as ControlFactoryX hands
    // it out.
    IUnknown* createRenderer();
    // A new renderer with its faces.
    KelRendererObject createRendererObject();

private:
    std::string m_error;
};
#else
class ModuleHost : public KelModuleLoader {
public:
    ModuleHost();

    // A new renderer's identity (host-control face) with one reference, or null.
    IUnknown* createRenderer() { return KelModuleLoader::createRenderer().release(); }
    // A new renderer with its faces.
    KelRendererObject createRendererObject() { return KelModuleLoader::createRenderer(); }
};
#endif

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
