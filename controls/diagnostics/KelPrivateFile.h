// Opening the module's files below the temporary folder, which other users share.
//
// The path is walked one component at a time and no symbolic link is followed anywhere on it.
// The module's own folders (those below the temporary folder) and the file itself must belong
// to the current user and must not be writable by group or others, and the file must be a
// regular file with a single link; anything else is treated as a missing file. So a folder or
// file that another user planted, a link to somewhere else, or a hard link to a file elsewhere
// never receives a record.
#pragma once

namespace kelprivatefile {

// Opens path (absolute) for appending and returns its descriptor, or -1. The last
// ownComponents components of the path (the module's folders and the file) are checked as
// above; with create, a missing file is created with mode 0600 in a folder that passes.
int openForAppend(const char* path, int ownComponents, bool create);

} // namespace kelprivatefile
