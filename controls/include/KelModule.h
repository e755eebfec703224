// The module's four exports, for a host that loads libkelrenderogl2.so at run time. KelModuleLoader.h
// does the loading: it resolves these, checks the version and makes renderers.
#pragma once

#include "kelwin/types.h"

// The class id of the renderer; only the low 16 bits of a class id are compared.
enum { KEL_CLASS_RENDERER = 363 };

typedef int (*PFN_ControlFactoryX)(int classId, IUnknown** out, int reserved);
typedef int (*PFN_ControlSetEnvironment)(IUnknown* environment, int reserved);
typedef int (*PFN_Version)(int reserved, int* major, int* minor);
typedef void (*PFN_KELPreUnload)();

// What the module asks of the host's environment object: new identifiers.
KEL_DEFINE_IID(IID_IIdAllocator, 0x5EED6609, 0xFD99, 0x413B, 0x93, 0xC8, 0xF2, 0x14, 0xF5, 0x12, 0xE4, 0x94);

struct IIdAllocator : IUnknown {
    // A result of 0 or more means *outId holds a new identifier.
    virtual HRESULT STDMETHODCALLTYPE nextId(int* outId) = 0; // 3
};
