// kelhost's commands. Each command lives in a file of its own and registers itself with
// KELHOST_COMMAND; main() finds it by name and `kelhost --help` lists it.
//
//     int runDemo(int argc, char** argv);
//     KELHOST_COMMAND(demo, "render the demo chart into a PNG file", runDemo);
#pragma once

#include <vector>

struct KelhostCommand {
    const char* name;
    // One line for the command list of `kelhost --help`.
    const char* summary;
    // Runs with the arguments after the command's name; returns the exit status.
    int (*run)(int argc, char** argv);
};

// Names are unique: a second command of the same name stops kelhost at its start.
bool registerKelhostCommand(const KelhostCommand& command);
// Every registered command, sorted by name.
std::vector<KelhostCommand> kelhostCommands();

#define KELHOST_COMMAND(id, summary, run) \
    static const bool kelhostCommand_##id = registerKelhostCommand(KelhostCommand{#id, summary, run})
