// The system-information report: the file that must already exist, the once-per-process claim,
// the report's line formats over this machine's real processes, and texts with percent signs.
#include "KelLog.h"
#include "KelProcessList.h"
#include "KelSysInfo.h"
#include "TempFolder.h"

#include "kelwin/version_block.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// This test program carries version information of its own, with texts that a format string
// would misread.
KELWIN_VERSION_BLOCK(test_sysinfo_version, 1, 2, 3, 4, 0x0409, 0x04B0,
                     "FileDescription\0Report test 100%s sure %n\0"
                     "CompanyName\0Karvelund %d%%\0"
                     "FileVersion\0" "1.2.3.4\0");

namespace {

const char* const kOwnDescription = "Report test 100%s sure %n";
const char* const kOwnCompany = "Karvelund %d%%";
const char* const kOwnVersion = "1.2.3.4";

std::string ownExecutable() { return fs::read_symlink("/proc/self/exe").string(); }

struct ReportBlock {
    std::map<std::string, std::string> fields; // "Name", "Desc"... without tab and colon
    std::vector<std::string> order;
};

// The report as its line formats allow it and nothing else: the time line, the process blocks,
// the module list header and the module blocks. Failures are recorded in `error`.
struct ParsedReport {
    std::string time;
    std::vector<ReportBlock> processes; // "PID" first in each
    std::string watchedName;
    std::vector<ReportBlock> modules;
    std::string error;
};

ParsedReport parseReport(const std::string& text)
{
    ParsedReport report;
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    if (text.empty() || text.back() != '\n') {
        report.error = "report does not end with a line end";
        return report;
    }
    size_t at = 0;
    auto fail = [&](const std::string& why) {
        report.error = why + " at line " + std::to_string(at + 1) + ": " + (at < lines.size() ? lines[at] : "<end>");
        return report;
    };
    // Reads "\t<prefix><key>: value" lines whose keys come in the given order, each at most once.
    auto readFields = [&](ReportBlock& block, const std::vector<std::string>& keys, const std::string& prefix) {
        size_t next = 0;
        while (at < lines.size() && !lines[at].empty()) {
            const std::string& line = lines[at];
            bool matched = false;
            for (size_t k = next; k < keys.size() && !matched; ++k) {
                const std::string lead = "\t" + prefix + keys[k] + ": ";
                if (line.compare(0, lead.size(), lead) == 0) {
                    block.fields[keys[k]] = line.substr(lead.size());
                    block.order.push_back(keys[k]);
                    next = k + 1;
                    matched = true;
                }
            }
            if (!matched)
                return false;
            ++at;
        }
        return at < lines.size();
    };

    int month, day, year, hour, minute, second;
    char extra;
    if (lines.empty() || sscanf(lines[0].c_str(), "%2d/%2d/%4d %2d:%2d:%2d%c", &month, &day, &year, &hour, &minute,
                                &second, &extra) != 6 ||
        lines[0].size() != 19 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
        second > 60)
        return fail("no time line");
    report.time = lines[at++];
    while (at < lines.size() && lines[at].compare(0, 5, "PID: ") == 0) {
        ReportBlock block;
        block.fields["PID"] = lines[at++].substr(5);
        block.order.push_back("PID");
        if (!readFields(block, {"Name", "Desc", "Company", "Version", "Memory Used"}, ""))
            return fail("bad process line");
        if (block.fields.count("Memory Used") == 0)
            return fail("process block without memory line");
        ++at;
        report.processes.push_back(block);
    }
    if (at + 1 >= lines.size() || !lines[at].empty() || lines[at + 1].compare(0, 17, "Module List for: ") != 0)
        return fail("no module list header");
    report.watchedName = lines[at + 1].substr(17);
    at += 2;
    while (at < lines.size()) {
        ReportBlock block;
        if (lines[at].compare(0, 14, "\tModule Name: ") != 0)
            return fail("module block without name");
        if (!readFields(block, {"Module Name", "Module Desc", "Module Company", "Module Version"}, "") ||
            block.order.empty() || block.order[0] != "Module Name")
            return fail("bad module line");
        ++at;
        report.modules.push_back(block);
    }
    return report;
}

std::string field(const ReportBlock& block, const std::string& key)
{
    const auto found = block.fields.find(key);
    return found != block.fields.end() ? found->second : "<absent>";
}

const ReportBlock* findProcess(const ParsedReport& report, pid_t pid)
{
    for (const ReportBlock& block : report.processes)
        if (field(block, "PID") == std::to_string(pid))
            return &block;
    return nullptr;
}

bool isMemoryText(const std::string& text)
{
    size_t digits = 0;
    while (digits < text.size() && isdigit(static_cast<unsigned char>(text[digits])))
        ++digits;
    return digits > 0 && text.substr(digits) == " KB";
}

// A child process running a program without version information, alive until destroyed.
class SleepingChild {
public:
    explicit SleepingChild(const std::string& program = "/bin/sleep")
    {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            execl(program.c_str(), "sleep", "60", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        // The pipe closes on the exec: from then on the child runs the new program.
        char byte;
        while (read(ready[0], &byte, 1) > 0) {
        }
        close(ready[0]);
    }
    ~SleepingChild()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

TEST(SysInfo, ClaimIsOncePerProcess)
{
    EXPECT_TRUE(kelsysinfo::s_sysInfoCheckAvailable);
    EXPECT_FALSE(kelsysinfo::claimReport(false));
    EXPECT_TRUE(kelsysinfo::s_sysInfoCheckAvailable);
    EXPECT_TRUE(kelsysinfo::claimReport(true));
    EXPECT_FALSE(kelsysinfo::s_sysInfoCheckAvailable);
    EXPECT_FALSE(kelsysinfo::claimReport(true));
    EXPECT_FALSE(kelsysinfo::claimReport(false));
}

TEST(SysInfo, ReportPathBelowTheTemporaryFolder)
{
    TempFolder temp;
    EXPECT_EQ(fs::path(kelsysinfo::reportPath()), temp.reportFile());
    setenv("TMPDIR", (temp.path().string() + "/").c_str(), 1);
    EXPECT_EQ(kelsysinfo::reportPath(), temp.path().string() + "/Karvelund/log/superinfo.log");
    setenv("TMPDIR", ("/" + std::string(300, 'd')).c_str(), 1);
    EXPECT_EQ(kelsysinfo::reportPath(), "");
    EXPECT_FALSE(kelsysinfo::appendLine("Creating Context for %04x\n", 1u));
}

TEST(SysInfo, WithoutTheFileNothingIsWrittenOrCreated)
{
    TempFolder temp;
    EXPECT_FALSE(kelsysinfo::appendLine("Creating Context for %04x\n", 0x12u));
    kelsysinfo::writeReport("OpenGL Version : 4.5\n\n", 1);
    EXPECT_TRUE(fs::is_empty(temp.path()));

    fs::create_directories(temp.logFolder());
    EXPECT_FALSE(kelsysinfo::appendLine("Creating Context for %04x\n", 0x12u));
    kelsysinfo::writeReport("OpenGL Version : 4.5\n\n", 1);
    EXPECT_TRUE(fs::is_empty(temp.logFolder()));
}

TEST(SysInfo, SymbolicLinkInPlaceOfTheFileIsNotFollowed)
{
    TempFolder temp;
    fs::create_directories(temp.logFolder());
    const fs::path existing = temp.path() / "existing.txt";
    std::ofstream(existing) << "keep\n";
    const fs::path missing = temp.path() / "missing.txt";
    for (const fs::path& target : {existing, missing}) {
        SCOPED_TRACE(target.string());
        fs::remove(temp.reportFile());
        fs::create_symlink(target, temp.reportFile());
        EXPECT_FALSE(kelsysinfo::appendLine("Creating Context for %04x\n", 0x12u));
        kelsysinfo::writeReport("OpenGL Version : 4.5\n\n", 1);
    }
    EXPECT_EQ(readFile(existing), "keep\n");
    EXPECT_FALSE(fs::exists(missing));
}

TEST(SysInfo, ContextLinesAreAppendedToAnExistingFile)
{
    TempFolder temp;
    temp.createEmptyReport();
    EXPECT_TRUE(kelsysinfo::appendLine("Creating Context for %04x\n", 0x1a2bu));
    EXPECT_TRUE(kelsysinfo::appendLine("Context Successful = %04x\n\n", 0u));
    EXPECT_EQ(readFile(temp.reportFile()), "Creating Context for 1a2b\nContext Successful = 0000\n\n");
}

// A renderer's part in the report, wired as the report's header describes.
struct ReportingRenderer {
    int rendererId;
    bool m_sysInfoCheck = false;
    void enableSysInfoCheck(bool enable)
    {
        if (kelsysinfo::claimReport(enable))
            m_sysInfoCheck = true;
    }
    void getVersion(const char* versionText)
    {
        if (m_sysInfoCheck) {
            m_sysInfoCheck = false;
            kelsysinfo::writeReport(versionText, rendererId);
        }
    }
};

// Two renderers ask; the first one's first getVersion writes the one report.
TEST(SysInfo, OneReportPerProcessInTheReportsLineFormats)
{
    TempFolder temp;
    temp.createEmptyReport();
    SleepingChild child;
    ASSERT_GT(child.pid(), 0);

    ReportingRenderer first{5};
    ReportingRenderer second{6};
    first.enableSysInfoCheck(true);
    second.enableSysInfoCheck(true);
    kellog::setMask(0x20);
    testing::internal::CaptureStderr();
    const char* const versionText =
        "OpenGL Vendor : Mesa\nOpenGL Renderer : llvmpipe 100%s %n\nOpenGL Version : 4.5 (Compatibility Profile)\n\n";
    first.getVersion(versionText);
    const std::string log = testing::internal::GetCapturedStderr();

    const std::string text = readFile(temp.reportFile());
    ASSERT_EQ(text.compare(0, strlen(versionText), versionText), 0) << text.substr(0, 200);
    const ParsedReport report = parseReport(text.substr(strlen(versionText)));
    ASSERT_EQ(report.error, "");

    // Each process once.
    std::map<std::string, int> seen;
    for (const ReportBlock& block : report.processes)
        EXPECT_EQ(++seen[field(block, "PID")], 1) << field(block, "PID");

    // This process, with its version texts and memory use.
    const ReportBlock* own = findProcess(report, getpid());
    ASSERT_NE(own, nullptr);
    const std::vector<std::string> ownOrder = {"PID", "Name", "Desc", "Company", "Version", "Memory Used"};
    EXPECT_EQ(own->order, ownOrder);
    EXPECT_EQ(field(*own, "Name"), ownExecutable());
    EXPECT_EQ(field(*own, "Desc"), kOwnDescription);
    EXPECT_EQ(field(*own, "Company"), kOwnCompany);
    EXPECT_EQ(field(*own, "Version"), kOwnVersion);
    EXPECT_TRUE(isMemoryText(field(*own, "Memory Used"))) << field(*own, "Memory Used");

    // A program without version information shows only its PID, name and memory.
    const ReportBlock* sleeping = findProcess(report, child.pid());
    ASSERT_NE(sleeping, nullptr);
    const std::vector<std::string> bareOrder = {"PID", "Name", "Memory Used"};
    EXPECT_EQ(sleeping->order, bareOrder);
    EXPECT_EQ(fs::path(field(*sleeping, "Name")).filename(), "sleep");

    // The modules of the processes running this program: the program itself with its texts,
    // and the libraries it has mapped.
    EXPECT_EQ(report.watchedName, fs::path(ownExecutable()).filename().string());
    bool ownModule = false;
    bool libraryModule = false;
    for (const ReportBlock& module : report.modules) {
        const std::string path = field(module, "Module Name");
        if (path == ownExecutable()) {
            ownModule = true;
            EXPECT_EQ(field(module, "Module Desc"), kOwnDescription);
            EXPECT_EQ(field(module, "Module Company"), kOwnCompany);
            EXPECT_EQ(field(module, "Module Version"), kOwnVersion);
        }
        if (path.find("libc.so") != std::string::npos) {
            libraryModule = true;
            EXPECT_EQ(module.order.size(), 1u);
        }
    }
    EXPECT_TRUE(ownModule);
    EXPECT_TRUE(libraryModule);

    // The log records of the report, with the renderer's id.
    const size_t running = log.find("][5] KelSysInfo:");
    ASSERT_NE(running, std::string::npos) << log;
    EXPECT_NE(log.find(":writeReport Running SysInfoCheck\n", running), std::string::npos) << log;
    EXPECT_GT(log.find(":writeReport Dumping process list\n"), log.find("Running SysInfoCheck")) << log;

    // Neither the second renderer nor a later getVersion of the first writes anything more.
    second.getVersion(versionText);
    first.getVersion(versionText);
    EXPECT_EQ(readFile(temp.reportFile()), text);
}

// The lister watches by substring of the executable path and keeps its records newest first.
class ListerProbe : public listProcessLinux {
public:
    using listProcessLinux::listProcessLinux;
    using listProcess::_findWatchedName;
};

TEST(SysInfo, ListerWatchesBySubstringAndListsNewestFirst)
{
    ListerProbe names({"", "kelrender", "Kelrenderogl2"});
    EXPECT_EQ(names._findWatchedName("/opt/app/libkelrenderogl2.so"), 1);
    EXPECT_EQ(names._findWatchedName("/opt/app/other"), -1);
    EXPECT_EQ(names._findWatchedName("/opt/app/Kelrenderogl2"), 2);

    // The listing watches a program that only this test runs, by the name of its folder: other
    // processes of this test program, and of programs whose names contain its name, may start
    // and end beside it at any time.
    TempFolder temp;
    const fs::path program = temp.path() / "sleep";
    fs::copy_file("/bin/sleep", program);
    SleepingChild child(program.string());
    ASSERT_GT(child.pid(), 0);
    ListerProbe lister({temp.path().filename().string()});
    ASSERT_TRUE(lister.run());
    const std::list<ProcessInfo> processes = lister.getProcesses();
    ASSERT_FALSE(processes.empty());
    unsigned long previous = 0;
    bool first = true;
    bool ownListed = false;
    bool childListed = false;
    for (const ProcessInfo& process : processes) {
        const unsigned long pid = std::stoul(process.pid);
        if (!first) {
            EXPECT_LT(pid, previous);
        }
        previous = pid;
        first = false;
        ownListed = ownListed || pid == static_cast<unsigned long>(getpid());
        childListed = childListed || pid == static_cast<unsigned long>(child.pid());
    }
    EXPECT_TRUE(ownListed);
    EXPECT_TRUE(childListed);
    // The first module discovered, the executable of the watched process, is the last one
    // listed, and once; nothing of unwatched processes is listed.
    const std::list<ModuleInfo> modules = lister.getModules();
    ASSERT_FALSE(modules.empty());
    EXPECT_EQ(modules.back().path, program.string());
    size_t programEntries = 0;
    for (const ModuleInfo& module : modules) {
        programEntries += module.path == program.string() ? 1 : 0;
        EXPECT_NE(module.path, ownExecutable());
    }
    EXPECT_EQ(programEntries, 1u);
}

} // namespace
