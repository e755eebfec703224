/// @file
/// The module's four exports, for a host that loads libkelrenderogl2.so.N at run time.
/// KelModuleLoader.h does the loading: it resolves these, checks the version and makes
/// renderers. The order a host follows: load; ControlSetEnvironment (at any time, again to
/// replace or drop the environment); ControlFactoryX for each renderer; Release of every
/// renderer reference; KELPreUnload; unload. Version may be called at any time.
#pragma once

#include "kelwin/types.h"

/// Class ids of ControlFactoryX.
enum {
    KEL_CLASS_RENDERER = 363, ///< the renderer; only the low 16 bits of a class id are compared
};

/// ControlFactoryX: makes a renderer.
/// @param classId KEL_CLASS_RENDERER; only its low 16 bits count
/// @param out receives the renderer's identity with one reference; null for another class id
/// @param reserved ignored
/// @return 1 when a renderer was made; 0 for a null out, another class id, or no memory.
typedef int (*PFN_ControlFactoryX)(int classId, IUnknown** out, int reserved);
/// ControlSetEnvironment: hands the module the host's environment object, which it keeps one
/// reference to and asks for IIdAllocator whenever IRenderer3::allocateId() runs.
/// @param environment the environment, or null to drop the one held
/// @param reserved ignored
/// @return 1, always.
typedef int (*PFN_ControlSetEnvironment)(IUnknown* environment, int reserved);
/// Version: the module's version, from its own version block.
/// @param reserved ignored
/// @param major,minor receive the version (10 and 1203 when the block cannot be read)
/// @return 1, always.
typedef int (*PFN_Version)(int reserved, int* major, int* minor);
/// KELPreUnload: drops the environment reference before the host unloads the module; harmless
/// when none is held or when called twice.
typedef void (*PFN_KELPreUnload)();

/// IIdAllocator, asked of the host's environment object.
KEL_DEFINE_IID(IID_IIdAllocator, 0x5EED6609, 0xFD99, 0x413B, 0x93, 0xC8, 0xF2, 0x14, 0xF5, 0x12, 0xE4, 0x94);

/// What the module asks of the host's environment object: new identifiers. Implemented by the
/// host; asked afresh at every allocation, never kept.
struct IIdAllocator : IUnknown {
    /// A new identifier.
    /// @param outId receives it
    /// @return 0 or more when outId holds a new identifier; a negative result makes the module
    /// take one from its own counter.
    virtual HRESULT STDMETHODCALLTYPE nextId(int* outId) = 0; // 3
};
