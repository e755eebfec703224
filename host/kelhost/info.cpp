// kelhost info: loads the module as a host does, creates one renderer and prints the module
// version and what the fresh renderer answers, one "name: value" per line, then the faces the
// host's in-house face names are drawn in here, the window backend and the GL driver.
#include "command_line.h"
#include "kelhost.h"

#include "KelModuleLoader.h"
#include "KelRenderWindow.h"
#include "kelwin/registry.h"
#include "kelwin/text.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <string>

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
    // Property 0 reads 1 from the start, but lines are smoothed only once a host sets it.
    printf("property %d (line smoothing): %d, lines not smoothed until setProperty(%d, 1)\n",
           KEL_PROPERTY_LINE_SMOOTHING, renderer->getProperty(KEL_PROPERTY_LINE_SMOOTHING), KEL_PROPERTY_LINE_SMOOTHING);
    const char* const targetNames[] = {"target mode", "target left", "target top", "target right", "target bottom"};
    for (int index = KEL_PROPERTY_TARGET_MODE; index <= KEL_PROPERTY_TARGET_BOTTOM; ++index)
        printf("property %d (%s): %d\n", index, targetNames[index - KEL_PROPERTY_TARGET_MODE],
               renderer->getProperty(index));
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
    const int error = errors->getErrorCode();
    const char* const errorNames[] = {"none", "video memory exceeded", "slow frame"};
    printf("error code: %d (%s)\n", error, error >= 0 && error <= 2 ? errorNames[error] : "unknown");
}

// The file the system's font registry gives for a face, or an empty string.
std::string fontFile(const std::string& face)
{
    HKEY fonts = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", 0, KEY_READ,
                      &fonts) != ERROR_SUCCESS)
        return "";
    char path[2048] = {};
    DWORD type = 0, size = sizeof(path) - 1;
    const std::string name = face + " (TrueType)";
    const bool found = RegQueryValueExA(fonts, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(path), &size) ==
                           ERROR_SUCCESS &&
                       type == REG_SZ;
    RegCloseKey(fonts);
    return found ? std::string(path) : "";
}

// The host's in-house face names, the face the renderer's FTGL fonts draw each in (what the
// font cache stores, then the creation step's own replacements) and that face's file here.
void printFaces(IRenderer3* renderer)
{
    const char* const inHouse[] = {"KELGR57", "KELGR69",  "KELGR811", "KELE",        "KELGR46", "KELNM613",
                                   "KELNM816", "KELNM919", "KELN1230", "KELU",       "Small Fonts", "Gulim",
                                   "DFMincho-Lt", ""};
    const int id = 0x4B454C; // any ID: the fresh renderer has no fonts of its own
    for (const char* name : inHouse) {
        LOGFONTA desc = {};
        desc.lfHeight = 12;
        strncpy(desc.lfFaceName, name, sizeof(desc.lfFaceName) - 1);
        LOGFONTA stored = {};
        if (renderer->cacheFont(id, &desc) != 0 || !renderer->getCachedFont(id, &stored))
            continue;
        renderer->deleteFont(id);
        std::string face(stored.lfFaceName, strnlen(stored.lfFaceName, sizeof(stored.lfFaceName)));
        if (face == "KELU")
            face = "Arial";
        else if (face == "Gulim" || face == "DFMincho-Lt")
            face = "Arial Unicode MS";
        const std::string file = fontFile(face);
        printf("face \"%s\": %s, %s\n", name, face.c_str(), file.empty() ? "no file" : file.c_str());
    }
}

// Which backend windows get and which OpenGL driver draws them: a renderer in a small window
// of its own asks the driver inside a frame.
void printDisplay(KelModuleLoader& loader)
{
    printf("window backend: %s\n", KelGetWindowBackend() == KEL_BACKEND_X11 ? "X11" : "headless");
    KelRenderWindow window(loader, 16, 16);
    if (!window.error().empty() || window.beginFrame() != 0) {
        printf("GL renderer: none (%s)\n", window.error().c_str());
        return;
    }
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    printf("GL renderer: %s\n", renderer != nullptr ? renderer : "unknown");
    printf("GL version: %s\n", version != nullptr ? version : "unknown");
    window.endFrame();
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
    printf("narrow strings: code page %u\n", GetACP());
    const KelRendererObject object = loader.createRenderer();
    if (!object) {
        fprintf(stderr, "kelhost info: %s\n", loader.error().c_str());
        return 1;
    }
    printRenderer(object.renderer, object.features, object.errors);
    printFaces(object.renderer);
    printDisplay(loader);
    return 0;
}

} // namespace

KELHOST_COMMAND(info, "print the module version and a fresh renderer's answers", runInfo);
