// The system-information report as a host arms it: through slot 52 of a loaded renderer, then
// the renderer's own context creation and getVersion.
#include "FrameFixture.h"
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
    int armed = -1;
    FrameFixture w(64, 48, [&](const KelRendererObject& object) {
        armed = callSlot<int>(object.renderer, kEnableSysInfoCheck, true);
    });
    EXPECT_EQ(armed, 0);
    ASSERT_EQ(w.contextResult(), 0);
    IRenderer3* renderer = w.renderer();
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
}

TEST(SysInfoThroughTheModule, WithoutTheFileNothingIsCreated)
{
    TempFolder folder;
    FrameFixture w(64, 48, [](const KelRendererObject& object) {
        callSlot<int>(object.renderer, kEnableSysInfoCheck, true);
    });
    w.renderer()->getVersion();
    EXPECT_TRUE(fs::is_empty(folder.path()));
}
