// kelhost: loads libkelrenderogl2.so the way a host application does and exercises it.
#include "kelhost.h"

#include "KelVersion.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Built on first use, because commands register from static initialisers in other files, which may
// run before a global in this file would have been constructed.
std::vector<KelhostCommand>& registry()
{
    static std::vector<KelhostCommand> commands;
    return commands;
}

void printUsage(FILE* out)
{
    fprintf(out, "usage: kelhost COMMAND [OPTIONS]\n       kelhost COMMAND --help\n       kelhost --version\n\ncommands:\n");
    for (const KelhostCommand& command : kelhostCommands())
        fprintf(out, "  %-10s %s\n", command.name, command.summary);
}

// Output that could not be written (a full disk, a closed pipe) fails the command.
int finished(const char* who, int status)
{
    // The flush brings a write error out while the status can still change, and ferror catches one
    // from an earlier write.
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "%s: cannot write the output: %s\n", who, strerror(errno));
        // A command that failed keeps its own status. Only a success is turned into 1.
        return status == 0 ? 1 : status;
    }
    return status;
}

} // namespace

bool registerKelhostCommand(const KelhostCommand& command)
{
    // Runs before main(), during static initialisation, so a duplicate can only be reported on
    // stderr and end the process.
    for (const KelhostCommand& known : registry()) {
        if (strcmp(known.name, command.name) == 0) {
            fprintf(stderr, "kelhost: two commands are named %s\n", command.name);
            std::abort();
        }
    }
    registry().push_back(command);
    return true;
}

// Sorts a copy. The registry itself stays in registration order, which across source files is not
// something to rely on.
std::vector<KelhostCommand> kelhostCommands()
{
    std::vector<KelhostCommand> commands = registry();
    std::sort(commands.begin(), commands.end(),
              [](const KelhostCommand& a, const KelhostCommand& b) { return strcmp(a.name, b.name) < 0; });
    return commands;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        printUsage(stdout);
        return finished("kelhost", 0);
    }
    if (name == "--version") {
        printf("kelhost %s\n", KELRENDEROGL2_VERSION);
        return finished("kelhost", 0);
    }
    for (const KelhostCommand& command : kelhostCommands()) {
        // An exact match only: a prefix of a command's name falls through to the unknown-command
        // error.
        if (name == command.name)
            return finished(("kelhost " + name).c_str(), command.run(argc - 2, argv + 2));
    }
    fprintf(stderr, "kelhost: unknown command '%s'\n", name.c_str());
    printUsage(stderr);
    return 2;
}
