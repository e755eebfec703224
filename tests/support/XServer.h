// An X server of the test's own: Xvfb on a display number it picks itself (-displayfd), started
// at the first use in the process and stopped when the process ends. Only this process is
// pointed at it (DISPLAY is set here, never for the test run), so every other test stays
// headless. Header-only.
#pragma once


#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

class XServer {
public:
    // The process's server; error() says why there is none.
    static XServer& forThisProcess()
    {
        static XServer server;
        return server;
    }

    bool running() const { return !m_name.empty(); }
    const std::string& error() const { return m_error; }
    // ":N"
    const std::string& name() const { return m_name; }

    ~XServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

private:
    XServer()
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            m_error = "no pipe for Xvfb";
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            close(pipeEnds[0]);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            const std::string fd = std::to_string(pipeEnds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        if (m_pid < 0) {
            close(pipeEnds[0]);
            m_error = "cannot fork for Xvfb";
            return;
        }
        std::string number;
        pollfd wait = {pipeEnds[0], POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, 15000) == 1 && read(pipeEnds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipeEnds[0]);
        if (number.empty()) {
            int status = 0;
            kill(m_pid, SIGTERM);
            waitpid(m_pid, &status, 0);
            m_pid = -1;
            m_error = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "Xvfb is not installed (scripts/setup.sh)"
                                                                         : "Xvfb did not start";
            return;
        }
        m_name = ":" + number;
        setenv("DISPLAY", m_name.c_str(), 1);
        unsetenv("KELWIN_BACKEND");
    }

    pid_t m_pid = -1;
    std::string m_name;
    std::string m_error;
};
