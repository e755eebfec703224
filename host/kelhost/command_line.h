// The options of one kelhost command, read with getopt_long: `--name VALUE` or `--name=VALUE`,
// `--` ends them. An unknown option, a missing value, a bad number or size, an argument that is
// no option, or a PNG output that cannot be written is an error with a message and exit status
// 2; `--help` prints the command's usage and exits with 0.
//
//     CommandLine cli("demo", "--out FILE.png [--size WxH] [--module PATH]", "Renders ...");
//     cli.text("--out", &out).size("--size", &width, &height).flag("--stats", &stats).module(&module);
//     if (auto status = cli.parse(argc, argv)) return *status;
#pragma once

#include <optional>
#include <string>
#include <vector>

class CommandLine {
public:
    CommandLine(const char* command, const char* synopsis, const char* description);

    // An option whose value is any text.
    CommandLine& text(const char* option, std::string* value, const char* help);
    // An option that takes no value: present or not.
    CommandLine& flag(const char* option, bool* value, const char* help);
    // An option WIDTHxHEIGHT, each between 1 and kMaxSize.
    CommandLine& size(const char* option, int* width, int* height, const char* help);
    // A whole decimal number from min to max.
    CommandLine& number(const char* option, int* value, int min, int max, const char* help);
    // A PNG file to write: its name must end in .png, and its folder must take a new file
    // (checked before anything is drawn).
    CommandLine& pngOutput(const char* option, std::string* path, const char* help);
    // --module PATH, with the default of moduleNextToKelhost().
    CommandLine& module(std::string* path);

    // The exit status when the command should stop here (help shown, or an error), else nothing.
    std::optional<int> parse(int argc, char** argv);
    // Reports an error of the command's arguments; returns the exit status for it.
    int fail(const std::string& message) const;

    static constexpr int kMaxSize = 8192;

private:
    enum class Kind { Text, Flag, Size, Number, PngOutput };
    struct Option {
        const char* name;
        const char* help;
        Kind kind;
        std::string* text = nullptr;
        int* first = nullptr;  // width, or the number
        int* second = nullptr; // height
        bool* flag = nullptr;
        int min = 0, max = 0;
    };
    std::optional<int> _take(const Option& option, const char* value);
    void printUsage() const;

    const char* m_command;
    const char* m_synopsis;
    const char* m_description;
    std::vector<Option> m_options;
};

// libkelrenderogl2.so.N (the runtime file, N the major version) in kelhost's own library folder
// (lib/ beside bin/, as in the build and the installed tree), else beside kelhost itself.
std::string moduleNextToKelhost();
