// The SDL sample host on an X server of the test's own: the chart is drawn in SDL's window at
// its size, and a resize that SDL makes reaches the next frame.
#include "XServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

TEST(SdlHost, DrawsTheChartInSdlsWindowAndFollowsItsResize)
{
    XServer& server = XServer::forThisProcess();
    if (!server.running())
        GTEST_SKIP() << "no X server for this test: " << server.error();
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // The sample's own leaks are SDL's and Xlib's; the layer's are the other tests' business.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    const std::string picture = testing::TempDir() + "kelhost-sdl.png";
    const std::string command = std::string(KEL_SDL_HOST) + " --frames 6 --resize 500x300 --out " + picture;
    FILE* run = popen(command.c_str(), "r");
    ASSERT_NE(run, nullptr);
    std::string output;
    char line[256];
    while (fgets(line, sizeof(line), run) != nullptr)
        output += line;
    const int status = pclose(run);
    ASSERT_EQ(0, status) << output;
    EXPECT_NE(std::string::npos, output.find("frame 1: 800x500\n")) << output;
    EXPECT_NE(std::string::npos, output.find("frame 6: 500x300\n")) << output;
    FILE* png = fopen(picture.c_str(), "rb");
    ASSERT_NE(png, nullptr);
    unsigned char signature[8] = {};
    EXPECT_EQ(8u, fread(signature, 1, 8, png));
    fclose(png);
    EXPECT_EQ(0x89, signature[0]);
    EXPECT_EQ('P', signature[1]);
    remove(picture.c_str());
}
