#include "ModuleHost.h"

#include <dlfcn.h>

#include <cstdio>

ModuleHost::ModuleHost()
{
    m_module = dlopen(KEL_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    if (m_module == nullptr) {
        fprintf(stderr, "cannot load %s: %s\n", KEL_MODULE_PATH, dlerror());
        return;
    }
    controlFactoryX = reinterpret_cast<PFN_ControlFactoryX>(dlsym(m_module, "ControlFactoryX"));
    controlSetEnvironment = reinterpret_cast<PFN_ControlSetEnvironment>(dlsym(m_module, "ControlSetEnvironment"));
    version = reinterpret_cast<PFN_Version>(dlsym(m_module, "Version"));
    preUnload = reinterpret_cast<PFN_KELPreUnload>(dlsym(m_module, "KELPreUnload"));
}

ModuleHost::~ModuleHost()
{
    if (m_module != nullptr)
        dlclose(m_module);
}

IUnknown* ModuleHost::createRenderer()
{
    IUnknown* object = nullptr;
    if (controlFactoryX == nullptr || controlFactoryX(KEL_CLASS_RENDERER, &object, 0) != 1)
        return nullptr;
    return object;
}
