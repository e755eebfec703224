// The SDK's module loader as a host uses it: by name through the run path or by path, the four
// exports, the version check, renderers with their faces, and KELPreUnload when it goes.
#include "FakeUnknown.h"
#include "KelModuleLoader.h"
#include "kelwin/kelwin.h"

#include <gtest/gtest.h>

#include <string>

TEST(ModuleLoader, OpensTheModuleByNameOrPathAndReportsItsVersion)
{
    // By name, the test program's run path leads to the build's library folder.
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's dlopen interceptor becomes dlopen's caller, so the program's run path
    // does not apply; the name (the module's soname) then finds the module already loaded by path.
    KelModuleLoader byPath(KEL_MODULE_PATH);
#endif
    for (const char* module : {KELRENDEROGL2_MODULE_FILE, KEL_MODULE_PATH}) {
        KelModuleLoader loader(module);
        ASSERT_TRUE(loader.loaded()) << loader.error();
        EXPECT_EQ("", loader.error());
        EXPECT_EQ(KELRENDEROGL2_VERSION_MAJOR, loader.versionMajor()) << module;
        EXPECT_EQ(KELRENDEROGL2_VERSION_MINOR, loader.versionMinor()) << module;
        EXPECT_NE(nullptr, loader.controlSetEnvironment);
    }
}

TEST(ModuleLoader, RefusesWhatIsNotAUsableModuleWithAClearError)
{
    const std::string module = KEL_MODULE_PATH;
    const struct {
        const char* what;
        std::string path;
        int minMajor, minMinor;
        std::string error;
    } cases[] = {
        {"missing file", "/nonexistent/libkelrenderogl2.so", 10, 1203,
         "cannot open the module /nonexistent/libkelrenderogl2.so: "},
        {"a library without the exports", KEL_PLATFORM_PATH, 10, 1203,
         std::string(KEL_PLATFORM_PATH) + " is not the renderer module: it lacks the export ControlFactoryX"},
        {"older minor version", module, KELRENDEROGL2_VERSION_MAJOR, KELRENDEROGL2_VERSION_MINOR + 1,
         module + " is version " KELRENDEROGL2_VERSION "; this host needs " +
             std::to_string(KELRENDEROGL2_VERSION_MAJOR) + "." + std::to_string(KELRENDEROGL2_VERSION_MINOR + 1) +
             " or later"},
        {"older major version", module, KELRENDEROGL2_VERSION_MAJOR + 1, 0,
         module + " is version " KELRENDEROGL2_VERSION "; this host needs " +
             std::to_string(KELRENDEROGL2_VERSION_MAJOR + 1) + ".0 or later"},
    };
    for (const auto& c : cases) {
        KelModuleLoader loader(c.path, c.minMajor, c.minMinor);
        EXPECT_FALSE(loader.loaded()) << c.what;
        EXPECT_EQ(0u, loader.error().rfind(c.error, 0)) << c.what << ": " << loader.error();
        EXPECT_EQ(nullptr, loader.controlFactoryX) << c.what;
        // Asking for a renderer anyway keeps the reason the module did not load.
        EXPECT_FALSE(loader.createRenderer()) << c.what;
        EXPECT_EQ(0u, loader.error().rfind(c.error, 0)) << c.what << ": " << loader.error();
    }
    // A newer module serves a host built for an older one.
    EXPECT_TRUE(KelModuleLoader(module, KELRENDEROGL2_VERSION_MAJOR - 1, 9999).loaded());
    EXPECT_TRUE(KelModuleLoader(module, KELRENDEROGL2_VERSION_MAJOR, 0).loaded());
}

TEST(ModuleLoader, RendererComesWithItsFacesAndReleasesThemAll)
{
    KelModuleLoader loader(KEL_MODULE_PATH);
    ASSERT_TRUE(loader.loaded()) << loader.error();
    {
        KelRendererObject object = loader.createRenderer();
        ASSERT_TRUE(object) << loader.error();
        EXPECT_EQ(1, KelGetLiveCounts().gdiplusStarts);
        void* identity = nullptr;
        ASSERT_EQ(S_OK, object.renderer3D->QueryInterface(IID_IUnknown, &identity));
        EXPECT_EQ(object.identity, identity);
        object.identity->Release();
        EXPECT_STREQ("OpenGL", object.renderer->getRendererName());
        EXPECT_EQ(0, object.errors->getErrorCode());

        KelRendererObject moved = std::move(object);
        EXPECT_FALSE(object);
        EXPECT_TRUE(moved);
    }
    // The last renderer reference is gone, so GDI+ is shut down again.
    EXPECT_EQ(0, KelGetLiveCounts().gdiplusStarts);
}

TEST(ModuleLoader, GoingCallsPreUnloadWhileTheModuleStaysLoaded)
{
    FakeUnknown environment;
    KelModuleLoader keepsItLoaded(KEL_MODULE_PATH);
    {
        KelModuleLoader loader(KEL_MODULE_PATH);
        ASSERT_TRUE(loader.loaded());
        loader.controlSetEnvironment(&environment, 0);
        EXPECT_EQ(1, environment.refs);
    }
    EXPECT_EQ(0, environment.refs) << "KELPreUnload dropped the environment";

    // Closed without KELPreUnload, the module keeps the reference while it stays loaded.
    KelModuleLoader skips(KEL_MODULE_PATH);
    skips.controlSetEnvironment(&environment, 0);
    skips.closeWithoutPreUnload();
    EXPECT_FALSE(skips.loaded());
    EXPECT_EQ(1, environment.refs);
    keepsItLoaded.controlSetEnvironment(nullptr, 0);
    EXPECT_EQ(0, environment.refs);
}
