/*
 * Turns an absolute path into a checked append descriptor by descending from the root, opening
 * each component relative to the folder already held. Because ownedAndPrivate judges opened
 * descriptors and not names, renaming something after its check cannot redirect the later steps.
 * Each failure closes the descriptor still held and ends in -1.
 */
#include "KelPrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace kelprivatefile {

namespace {

bool ownedAndPrivate(const struct stat& info)
{
    return info.st_uid == geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Empty and "." components vanish: "/tmp//a/./b" gives "tmp", "a", "b".
std::vector<std::string> componentsOf(const char* path)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char* c = path;; ++c) {
        if (*c == '/' || *c == '\0') {
            if (!part.empty() && part != ".")
                parts.push_back(part);
            part.clear();
            if (*c == '\0')
                break;
        } else {
            part += *c;
        }
    }
    return parts;
}

} // namespace

int openForAppend(const char* path, int ownComponents, bool create)
{
    if (path == nullptr || path[0] != '/')
        return -1;
    const std::vector<std::string> parts = componentsOf(path);
    const int count = static_cast<int>(parts.size());
    if (count == 0 || ownComponents < 1 || ownComponents > count)
        return -1;
    // ".." could climb back out of a folder that was checked.
    for (const std::string& part : parts)
        if (part == "..")
            return -1;

    int folder = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; folder >= 0 && i < count - 1; ++i) {
        const int next = openat(folder, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(folder);
        folder = next;
        struct stat info;
        // With four components and ownComponents 3, checking starts at index 1, so the shared
        // folder at index 0 is exempt.
        if (folder >= 0 && i >= count - ownComponents && (fstat(folder, &info) != 0 || !ownedAndPrivate(info))) {
            close(folder);
            folder = -1;
        }
    }
    if (folder < 0)
        return -1;

    // O_NONBLOCK keeps the open from waiting on a FIFO before the regular-file test can reject it.
    int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (create)
        flags |= O_CREAT;
    const int file = openat(folder, parts.back().c_str(), flags, 0600);
    close(folder);
    if (file < 0)
        return -1;
    struct stat info;
    if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 || !ownedAndPrivate(info)) {
        close(file);
        return -1;
    }
    return file;
}

} // namespace kelprivatefile
