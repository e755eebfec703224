// Documents read back the way a person checks them: poppler's pdftoppm turns each PDF page into
// pixels at a given resolution, pdftotext finds the words, and rsvg-convert rasterises SVG. The
// programs are run directly (no shell) on files of the test's own.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// An RGB picture, top row first.
struct RgbPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Runs a program with its arguments; true when it exits with 0.
inline bool runProgram(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A binary PPM (P6, maxval 255).
inline RgbPicture readPpm(const std::filesystem::path& path)
{
    RgbPicture picture;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> picture.width >> picture.height >> maxval;
    in.get();
    if (magic != "P6" || maxval != 255 || picture.width <= 0 || picture.height <= 0)
        return {};
    picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
    in.read(reinterpret_cast<char*>(picture.rgb.data()), static_cast<std::streamsize>(picture.rgb.size()));
    if (!in)
        return {};
    return picture;
}

// Every page of a PDF at `dpi`, in page order.
inline std::vector<RgbPicture> rasterisePdf(const std::filesystem::path& pdf, int dpi)
{
    const std::filesystem::path prefix = pdf.parent_path() / (pdf.stem().string() + "-page");
    std::vector<RgbPicture> pages;
    if (!runProgram({"pdftoppm", "-r", std::to_string(dpi), pdf.string(), prefix.string()}))
        return pages;
    // pdftoppm numbers the pages with as many digits as the last page needs.
    for (int page = 1;; ++page) {
        std::filesystem::path file;
        for (int digits = 1; digits <= 4 && file.empty(); ++digits) {
            std::string number = std::to_string(page);
            if (static_cast<int>(number.size()) < digits)
                number.insert(0, static_cast<size_t>(digits) - number.size(), '0');
            const std::filesystem::path candidate = prefix.string() + "-" + number + ".ppm";
            if (std::filesystem::exists(candidate))
                file = candidate;
        }
        if (file.empty())
            break;
        pages.push_back(readPpm(file));
        std::filesystem::remove(file);
    }
    return pages;
}

// The text of a PDF, as pdftotext finds it.
inline std::string pdfText(const std::filesystem::path& pdf)
{
    const std::filesystem::path text = pdf.string() + ".txt";
    if (!runProgram({"pdftotext", pdf.string(), text.string()}))
        return {};
    std::ifstream in(text);
    std::ostringstream all;
    all << in.rdbuf();
    std::filesystem::remove(text);
    return all.str();
}

// The images a PDF embeds, as pdfimages takes them out (no resampling), in document order.
inline std::vector<RgbPicture> embeddedImages(const std::filesystem::path& pdf)
{
    const std::filesystem::path prefix = pdf.parent_path() / (pdf.stem().string() + "-image");
    std::vector<RgbPicture> images;
    if (!runProgram({"pdfimages", pdf.string(), prefix.string()}))
        return images;
    for (int n = 0;; ++n) {
        std::string number = std::to_string(n);
        number.insert(0, number.size() < 3 ? 3 - number.size() : 0, '0');
        const std::filesystem::path file = prefix.string() + "-" + number + ".ppm";
        if (!std::filesystem::exists(file))
            break;
        images.push_back(readPpm(file));
        std::filesystem::remove(file);
    }
    return images;
}
