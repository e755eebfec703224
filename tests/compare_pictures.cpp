// Compares pictures with their stored references pixel by pixel (decoded to 8-bit RGBA, so that
// how a writer packs the file does not count) and, for each that differs, writes a difference
// image beside the new picture.
//
//     compare_pictures REFERENCE_DIR NEW_DIR NAME...
//
// Each NAME is a path below both folders (gallery/pens.png). Prints one line per picture that
// differs, is missing on either side or cannot be read; exits 1 when any did, 0 when all match.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const
    {
        return x < width && y < height ? &rgba[(static_cast<size_t>(y) * width + x) * 4] : nullptr;
    }
};

bool fileExists(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    fclose(file);
    return true;
}

// The picture in `path` as RGBA rows, top row first; false (with `why`) when it cannot be read.
bool readPicture(const std::string& path, Picture& out, std::string& why)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        why = image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        why = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

bool writePicture(const std::string& path, const Picture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, picture.rgba.data(), 0, nullptr) != 0;
}

// Over the larger of the two boxes: pixels that differ in red, brighter the larger the
// difference (a pixel only one picture has counts as wholly different); the others as a pale
// grey of the reference, so that the scene stays recognisable around the change.
Picture differenceImage(const Picture& reference, const Picture& fresh, long& differing, int& largest)
{
    Picture diff;
    diff.width = std::max(reference.width, fresh.width);
    diff.height = std::max(reference.height, fresh.height);
    diff.rgba.assign(static_cast<size_t>(diff.width) * diff.height * 4, 255);
    differing = 0;
    largest = 0;
    for (int y = 0; y < diff.height; ++y) {
        for (int x = 0; x < diff.width; ++x) {
            const uint8_t* a = reference.at(x, y);
            const uint8_t* b = fresh.at(x, y);
            uint8_t* d = &diff.rgba[(static_cast<size_t>(y) * diff.width + x) * 4];
            int delta = 255;
            if (a != nullptr && b != nullptr) {
                delta = 0;
                for (int c = 0; c < 4; ++c)
                    delta = std::max(delta, std::abs(int(a[c]) - int(b[c])));
            }
            if (delta != 0) {
                ++differing;
                largest = std::max(largest, delta);
                d[0] = static_cast<uint8_t>(128 + delta / 2);
                d[1] = 0;
                d[2] = 0;
            } else {
                const int grey = 192 + (int(a[0]) + int(a[1]) + int(a[2])) / 12;
                d[0] = d[1] = d[2] = static_cast<uint8_t>(grey);
            }
        }
    }
    return diff;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: compare_pictures REFERENCE_DIR NEW_DIR NAME...\n");
        return 2;
    }
    const std::string referenceDir = argv[1], freshDir = argv[2];
    int failures = 0;
    for (int i = 3; i < argc; ++i) {
        const std::string name = argv[i];
        const std::string referencePath = referenceDir + "/" + name, freshPath = freshDir + "/" + name;
        if (!fileExists(freshPath)) {
            printf("%s: the scene wrote no picture (reference %s)\n", name.c_str(), referencePath.c_str());
            ++failures;
            continue;
        }
        if (!fileExists(referencePath)) {
            printf("%s: no reference picture; new picture %s\n", name.c_str(), freshPath.c_str());
            ++failures;
            continue;
        }
        Picture reference, fresh;
        std::string why;
        if (!readPicture(referencePath, reference, why) || !readPicture(freshPath, fresh, why)) {
            printf("%s: cannot read a picture: %s\n", name.c_str(), why.c_str());
            ++failures;
            continue;
        }
        long differing = 0;
        int largest = 0;
        const Picture diff = differenceImage(reference, fresh, differing, largest);
        if (differing == 0)
            continue;
        ++failures;
        const std::string stem = freshPath.size() > 4 && freshPath.compare(freshPath.size() - 4, 4, ".png") == 0
                                     ? freshPath.substr(0, freshPath.size() - 4)
                                     : freshPath;
        std::string diffPath = stem + ".diff.png";
        if (!writePicture(diffPath, diff))
            diffPath = "(cannot write " + diffPath + ")";
        printf("%s: %ld of %ld pixels differ (by up to %d in a channel)", name.c_str(), differing,
               static_cast<long>(diff.width) * diff.height, largest);
        if (reference.width != fresh.width || reference.height != fresh.height)
            printf(", size %dx%d where the reference is %dx%d", fresh.width, fresh.height, reference.width,
                   reference.height);
        printf("; new picture %s, difference %s\n", freshPath.c_str(), diffPath.c_str());
    }
    return failures == 0 ? 0 : 1;
}
