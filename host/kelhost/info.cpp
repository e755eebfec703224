// kelhost info: loads the module as a host does, creates one renderer and prints the module
// version and what the fresh renderer answers, one "name: value" per line.
#include "kelhost.h"

#include "IRenderer.h"
#include "KelModule.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

struct Feature {
    int id;
    const char* name;
};

constexpr Feature kFeatures[] = {
    {KEL_FEATURE_VRAM_BUDGET, "video-memory budget check"},
    {KEL_FEATURE_SLOW_FRAME_CHECK, "slow-frame check"},
    {KEL_FEATURE_RESERVED, "reserved"},
    {KEL_FEATURE_AVOID_RECT_SORTED, "avoid-rect method, set only"},
    {KEL_FEATURE_GDI_FONT_RENDERING, "GDI glyph rendering"},
    {KEL_FEATURE_SURFACE_MARKERS_FIRST, "surface markers first"},
};

template <typename T>
T* query(IUnknown* object, const IID& iid)
{
    void* face = nullptr;
    if (object->QueryInterface(iid, &face) != S_OK)
        return nullptr;
    return static_cast<T*>(face);
}

void printRenderer(IRenderer3* renderer, IRenderFeatures* features, IHardwareRendererErrorCodes* errors)
{
    printf("renderer type: %d\n", renderer->getRendererType());
    printf("renderer name: %s\n", renderer->getRendererName());
    for (int index = 0; index < 6; ++index)
        printf("property %d: %d\n", index, renderer->getProperty(index));
    printf("target mode: %d\n", renderer->getTargetMode());
    printf("renderer id: %d\n", renderer->getRendererId());
    printf("reserved value A: %d\n", renderer->getReservedValueA());
    printf("reserved value B: %d\n", renderer->getReservedValueB());
    printf("reserved value C: %d\n", renderer->getReservedValueC());
    printf("reserved flag: %s\n", renderer->getReservedFlag() ? "true" : "false");
    for (const Feature& feature : kFeatures) {
        const bool on = features->isFeatureEnabled(feature.id);
        printf("feature %d (%s): %s\n", feature.id, feature.name, on ? "on" : "off");
    }
    printf("error code: %d\n", errors->getErrorCode());
}

// Creates a renderer, prints it and releases every reference taken; false when it cannot.
bool showRenderer(PFN_ControlFactoryX factory)
{
    IUnknown* object = nullptr;
    if (factory(KEL_CLASS_RENDERER, &object, 0) != 1 || object == nullptr) {
        fprintf(stderr, "kelhost: the module created no renderer\n");
        return false;
    }
    auto* renderer = query<IRenderer3>(object, IID_IRenderer3);
    auto* features = query<IRenderFeatures>(object, IID_IRenderFeatures);
    auto* errors = query<IHardwareRendererErrorCodes>(object, IID_IHardwareRendererErrorCodes);
    const bool complete = renderer != nullptr && features != nullptr && errors != nullptr;
    if (complete)
        printRenderer(renderer, features, errors);
    else
        fprintf(stderr, "kelhost: the renderer lacks one of its interfaces\n");
    for (IUnknown* face : {static_cast<IUnknown*>(renderer), static_cast<IUnknown*>(features),
                           static_cast<IUnknown*>(errors), object}) {
        if (face != nullptr)
            face->Release();
    }
    return complete;
}

} // namespace

int runInfo(int argc, char** argv)
{
    const char* path = KEL_MODULE_DIR "/libkelrenderogl2.so";
    for (int i = 0; i < argc; ++i) {
        if (strcmp(argv[i], "--module") == 0 && i + 1 < argc) {
            path = argv[++i];
        } else {
            fprintf(stderr, "usage: kelhost info [--module PATH]\n");
            return 2;
        }
    }

    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        fprintf(stderr, "kelhost: cannot load %s: %s\n", path, dlerror());
        return 1;
    }
    auto factory = reinterpret_cast<PFN_ControlFactoryX>(dlsym(module, "ControlFactoryX"));
    auto version = reinterpret_cast<PFN_Version>(dlsym(module, "Version"));
    auto preUnload = reinterpret_cast<PFN_KELPreUnload>(dlsym(module, "KELPreUnload"));
    if (factory == nullptr || version == nullptr || preUnload == nullptr) {
        fprintf(stderr, "kelhost: %s lacks the module exports\n", path);
        dlclose(module);
        return 1;
    }

    int major = 0, minor = 0;
    version(0, &major, &minor);
    printf("module: %s\n", path);
    printf("version: %d.%d\n", major, minor);
    const bool shown = showRenderer(factory);
    preUnload();
    dlclose(module);
    return shown ? 0 : 1;
}
