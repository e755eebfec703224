// A print server of the test's own: Debian's cupsd started in a private folder with its own
// configuration, spool, state and socket, and CUPS_SERVER pointing at that socket while it
// lives. Its queues write what they are sent to files in the folder: each queue has a PPD that
// passes PDF through unchanged, so the file holds exactly the document the platform sent.
//
//     PrintServer server({{"kelfile", true, true}});
//     if (!server.running()) GTEST_SKIP() << server.error();
//     ... print to "kelfile" ...
//     ASSERT_TRUE(server.waitForJobs(10000));
//     std::string pdf = readFile(server.output("kelfile"));
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// The name is also the base name of the queue's PPD and output file, so it must work as a file
// name and be unique within one server.
struct PrintQueue {
    std::string name;
    bool isDefault = false;
    // False writes "Accepting No" into printers.conf: the queue is listed but refuses jobs.
    bool accepting = true;
    // What the queue's PPD gives as its defaults.
    std::string paper = "A4"; // A4 or Letter
    int dpi = 150; // 0: the PPD names no resolution
};

class PrintServer {
public:
    // Nothing is thrown for a missing cupsd or a failed start: the reason goes to m_error and
    // running() stays false, so callers check running() first.
    explicit PrintServer(std::vector<PrintQueue> queues) : m_queues(std::move(queues))
    {
        const char* base = getenv("TMPDIR");
        // An empty TMPDIR counts as unset. mkdtemp replaces the six X in place, so pattern holds
        // the real folder name afterwards.
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/kelcups.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            m_error = "no private folder for cupsd";
            return;
        }
        // Set only once the folder exists: a non-empty m_root tells the destructor that there is a
        // folder to remove, even if a later step fails.
        m_root = pattern;
        if (access(kCupsd, X_OK) != 0) {
            m_error = std::string(kCupsd) + " is not installed (scripts/setup.sh installs cups)";
            return;
        }
        writeConfiguration();
        const char* saved = getenv("CUPS_SERVER");
        // The text is copied because the setenv below may invalidate the pointer that getenv
        // returned.
        if (saved != nullptr)
            m_savedServer = saved;
        // Tells an unset variable from one set to an empty string, which m_savedServer alone
        // cannot.
        m_hadServer = saved != nullptr;
        setenv("CUPS_SERVER", socketPath().c_str(), 1);
        start();
    }
    ~PrintServer()
    {
        // cupsd has to be gone before its folder is removed, or it could still write files there.
        stop();
        if (m_hadServer)
            setenv("CUPS_SERVER", m_savedServer.c_str(), 1);
        else
            unsetenv("CUPS_SERVER");
        if (!m_root.empty())
            std::filesystem::remove_all(m_root);
    }
    // A copy would own the same process and folder, and both destructors would stop the one and
    // delete the other.
    PrintServer(const PrintServer&) = delete;
    PrintServer& operator=(const PrintServer&) = delete;

    // Tells what the last start() or stop() found; a cupsd that dies later still counts as running
    // until stop().
    bool running() const { return m_pid > 0; }
    const std::string& error() const { return m_error; }
    std::filesystem::path folder() const { return m_root; }
    std::string socketPath() const { return (m_root / "cups.sock").string(); }
    // The file the queue's device writes.
    std::filesystem::path output(const std::string& queue) const { return m_root / "out" / (queue + ".pdf"); }
    // Files waiting in the spool: documents of jobs not yet done.
    size_t spooledFiles() const
    {
        // CUPS names document files with a leading d and control files with a leading c:
        // d00001-001 is counted, c00001 is not. The iterator throws if the spool folder does not
        // exist, so this needs a written configuration.
        size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_root / "spool"))
            n += entry.path().filename().string().rfind("d", 0) == 0 ? 1 : 0;
        return n;
    }

    // Stops cupsd, waiting at most two seconds before it is killed.
    void stop()
    {
        // Also covers a second call and a start that failed, so that kill never gets -1, which
        // would signal every process it may reach.
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        int status = 0;
        // With WNOHANG, 0 means that the child still runs; its pid means that it has ended and
        // been reaped, which leaves the loop.
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(m_pid, SIGKILL);
                // SIGKILL cannot be ignored, so this blocking wait ends soon, and it keeps the
                // child from staying a zombie.
                waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Lets start() launch cupsd again on the same configuration and spool.
        m_pid = -1;
        // A killed cupsd has no chance to remove its socket file itself.
        unlink(socketPath().c_str());
    }

    // Starts cupsd and waits (at most five seconds) until its socket takes connections.
    bool start()
    {
        if (m_pid > 0)
            return true;
        // The paths are built before the fork: in a program with several threads the child may not
        // allocate memory, since another thread may have held the heap's lock at the fork.
        const std::string conf = (m_root / "cupsd.conf").string(), files = (m_root / "cups-files.conf").string(),
                          log = (m_root / "log" / "stderr").string();
        const pid_t pid = fork();
        if (pid == 0) {
            // O_APPEND keeps the output of earlier starts in the same log.
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (out >= 0) {
                dup2(out, 1);
                dup2(out, 2);
            }
            // -f keeps cupsd in the foreground, so the forked pid is the server itself and waitpid
            // and kill reach it. execl returns only when it fails.
            execl(kCupsd, kCupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
            // _exit skips the exit handlers and the buffered output inherited from the test
            // program; the parent sees the early end in its waiting loop.
            _exit(127);
        }
        if (pid < 0) {
            m_error = "cannot fork for cupsd";
            return false;
        }
        m_pid = pid;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // An early end is reported at once instead of after five seconds. waitpid has already
            // reaped the child, so m_pid is cleared without stop(), which could signal a reused
            // pid.
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                m_error = "cupsd stopped at its start: " + readText(m_root / "log" / "stderr") +
                          readText(m_root / "log" / "error_log");
                return false;
            }
            if (accepts())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        stop();
        m_error = "cupsd did not open its socket within five seconds";
        return false;
    }

    // Waits until no job is left in the spool (at most timeoutMs); cupsd removes a job's
    // document file when the job is done.
    bool waitForJobs(int timeoutMs) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            // An empty spool counts as done at the first look, so the job must be submitted before
            // the call. With a timeout of 0 the loop does not run and the answer is false.
            if (spooledFiles() == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Waits until the queue's file holds a whole PDF (at most timeoutMs).
    bool waitForOutput(const std::string& queue, int timeoutMs) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string text = readText(output(queue));
            // A missing file reads as empty text. The end marker alone could belong to an earlier
            // section of a PDF still being written, so the spool must be empty too.
            if (text.size() > 8 && text.find("%%EOF") != std::string::npos && spooledFiles() == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    static constexpr const char* kCupsd = "/usr/sbin/cupsd";

    static std::string readText(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // A connection proves that cupsd is listening, which the mere presence of the socket file
    // would not. It is closed without sending a request.
    bool accepts() const
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = socketPath();
        // The zeroed address and the size less one keep the path terminated. Linux gives sun_path
        // 108 bytes, so the whole socket path must fit in 107 characters, which limits the length
        // of TMPDIR.
        strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        return ok;
    }

    void writeConfiguration()
    {
        for (const char* sub : {"spool", "cache", "state", "tmp", "log", "ppd", "out"})
            std::filesystem::create_directories(m_root / sub);
        // cupsd runs its filters as lp, which must reach the spool and write the temporary files.
        chmod(m_root.c_str(), 0755);
        // chmod sets the exact mode, whereas folders made by create_directories lose the bits in
        // the process's umask.
        for (const char* sub : {"spool", "cache", "tmp", "out"})
            chmod((m_root / sub).c_str(), 0777);
        const std::string root = m_root.string();
        // Each path lies under the private root, apart from the system's own cupsd. FileDevice Yes
        // is needed because CUPS otherwise refuses the file: device URIs of these queues.
        std::ofstream(m_root / "cups-files.conf")
            << "ServerRoot " << root << "\nRequestRoot " << root << "/spool\nCacheDir " << root
            << "/cache\nStateDir " << root << "/state\nTempDir " << root << "/tmp\nErrorLog " << root
            << "/log/error_log\nAccessLog " << root << "/log/access_log\nPageLog " << root
            << "/log/page_log\nPrintcap " << root << "/printcap\nFileDevice Yes\nUser lp\nGroup lp\n"
            << "Sandboxing Relaxed\n";
        // Only the local socket is listened on, no network port. PreserveJobFiles No makes a
        // finished job's document disappear, which both waiting methods depend on. The policy asks
        // for no login, so tests can print and manage jobs as any user.
        std::ofstream(m_root / "cupsd.conf") << "Listen " << socketPath()
                                             << "\nBrowsing No\nLogLevel warn\nWebInterface No\n"
                                                "DefaultAuthType None\nPreserveJobFiles No\n"
                                                "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                                                "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n"
                                                "</Policy>\n";
        std::ofstream printers(m_root / "printers.conf");
        for (const PrintQueue& queue : m_queues) {
            printers << (queue.isDefault ? "<DefaultPrinter " : "<Printer ") << queue.name << ">\nInfo "
                     << queue.name << "\nDeviceURI file://" << output(queue.name).string()
                     << "\nState Idle\nAccepting " << (queue.accepting ? "Yes" : "No") << "\nShared No\n"
                     << (queue.isDefault ? "</DefaultPrinter>\n" : "</Printer>\n");
            writePpd(queue);
        }
        printers.close();
        chmod((m_root / "printers.conf").c_str(), 0600);
    }

    void writePpd(const PrintQueue& queue) const
    {
        // Quarter-inch margins: the printable area sits inside the page.
        std::ofstream ppd(m_root / "ppd" / (queue.name + ".ppd"));
        // The cupsFilter line accepts PDF at cost 0 and hands it to gziptoany, which copies it
        // without converting. Sizes are in points, 72 to the inch, so a quarter inch is 18: A4 of
        // 595 by 842 has the printable area 18 18 577 824. The paper name goes into three defaults
        // and must be one of the two sizes defined here.
        ppd << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
               "*LanguageEncoding: ISOLatin1\n*PCFileName: \"KELTEST.PPD\"\n*Manufacturer: \"Kel\"\n"
               "*Product: \"(Kel test file)\"\n*ModelName: \"Kel test file\"\n*ShortNickName: \"Kel test file\"\n"
               "*NickName: \"Kel test file\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
               "*ColorDevice: True\n*DefaultColorSpace: RGB\n*FileSystem: False\n*Throughput: \"1\"\n"
               "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
               "*cupsFilter: \"application/pdf 0 gziptoany\"\n"
               "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
               "*DefaultPageSize: "
            << queue.paper
            << "\n*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
               "*PageSize Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*CloseUI: *PageSize\n"
               "*DefaultImageableArea: "
            << queue.paper
            << "\n*ImageableArea A4/A4: \"18 18 577 824\"\n*ImageableArea Letter/US Letter: \"18 18 594 774\"\n"
               "*DefaultPaperDimension: "
            << queue.paper
            << "\n*PaperDimension A4/A4: \"595 842\"\n*PaperDimension Letter/US Letter: \"612 792\"\n";
        // The single choice is also the default: 150 gives "150dpi" in both places.
        if (queue.dpi > 0)
            ppd << "*OpenUI *Resolution/Resolution: PickOne\n*OrderDependency: 10 AnySetup *Resolution\n"
                   "*DefaultResolution: "
                << queue.dpi << "dpi\n*Resolution " << queue.dpi << "dpi/" << queue.dpi << " DPI: \"\"\n"
                << "*CloseUI: *Resolution\n";
    }

    std::vector<PrintQueue> m_queues;
    // Empty until the private folder has been made.
    std::filesystem::path m_root;
    std::string m_error;
    std::string m_savedServer;
    bool m_hadServer = false;
    // Positive only while a started cupsd has not been reaped; -1 otherwise.
    pid_t m_pid = -1;
};
