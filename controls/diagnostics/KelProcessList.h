// The running processes and the modules of the watched ones, for the system-information report.
//
// A lister watches a few executable names; a process is watched when its executable path
// contains one of them. Records are inserted at the front of their lists, so each list holds
// them newest discovery first. What cannot be read (other users' processes, kernel threads,
// processes that end during the walk) is skipped.
#pragma once

#include <list>
#include <optional>
#include <string>
#include <vector>

struct ProcessInfo {
    std::string pid;                  // unsigned decimal
    std::optional<std::string> name;  // the executable's path
    std::optional<std::string> description;
    std::optional<std::string> version;
    std::optional<std::string> company;
    std::string memory;               // "%ld KB" of the resident set; empty when unknown
};

struct ModuleInfo {
    std::string path;
    std::optional<std::string> description;
    std::optional<std::string> version;
    std::optional<std::string> company;
};

class listProcess {
public:
    explicit listProcess(std::vector<std::string> watchedNames);
    virtual ~listProcess();
    listProcess(const listProcess&) = delete;
    listProcess& operator=(const listProcess&) = delete;

    // Fills the two lists; false when the system offers no process list at all.
    virtual bool enumerate() = 0;
    virtual bool run();

    std::list<ProcessInfo> getProcesses() const { return m_processes; }
    std::list<ModuleInfo> getModules() const { return m_modules; }

protected:
    // Index of the first watched name that occurs in path (case-sensitive), or -1.
    int _findWatchedName(const std::string& path) const;
    // The description, version and company texts of a file's version information; all three
    // stay absent when the file carries none.
    static void _readVersionInfo(const std::string& path, std::optional<std::string>& description,
                                 std::optional<std::string>& version, std::optional<std::string>& company);

    std::vector<std::string> m_watchedNames;
    std::list<ProcessInfo> m_processes;
    std::list<ModuleInfo> m_modules;
};

// The lister on /proc: every process whose executable can be read, with its resident set size;
// the modules of a watched process are its executable and then the other files it has mapped,
// each path once.
class listProcessLinux : public listProcess {
public:
    using listProcess::listProcess;
    bool enumerate() override;
};
