/*
 * Turns a command's arguments into values written straight through pointers the command registered
 * beforehand. The registering calls append to one table and return the object, so they chain;
 * parse() looks each argument up in that table and printUsage() lists it. The table keeps bare
 * pointers, so the variables and strings handed in must still exist when these run.
 */
#include "command_line.h"

#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

CommandLine::CommandLine(const char* command, const char* synopsis, const char* description)
    : m_command(command), m_synopsis(synopsis), m_description(description)
{
}

CommandLine& CommandLine::text(const char* option, std::string* value, const char* help)
{
    // One kind of target is set per option and the rest stay null; parse() tells the kinds apart
    // by that. The variable's present content stays as the default.
    m_options.push_back(Option{option, help, value, nullptr, nullptr, nullptr});
    return *this;
}

CommandLine& CommandLine::size(const char* option, int* width, int* height, const char* help)
{
    m_options.push_back(Option{option, help, nullptr, width, height, nullptr});
    return *this;
}

CommandLine& CommandLine::flag(const char* option, bool* value, const char* help)
{
    *value = false;
    m_options.push_back(Option{option, help, nullptr, nullptr, nullptr, value});
    return *this;
}

// Stores the default path at once, so a later parse() can overwrite it.
CommandLine& CommandLine::module(std::string* path)
{
    *path = moduleNextToKelhost();
    return text("--module", path, "the module to load (default: the one next to kelhost)");
}

namespace {

// WIDTHxHEIGHT with both parts plain decimal numbers in [1, max].
bool parseSize(const char* text, int max, int* width, int* height)
{
    // Splits at the first 'x': in "640x400x2" the second part is "400x2", which the digit check
    // refuses.
    const char* x = strchr(text, 'x');
    if (x == nullptr || x == text || x[1] == '\0')
        return false;
    long parts[2] = {};
    const char* begin[2] = {text, x + 1};
    const char* end[2] = {x, text + strlen(text)};
    for (int i = 0; i < 2; ++i) {
        for (const char* c = begin[i]; c != end[i]; ++c) {
            // At most five digits per part, so strtol cannot overflow.
            if (*c < '0' || *c > '9' || end[i] - begin[i] > 5)
                return false;
        }
        parts[i] = strtol(begin[i], nullptr, 10);
        if (parts[i] < 1 || parts[i] > max)
            return false;
    }
    *width = static_cast<int>(parts[0]);
    *height = static_cast<int>(parts[1]);
    return true;
}

} // namespace

std::optional<int> CommandLine::parse(int argc, char** argv)
{
    // Starts at 0, so argv must begin with the first option, not a program or command name.
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            printUsage();
            return 0;
        }
        const Option* option = nullptr;
        // No early exit: if a name was registered twice, the later entry wins.
        for (const Option& candidate : m_options) {
            if (arg == candidate.name)
                option = &candidate;
        }
        if (option == nullptr)
            return fail("unknown option '" + arg + "'");
        if (option->flag != nullptr) {
            *option->flag = true;
            continue;
        }
        if (i + 1 >= argc)
            return fail(arg + " needs a value");
        // Taken as it stands, even if it looks like an option: "--out --help" stores "--help".
        const char* value = argv[++i];
        if (option->text != nullptr) {
            *option->text = value;
        } else if (!parseSize(value, kMaxSize, option->width, option->height)) {
            return fail(arg + " takes WIDTHxHEIGHT, each from 1 to " + std::to_string(kMaxSize) + ", not '" + value +
                        "'");
        }
    }
    return std::nullopt;
}

int CommandLine::fail(const std::string& message) const
{
    fprintf(stderr, "kelhost %s: %s\n", m_command, message.c_str());
    fprintf(stderr, "usage: kelhost %s %s\n", m_command, m_synopsis);
    return 2;
}

void CommandLine::printUsage() const
{
    printf("usage: kelhost %s %s\n\n%s\n\noptions:\n", m_command, m_synopsis, m_description);
    for (const Option& option : m_options)
        printf("  %-10s %s\n", option.name, option.help);
    // Not in the table, since parse() handles it before the lookup.
    printf("  %-10s %s\n", "--help", "show this help");
}

std::string moduleNextToKelhost()
{
    const std::string name = "libkelrenderogl2.so";
    char self[4096] = {};
    // readlink adds no terminator, so the returned length marks the end.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return name;
    std::string folder(self, static_cast<size_t>(length));
    // Keeps the trailing slash: "/opt/bin/kelhost" becomes "/opt/bin/".
    folder.erase(folder.rfind('/') + 1);
    const std::string inLibraryFolder = folder + KEL_LIBRARY_FROM_BINARY "/" + name;
    // realpath fails for a path that does not exist, so it doubles as the existence test.
    char resolved[PATH_MAX] = {};
    if (realpath(inLibraryFolder.c_str(), resolved) != nullptr)
        return resolved;
    return folder + name;
}
