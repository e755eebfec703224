// Everything written to file descriptor 2 while it lives: the module's log records go to the
// debugger output, which is standard error here.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

class StderrCapture {
public:
    StderrCapture()
    {
        fflush(stderr);
        m_saved = dup(2);
        m_file = tmpfile();
        dup2(fileno(m_file), 2);
    }
    ~StderrCapture()
    {
        finish();
        fclose(m_file);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Gives standard error back and returns what was written; later calls return the same text.
    std::string finish()
    {
        if (m_saved >= 0) {
            fflush(stderr);
            dup2(m_saved, 2);
            close(m_saved);
            m_saved = -1;
            rewind(m_file);
            char chunk[4096];
            size_t got;
            while ((got = fread(chunk, 1, sizeof(chunk), m_file)) > 0)
                m_text.append(chunk, got);
        }
        return m_text;
    }

private:
    int m_saved = -1;
    FILE* m_file = nullptr;
    std::string m_text;
};
