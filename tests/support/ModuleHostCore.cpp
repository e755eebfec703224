/*
 * Builds renderers straight from the linked core: one method creates the object and takes its
 * identity, the other wraps that identity in a KelRendererObject.
 */
#include "CRendererOgl.h"
#include "ModuleHost.h"

#include <new>

IUnknown* ModuleHost::createRenderer()
{
    // nothrow turns a failed allocation into null, reported below.
    auto* renderer = new (std::nothrow) CRendererOgl();
    if (renderer == nullptr) {
        m_error = "the core created no renderer";
        return nullptr;
    }
    IUnknown* identity = nullptr;
    renderer->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    return identity;
}

KelRendererObject ModuleHost::createRendererObject()
{
    KelRendererObject object(createRenderer());
    if (!object)
        m_error = "the renderer lacks one of its interfaces";
    return object;
}
