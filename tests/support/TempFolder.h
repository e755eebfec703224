// A temporary folder of the test's own, made the process's temporary folder (TMPDIR) while it
// lives, so that the log and the system-information report land where the test can see them.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TempFolder {
public:
    TempFolder()
    {
        const char* base = getenv("TMPDIR");
        if (base != nullptr)
            m_savedTmpdir = base;
        std::string pattern = (m_savedTmpdir.empty() ? std::string("/tmp") : m_savedTmpdir) + "/keltest.XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
        setenv("TMPDIR", m_path.c_str(), 1);
    }
    ~TempFolder()
    {
        std::filesystem::remove_all(m_path);
        if (m_savedTmpdir.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", m_savedTmpdir.c_str(), 1);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The folder of the log file and of the report below the temporary folder.
    std::filesystem::path logFolder() const { return m_path / "Karvelund" / "log"; }
    std::filesystem::path logFile() const { return logFolder() / "kelgraph.log"; }
    std::filesystem::path reportFile() const { return logFolder() / "superinfo.log"; }
    // The report is only written into a file that already exists.
    void createEmptyReport() const
    {
        std::filesystem::create_directories(logFolder());
        std::ofstream(reportFile()).flush();
    }

private:
    std::string m_savedTmpdir;
    std::filesystem::path m_path;
};

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
