// The log and the report land only in folders and files of the current user that nobody else
// may write, reached without following any link: anything another user could have planted in
// the shared temporary folder is treated as a missing file.
#include "KelLog.h"
#include "KelSysInfo.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace fs = std::filesystem;

namespace {

// Another user, for the cases that need files of someone else (only root can make them).
const uid_t kOtherUser = 65534;

enum class Plant { nothing, folderLink, logFolderLink, foreignFolder, openFolder, foreignFile, openFile, hardLink };

struct Case {
    const char* name;
    Plant plant;
    bool written;
};

const Case kCases[] = {
    {"folders and file of our own", Plant::nothing, true},
    {"the Karvelund folder a link to another", Plant::folderLink, false},
    {"the log folder a link to another", Plant::logFolderLink, false},
    {"a folder of another user", Plant::foreignFolder, false},
    {"a folder that others may write", Plant::openFolder, false},
    {"a file of another user", Plant::foreignFile, false},
    {"a file that others may write", Plant::openFile, false},
    {"a file with a second, hard link", Plant::hardLink, false},
};

// Lays out the log folder below temp as the case has it, with the file `name` in it; what a
// link leads to lies in `elsewhere`, which must stay untouched.
void plant(const TempFolder& temp, Plant what, const std::string& name, const fs::path& elsewhere)
{
    fs::create_directories(elsewhere / "Karvelund" / "log");
    std::ofstream(elsewhere / "Karvelund" / "log" / name).flush();
    switch (what) {
    case Plant::folderLink:
        fs::create_directory_symlink(elsewhere / "Karvelund", temp.path() / "Karvelund");
        return;
    case Plant::logFolderLink:
        fs::create_directories(temp.path() / "Karvelund");
        fs::create_directory_symlink(elsewhere / "Karvelund" / "log", temp.logFolder());
        return;
    case Plant::hardLink:
        fs::create_directories(temp.logFolder());
        fs::create_hard_link(elsewhere / "Karvelund" / "log" / name, temp.logFolder() / name);
        chmod((temp.logFolder() / name).c_str(), 0600);
        return;
    default: break;
    }
    fs::create_directories(temp.logFolder());
    chmod((temp.path() / "Karvelund").c_str(), 0700);
    chmod(temp.logFolder().c_str(), 0700);
    const fs::path file = temp.logFolder() / name;
    std::ofstream(file).flush();
    chmod(file.c_str(), 0600);
    if (what == Plant::foreignFolder) {
        ASSERT_EQ(chown((temp.path() / "Karvelund").c_str(), kOtherUser, kOtherUser), 0);
    }
    if (what == Plant::openFolder)
        chmod(temp.logFolder().c_str(), 0777);
    if (what == Plant::foreignFile) {
        ASSERT_EQ(chown(file.c_str(), kOtherUser, kOtherUser), 0);
    }
    if (what == Plant::openFile)
        chmod(file.c_str(), 0666);
}

bool needsAnotherUser(Plant what) { return what == Plant::foreignFolder || what == Plant::foreignFile; }

TEST(PrivateFiles, LogFileOnlyWhereNoOtherUserCouldHavePutIt)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        if (needsAnotherUser(c.plant) && geteuid() != 0)
            continue;
        TempFolder temp;
        const fs::path elsewhere = temp.path() / "elsewhere";
        plant(temp, c.plant, "kelgraph.log", elsewhere);
        kellog::setMask(static_cast<int>(0x80000060u));
        kellog::writeNoId(kellog::kTrace, "test", 1, "Test::record", "record %d\n", 7);
        kellog::setMask(0);
        EXPECT_EQ(readFile(temp.logFile()), c.written ? "record 7\n" : "");
        EXPECT_EQ(readFile(elsewhere / "Karvelund" / "log" / "kelgraph.log"), "");
    }
}

TEST(PrivateFiles, ReportOnlyWhereNoOtherUserCouldHavePutIt)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        if (needsAnotherUser(c.plant) && geteuid() != 0)
            continue;
        TempFolder temp;
        const fs::path elsewhere = temp.path() / "elsewhere";
        plant(temp, c.plant, "superinfo.log", elsewhere);
        EXPECT_EQ(kelsysinfo::appendLine("Creating Context for %04x\n", 0x1234u), c.written);
        EXPECT_EQ(readFile(temp.reportFile()), c.written ? "Creating Context for 1234\n" : "");
        EXPECT_EQ(readFile(elsewhere / "Karvelund" / "log" / "superinfo.log"), "");
    }
}

// A missing log file is made private to the user; a missing report is never made.
TEST(PrivateFiles, MissingFilesInOurOwnFolder)
{
    TempFolder temp;
    fs::create_directories(temp.logFolder());
    EXPECT_FALSE(kelsysinfo::appendLine("line\n"));
    EXPECT_FALSE(fs::exists(temp.reportFile()));
    kellog::setMask(static_cast<int>(0x80000060u));
    kellog::writeNoId(kellog::kTrace, "test", 1, "Test::record", "first\n");
    kellog::setMask(0);
    struct stat info;
    ASSERT_EQ(stat(temp.logFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_uid, geteuid());
}

} // namespace
