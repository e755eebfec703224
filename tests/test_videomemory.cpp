// The adapter memory query, over sysfs trees of the test's own.
#include "KelVideoMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// 32 MiB, or 32 * 1024 * 1024 bytes.
constexpr uint32_t kFloor = 33554432u;

// A sysfs root with the given DRM entries: (card entry, its mem_info_vram_total text or null
// for an entry without one).
class FakeSysfs {
public:
    // A null total leaves the file out, while an empty string creates an empty file; the cases
    // below test both.
    explicit FakeSysfs(const std::vector<std::pair<const char*, const char*>>& cards)
    {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable string.
        std::string pattern = (fs::temp_directory_path() / "kelvram.XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            m_root = pattern;
        fs::create_directories(m_root / "class" / "drm");
        for (const auto& [card, total] : cards) {
            const fs::path device = m_root / "class" / "drm" / card / "device";
            fs::create_directories(device);
            if (total != nullptr)
                std::ofstream(device / "mem_info_vram_total") << total;
        }
    }
    ~FakeSysfs() { fs::remove_all(m_root); }
    std::string root() const { return m_root.string(); }

private:
    fs::path m_root;
};

struct MemoryCase {
    const char* label;
    std::vector<std::pair<const char*, const char*>> cards;
    uint32_t expected;
};

TEST(VideoMemory, FirstAdapterWithTheFloor)
{
    // Totals below the floor are raised to it and larger ones capped at 32 bits: 17179869184 is 2
    // to the 34th, so 0xFFFFFFFF is expected. Cards go by number, not text, which would put card10
    // before card2 and give 536870912. A first card without a total gives the floor, even if a
    // later card has one.
    const MemoryCase cases[] = {
        {"256 MiB", {{"card0", "268435456\n"}}, 268435456u},
        {"16 MiB gives the floor", {{"card0", "16777216\n"}}, kFloor},
        {"exactly 32 MiB", {{"card0", "33554432\n"}}, kFloor},
        {"one byte above the floor", {{"card0", "33554433\n"}}, 33554433u},
        {"beyond 32 bits saturates", {{"card0", "17179869184\n"}}, 0xFFFFFFFFu},
        {"no DRM adapter", {}, kFloor},
        {"adapter without a memory entry", {{"card0", nullptr}}, kFloor},
        {"unreadable text", {{"card0", "lots\n"}}, kFloor},
        {"trailing garbage", {{"card0", "268435456 bytes\n"}}, kFloor},
        {"empty entry", {{"card0", ""}}, kFloor},
        {"connectors are not adapters", {{"card0-DP-1", "268435456\n"}, {"card1", "536870912\n"}}, 536870912u},
        {"only the first adapter counts", {{"card1", nullptr}, {"card2", "536870912\n"}}, kFloor},
        {"cards in number order", {{"card10", "536870912\n"}, {"card2", "268435456\n"}}, 268435456u},
        {"render nodes are not adapters", {{"renderD128", "536870912\n"}}, kFloor},
    };
    for (const MemoryCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Built anew for each case and removed at the end of the loop body, so no card carries
        // over into the next.
        const FakeSysfs sysfs(c.cards);
        EXPECT_EQ(queryVideoMemorySize(sysfs.root().c_str()), c.expected);
    }
}

TEST(VideoMemory, MissingRootAndTheRealSystemKeepTheFloor)
{
    EXPECT_EQ(queryVideoMemorySize("/nonexistent/sysfs"), kFloor);
    EXPECT_EQ(queryVideoMemorySize(nullptr), kFloor);
    // The default root depends on the machine running the test, so only the lower bound can be
    // checked.
    EXPECT_GE(queryVideoMemorySize(), kFloor);
}

} // namespace
