// kelhost info: loads the module as a host does, creates one renderer and prints the module
// version and what the fresh renderer answers, one "name: value" per line.
#include "command_line.h"
#include "kelhost.h"

#include "KelModuleLoader.h"

#include <cstdio>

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

int runInfo(int argc, char** argv)
{
    std::string module;
    CommandLine cli("info", "[--module PATH]",
                    "Loads the module as a host does and prints its version and what a fresh renderer answers,\n"
                    "one \"name: value\" per line.");
    cli.module(&module);
    if (const auto status = cli.parse(argc, argv))
        return *status;

    KelModuleLoader loader(module);
    if (!loader.loaded()) {
        fprintf(stderr, "kelhost info: %s\n", loader.error().c_str());
        return 1;
    }
    printf("module: %s\n", module.c_str());
    printf("version: %d.%d\n", loader.versionMajor(), loader.versionMinor());
    printf("built for: %s\n", KELRENDEROGL2_VERSION);
    const KelRendererObject object = loader.createRenderer();
    if (!object) {
        fprintf(stderr, "kelhost info: %s\n", loader.error().c_str());
        return 1;
    }
    printRenderer(object.renderer, object.features, object.errors);
    return 0;
}

} // namespace

KELHOST_COMMAND(info, "print the module version and a fresh renderer's answers", runInfo);
