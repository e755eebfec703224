// The system-information report file and its process report.
#define KEL_LOG_SOURCE "KelSysInfo"
#include "KelSysInfo.h"

#include "KelLog.h"
#include "KelPrivateFile.h"
#include "KelProcessList.h"

#include "kelwin/kernel.h"

#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <ctime>

namespace kelsysinfo {

std::atomic<bool> s_sysInfoCheckAvailable{true};

namespace {

// Opens the existing report for appending; null when it does not exist or is not where only
// this user could have put it (see KelPrivateFile.h).
FILE* openReport()
{
    const std::string path = reportPath();
    if (path.empty())
        return nullptr;
    const int fd = kelprivatefile::openForAppend(path.c_str(), 3, false);
    if (fd < 0)
        return nullptr;
    FILE* report = fdopen(fd, "a");
    // The stream takes over the descriptor only when fdopen succeeds; after a failure it must be
    // closed here or it would leak.
    if (report == nullptr)
        close(fd);
    return report;
}

// The file name of this process's executable: what the report watches for.
std::string executableName()
{
    char path[MAX_PATH + 1];
    if (GetModuleFileNameA(nullptr, path, sizeof(path)) == 0)
        return std::string();
    const char* name = strrchr(path, '/');
    return name != nullptr ? name + 1 : path;
}

void writeText(FILE* report, const char* format, const std::optional<std::string>& text)
{
    // A missing value drops the whole line with its label, while an empty one still prints the
    // label.
    if (text)
        fprintf(report, format, text->c_str());
}

} // namespace

bool claimReport(bool requested)
{
    // Renderers of several threads may ask at once; one of them gets the report.
    return requested && s_sysInfoCheckAvailable.exchange(false);
}

std::string reportPath()
{
    char folder[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof(folder), folder);
    if (length == 0 || length >= sizeof(folder))
        return std::string();
    // Cutting at the last separator drops the folder's trailing one.
    char* cut = strrchr(folder, '/');
    if (cut != nullptr)
        *cut = '\0';
    // "/tmp/" is cut to "/tmp" and gives "/tmp/Karvelund/log/superinfo.log".
    return std::string(folder) + "/Karvelund/log/superinfo.log";
}

bool appendLine(const char* format, ...)
{
    FILE* report = openReport();
    if (report == nullptr)
        return false;
    va_list arguments;
    va_start(arguments, format);
    const bool written = vfprintf(report, format, arguments) >= 0;
    va_end(arguments);
    // fclose stands left of && so that the file is closed even after a failed write. It also
    // flushes, so an error that shows only then gives false.
    return fclose(report) == 0 && written;
}

void writeReport(const char* versionText, int rendererId)
{
    KEL_LOG(kellog::kInfo, rendererId, "Running SysInfoCheck\n");
    FILE* report = openReport();
    if (report == nullptr)
        return;
    // fputs takes percent signs literally and adds no newline, so the text must end its own line.
    fputs(versionText != nullptr ? versionText : "", report);
    KEL_LOG(kellog::kInfo, rendererId, "Dumping process list\n");
    writeProcessReport(report);
    fclose(report);
}

void writeProcessReport(FILE* report)
{
    const std::string watchedName = executableName();

    const time_t now = time(nullptr);
    tm local;
    char stamp[64];
    if (localtime_r(&now, &local) != nullptr && strftime(stamp, sizeof(stamp), "%m/%d/%Y %H:%M:%S\n", &local) > 0)
        fputs(stamp, report);

    listProcessLinux lister({watchedName});
    // run comes before both getters, whose results fill the two lists below.
    lister.run();
    for (const ProcessInfo& process : lister.getProcesses()) {
        fprintf(report, "PID: %s\n", process.pid.c_str());
        writeText(report, "\tName: %s\n", process.name);
        writeText(report, "\tDesc: %s\n", process.description);
        writeText(report, "\tCompany: %s\n", process.company);
        writeText(report, "\tVersion: %s\n", process.version);
        fprintf(report, "\tMemory Used: %s\n", process.memory.c_str());
        fputs("\n", report);
    }
    fputs("\n", report);
    fprintf(report, "Module List for: %s\n", watchedName.c_str());
    for (const ModuleInfo& module : lister.getModules()) {
        fprintf(report, "\tModule Name: %s\n", module.path.c_str());
        writeText(report, "\tModule Desc: %s\n", module.description);
        writeText(report, "\tModule Company: %s\n", module.company);
        writeText(report, "\tModule Version: %s\n", module.version);
        fputs("\n", report);
    }
}

} // namespace kelsysinfo
