// The system-information report as a host arms it: through slot 52 of a loaded renderer, then
// the renderer's own context creation and getVersion.
#include "RendererTestSupport.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr size_t kEnableSysInfoCheck = 52;

} // namespace

TEST(SysInfoThroughTheModule, ArmedRendererWritesContextLinesVersionAndItsOwnModule)
{
    TempFolder folder;
    folder.createEmptyReport();
    ModuleHost host;
    ASSERT_TRUE(host.loaded());
    IUnknown* object = host.createRenderer();
    ASSERT_NE(object, nullptr);
    IRenderer3* renderer = queryFace<IRenderer3>(object, IID_IRenderer3);
    EXPECT_EQ(callSlot<int>(renderer, kEnableSysInfoCheck, true), 0);

    HWND window = CreateWindowExA(0, "KelTest", "", WS_OVERLAPPEDWINDOW, 0, 0, 64, 48, nullptr, nullptr, nullptr,
                                  nullptr);
    renderer->initialize(window);
    renderer->setTargetMode(KEL_TARGET_WINDOW);
    ASSERT_EQ(renderer->initializeContext(), 0);
    const std::string version = renderer->getVersion();
    renderer->getVersion();

    const std::string text = readFile(folder.reportFile());
    ASSERT_EQ(text.rfind("Creating Context for ", 0), 0u) << text.substr(0, 200);
    EXPECT_NE(text.find("\nContext Successful = "), std::string::npos);
    // The version text of the renderer's first getVersion (context creation already asked for it,
    // so it has the vendor and renderer lines), written once: later calls write nothing.
    const size_t versionAt = text.find("\n\nOpenGL Vendor : ");
    ASSERT_NE(versionAt, std::string::npos) << text.substr(0, 300);
    EXPECT_NE(text.find("OpenGL Renderer : ", versionAt), std::string::npos);
    EXPECT_EQ(text.find("OpenGL Vendor : ", versionAt + 3), std::string::npos);
    EXPECT_NE(text.find(version, versionAt), std::string::npos);
    // The test program is the watched process; the module it loaded is among its modules, with
    // the texts of the module's version block.
    const std::string module = fs::canonical(KEL_MODULE_PATH).string();
    const size_t moduleAt = text.find("\tModule Name: " + module + "\n");
    ASSERT_NE(moduleAt, std::string::npos) << module;
    const std::string moduleRecord = text.substr(moduleAt, text.find("\n\n", moduleAt) - moduleAt);
    EXPECT_NE(moduleRecord.find("\tModule Desc: KEL OpenGL renderer\n"), std::string::npos) << moduleRecord;
    EXPECT_NE(moduleRecord.find("\tModule Version: " KELRENDEROGL2_FILE_VERSION), std::string::npos) << moduleRecord;

    // A second renderer of the process asks in vain.
    IUnknown* second = host.createRenderer();
    IRenderer3* secondRenderer = queryFace<IRenderer3>(second, IID_IRenderer3);
    callSlot<int>(secondRenderer, kEnableSysInfoCheck, true);
    secondRenderer->getVersion();
    EXPECT_EQ(readFile(folder.reportFile()), text);

    secondRenderer->Release();
    second->Release();
    renderer->Release();
    object->Release();
    DestroyWindow(window);
}

TEST(SysInfoThroughTheModule, WithoutTheFileNothingIsCreated)
{
    TempFolder folder;
    ModuleHost host;
    IUnknown* object = host.createRenderer();
    IRenderer3* renderer = queryFace<IRenderer3>(object, IID_IRenderer3);
    callSlot<int>(renderer, kEnableSysInfoCheck, true);
    HWND window = CreateWindowExA(0, "KelTest", "", WS_OVERLAPPEDWINDOW, 0, 0, 64, 48, nullptr, nullptr, nullptr,
                                  nullptr);
    renderer->initialize(window);
    renderer->setTargetMode(KEL_TARGET_WINDOW);
    renderer->initializeContext();
    renderer->getVersion();
    EXPECT_TRUE(fs::is_empty(folder.path()));
    renderer->Release();
    object->Release();
    DestroyWindow(window);
}
