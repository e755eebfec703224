/*
 * Turns a command's arguments into values in the caller's own variables. Each registering call
 * stores an option with pointers to its targets and returns the object for chaining; parse() then
 * builds the getopt_long table from that list and hands every match to _take(), which checks the
 * value and writes it. An empty optional means the command may go on, while a number is the exit
 * status to stop with. Registration must come before parse(), and the targets and the strings
 * passed in must outlive it, since only pointers are kept.
 */
#include "command_line.h"

#include "KelVersion.h"

#include <getopt.h>
#include <limits.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

CommandLine::CommandLine(const char* command, const char* synopsis, const char* description)
    : m_command(command), m_synopsis(synopsis), m_description(description)
{
}

CommandLine& CommandLine::text(const char* option, std::string* value, const char* help)
{
    Option o{option, help, Kind::Text};
    o.text = value;
    m_options.push_back(o);
    return *this;
}

CommandLine& CommandLine::size(const char* option, int* width, int* height, const char* help)
{
    Option o{option, help, Kind::Size};
    o.first = width;
    o.second = height;
    m_options.push_back(o);
    return *this;
}

CommandLine& CommandLine::number(const char* option, int* value, int min, int max, const char* help)
{
    Option o{option, help, Kind::Number};
    o.first = value;
    o.min = min;
    o.max = max;
    m_options.push_back(o);
    return *this;
}

CommandLine& CommandLine::pngOutput(const char* option, std::string* path, const char* help)
{
    Option o{option, help, Kind::PngOutput};
    o.text = path;
    m_options.push_back(o);
    return *this;
}

// Clears the target at once, whereas text, size, number and PNG options leave the caller's initial
// value standing as the default.
CommandLine& CommandLine::flag(const char* option, bool* value, const char* help)
{
    *value = false;
    Option o{option, help, Kind::Flag};
    o.flag = value;
    m_options.push_back(o);
    return *this;
}

CommandLine& CommandLine::module(std::string* path)
{
    *path = moduleNextToKelhost();
    return text("--module", path, "the module to load (default: the one next to kelhost)");
}

namespace {

// WIDTHxHEIGHT with both parts plain decimal numbers in [1, max].
bool parseSize(const char* text, int max, int* width, int* height)
{
    // Splits at the first 'x'; a second one, as in "640x400x2", fails the digit test below.
    const char* x = strchr(text, 'x');
    if (x == nullptr || x == text || x[1] == '\0')
        return false;
    long parts[2] = {};
    const char* begin[2] = {text, x + 1};
    const char* end[2] = {x, text + strlen(text)};
    for (int i = 0; i < 2; ++i) {
        for (const char* c = begin[i]; c != end[i]; ++c) {
            // Five digits at most, so strtol cannot overflow; signs and blanks, which strtol would
            // accept, are refused here.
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

bool parseNumber(const char* text, int min, int max, int* value)
{
    // strtol would turn an empty text into 0 with nothing left over, which the checks below would
    // take for a number.
    if (*text == '\0')
        return false;
    // strtol sets errno on overflow but does not clear it on success, so an older error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long number = strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || number < min || number > max)
        return false;
    *value = static_cast<int>(number);
    return true;
}

bool endsWith(const std::string& text, const char* tail)
{
    const size_t n = strlen(tail);
    // Ignores case, so "chart.PNG" passes for ".png"; the length test keeps the pointer from
    // starting before the text.
    return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, tail) == 0;
}

// Whether a new file may be made in the folder of `path`: what stops it, or an empty text.
std::string whyNotWritable(const std::string& path)
{
    const size_t cut = path.rfind('/');
    // "chart.png" gives ".", "/chart.png" gives "/" and "out/chart.png" gives "out".
    const std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : path.substr(0, cut);
    struct stat info = {};
    if (stat(folder.c_str(), &info) != 0)
        return strerror(errno);
    if (!S_ISDIR(info.st_mode))
        return strerror(ENOTDIR);
    // Making an entry in a folder takes both write and search permission.
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return strerror(errno);
    // A failing stat is fine here, as the file is usually new; an existing plain file passes too.
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return strerror(EISDIR);
    return "";
}

} // namespace

std::optional<int> CommandLine::_take(const Option& option, const char* value)
{
    const std::string name = option.name;
    switch (option.kind) {
    case Kind::Flag:
        *option.flag = true;
        break;
    case Kind::Text:
        *option.text = value;
        break;
    case Kind::Size:
        if (!parseSize(value, kMaxSize, option.first, option.second))
            return fail(name + " takes WIDTHxHEIGHT, each from 1 to " + std::to_string(kMaxSize) + ", not '" + value +
                        "'");
        break;
    case Kind::Number:
        if (!parseNumber(value, option.min, option.max, option.first))
            return fail(name + " takes a whole number from " + std::to_string(option.min) + " to " +
                        std::to_string(option.max) + ", not '" + value + "'");
        break;
    case Kind::PngOutput: {
        *option.text = value;
        if (!endsWith(value, ".png"))
            return fail(name + " writes PNG files only: '" + value + "' does not end in .png");
        // A folder that cannot take the file ends with status 1 and the system's reason, without
        // the usage line that fail() prints with its status 2.
        const std::string why = whyNotWritable(value);
        if (!why.empty()) {
            fprintf(stderr, "kelhost %s: cannot write %s: %s\n", m_command, value, why.c_str());
            return 1;
        }
        break;
    }
    }
    return std::nullopt;
}

std::optional<int> CommandLine::parse(int argc, char** argv)
{
    std::vector<struct option> table;
    // The name skips the leading "--", so options must be registered with it. Values count from 1:
    // with four options they are 1 to 4 and help is 5, and a found 3 means m_options[2].
    for (const Option& o : m_options)
        table.push_back({o.name + 2, o.kind == Kind::Flag ? no_argument : required_argument, nullptr,
                         static_cast<int>(table.size()) + 1});
    const int help = static_cast<int>(table.size()) + 1;
    table.push_back({"help", no_argument, nullptr, help});
    table.push_back({nullptr, 0, nullptr, 0});
    // getopt_long reads from argv[1]; the command's name stands in for the program's.
    std::vector<char*> args{const_cast<char*>(m_command)};
    args.insert(args.end(), argv, argv + argc);
    args.push_back(nullptr);
    optind = 0; // a fresh scan (glibc)
    // Silences getopt's own messages, since fail() words them.
    opterr = 0;
    for (;;) {
        // Remembers which argument is about to be read, because getopt_long moves optind past it
        // and past a separate value. The "+" stops the scan at the first non-option instead of
        // reordering, so this index stays right; the ":" makes a missing value come back as ':'
        // rather than '?'.
        const int previous = optind == 0 ? 1 : optind;
        const int found = getopt_long(static_cast<int>(args.size()) - 1, args.data(), "+:h", table.data(), nullptr);
        if (found == -1)
            break;
        const std::string arg = args[static_cast<size_t>(previous)];
        if (found == 'h' || found == help) {
            printUsage();
            return 0;
        }
        if (found == ':')
            return fail(arg.substr(0, arg.find('=')) + " needs a value");
        // getopt_long takes any unambiguous prefix; the options are spelled out whole here.
        const std::string spelled = arg.substr(0, arg.find('='));
        // '?' has to be tested first, as it is no index into m_options.
        if (found == '?' || (found != ':' && spelled != m_options[static_cast<size_t>(found - 1)].name))
            return fail("unknown option '" + arg + "'");
        if (const auto status = _take(m_options[static_cast<size_t>(found - 1)], optarg))
            return status;
    }
    // Whatever is left is a non-option or something after "--"; the closing null is not counted.
    if (optind < static_cast<int>(args.size()) - 1)
        return fail(std::string("unexpected argument '") + args[static_cast<size_t>(optind)] + "'");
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
    printf("  %-10s %s\n", "--help", "show this help");
}

std::string moduleNextToKelhost()
{
    const std::string name = KELRENDEROGL2_MODULE_FILE;
    char self[4096] = {};
    // readlink adds no terminator, so the length it returns bounds the text.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return name;
    std::string folder(self, static_cast<size_t>(length));
    folder.erase(folder.rfind('/') + 1);
    const std::string inLibraryFolder = folder + KEL_LIBRARY_FROM_BINARY "/" + name;
    char resolved[PATH_MAX] = {};
    // realpath succeeds only when the file exists, so it also serves as the test for the library
    // folder; the fallback below is returned unchecked.
    if (realpath(inLibraryFolder.c_str(), resolved) != nullptr)
        return resolved;
    return folder + name;
}
