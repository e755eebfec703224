// The system-information report: a one-off text appended to "superinfo.log" below the
// temporary folder (<temporary folder>/Karvelund/log/superinfo.log).
//
// The report is switched on by creating that file: it is only ever appended to, never created,
// and opened without following a symbolic link, as the temporary folder may be shared between
// users. At most one renderer per process writes it.
//
// A renderer claims the report with claimReport (enableSysInfoCheck), notes its context's
// creation with appendLine while its claim stands, and writes the report with writeReport from
// its first getVersion. Handles are printed by the low 32 bits of their value.
#pragma once

#include <atomic>
#include <cstdio>
#include <string>

namespace kelsysinfo {

// True until a renderer has claimed the report.
extern std::atomic<bool> s_sysInfoCheckAvailable;

// The once-per-process claim: true for the first call with requested true, which takes the
// report for its renderer; false for every other call.
bool claimReport(bool requested);

// The report file's path; empty when the temporary folder is unknown.
std::string reportPath();

// Appends one printf-formatted line (the module's own format) to the report file, if the file
// exists; true when the line was written.
bool appendLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The report: logs "Running SysInfoCheck\n" (level 32, with the renderer id), and when the file
// exists appends the version text as it stands, logs "Dumping process list\n" and appends the
// process report.
void writeReport(const char* versionText, int rendererId);

// The time, every process that can be read with its version information and memory use, and
// the modules of the processes running this executable.
void writeProcessReport(FILE* report);

} // namespace kelsysinfo
