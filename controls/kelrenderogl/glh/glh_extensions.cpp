/*
 * Checks extension and version names against the current OpenGL context and fills the global
 * function pointers that belong to them. initExtensions builds the extension text once, then sends
 * each name through isSupported and, if that succeeds, loadEntryPoints; failures collect in
 * s_missing. A context must be current on the calling thread, because glGetString and
 * wglGetProcAddress answer for that one. The text built for the first context also serves later
 * ones until freeExtensionStrings drops it, while GL_VERSION is asked afresh.
 */
#include "glh_extensions.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace glh {

PFNWGLCREATEBUFFERREGIONARBPROC wglCreateBufferRegionARB = nullptr;
PFNWGLDELETEBUFFERREGIONARBPROC wglDeleteBufferRegionARB = nullptr;
PFNWGLSAVEBUFFERREGIONARBPROC wglSaveBufferRegionARB = nullptr;
PFNWGLRESTOREBUFFERREGIONARBPROC wglRestoreBufferRegionARB = nullptr;

namespace {

// The strings are the process's: renderers made and dropped on two threads at once build and
// free them under one lock.
std::mutex s_lock;
// Both strings come from copyOf and are released with free. Null in s_extensions makes the next
// initExtensions build the text; null in s_missing means no failure is recorded.
char* s_extensions = nullptr;
char* s_missing = nullptr;

struct EntryPoint {
    const char* name;
    // Address of the global pointer to fill, seen as a PROC so that one table can serve functions
    // of different types.
    PROC* slot;
};

struct ExtensionEntryPoints {
    const char* extension;
    EntryPoint entryPoints[4];
    int count;
};

const ExtensionEntryPoints kExtensions[] = {
    {"WGL_ARB_buffer_region",
     {{"wglCreateBufferRegionARB", reinterpret_cast<PROC*>(&wglCreateBufferRegionARB)},
      {"wglDeleteBufferRegionARB", reinterpret_cast<PROC*>(&wglDeleteBufferRegionARB)},
      {"wglSaveBufferRegionARB", reinterpret_cast<PROC*>(&wglSaveBufferRegionARB)},
      {"wglRestoreBufferRegionARB", reinterpret_cast<PROC*>(&wglRestoreBufferRegionARB)}},
     4},
};

char* copyOf(const std::string& text)
{
    // The extra byte holds the terminating zero.
    char* copy = static_cast<char*>(malloc(text.size() + 1));
    if (copy != nullptr)
        memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// GL's extensions, then the WGL ones of the current device context; every name is followed by
// a blank.
void buildExtensionString()
{
    std::string text;
    if (const GLubyte* gl = glGetString(GL_EXTENSIONS))
        text += reinterpret_cast<const char*>(gl);
    text += ' ';
    const auto getWglExtensions =
        reinterpret_cast<PFNWGLGETEXTENSIONSSTRINGARBPROC>(wglGetProcAddress("wglGetExtensionsStringARB"));
    // This function is itself an extension, so a driver may not offer it; then only GL's own names
    // are listed.
    if (getWglExtensions != nullptr) {
        if (const char* wgl = getWglExtensions(wglGetCurrentDC()))
            text += wgl;
        text += ' ';
    }
    s_extensions = copyOf(text);
}

void appendMissing(const std::string& name)
{
    // The old text is copied before it is freed. A name that fails again is added again.
    std::string text = s_missing != nullptr ? s_missing : "";
    if (!text.empty())
        text += ' ';
    text += name;
    free(s_missing);
    s_missing = copyOf(text);
}

bool isSupported(const std::string& name)
{
    static const char kVersionPrefix[] = "GL_VERSION_1_";
    // sizeof counts the terminating zero, so equality means the prefix plus exactly one character:
    // "GL_VERSION_1_4" has 14 and gives minor 4. Digits outside 2 to 5 fall through to the name
    // search.
    if (name.size() == sizeof(kVersionPrefix) && name.compare(0, sizeof(kVersionPrefix) - 1, kVersionPrefix) == 0) {
        const int minor = name.back() - '0';
        if (minor >= 2 && minor <= 5) {
            const GLubyte* version = glGetString(GL_VERSION);
            return version != nullptr && isVersionSupported(reinterpret_cast<const char*>(version), minor);
        }
    }
    return s_extensions != nullptr && hasExtensionName(s_extensions, name.c_str());
}

bool loadEntryPoints(const std::string& name)
{
    for (const ExtensionEntryPoints& extension : kExtensions) {
        if (name != extension.extension)
            continue;
        bool all = true;
        for (int i = 0; i < extension.count; ++i) {
            // Renderers of other threads call the entry points loaded before: a slot that holds
            // its entry point already is not written again.
            const PROC found = wglGetProcAddress(extension.entryPoints[i].name);
            if (*extension.entryPoints[i].slot != found)
                *extension.entryPoints[i].slot = found;
            // A missing entry point does not end the loop, so the slots after it are still filled.
            all = all && found != nullptr;
        }
        return all;
    }
    // A name without a table row has nothing to load, so isSupported alone decides.
    return true;
}

} // namespace

bool hasExtensionName(const char* extensions, const char* name)
{
    const size_t length = strlen(name);
    // An empty name would match everywhere and could push the search past the terminator.
    if (length == 0)
        return false;
    // A hit may lie inside a longer name, so the search goes on one character later:
    // "GL_EXT_texture" is not found in "GL_EXT_texture3D".
    for (const char* at = strstr(extensions, name); at != nullptr; at = strstr(at + 1, name)) {
        const bool startsWord = at == extensions || at[-1] == ' ';
        const bool endsWord = at[length] == ' ' || at[length] == '\0';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

bool isVersionSupported(const char* versionString, int minor)
{
    // Rules out the older versions instead of parsing the number: minor 4 rejects "1.0" to "1.3",
    // so "1.4.0" and "2.1" both pass.
    for (int below = 0; below < minor; ++below) {
        const char prefix[] = {'1', '.', static_cast<char>('0' + below), '\0'};
        if (strncmp(versionString, prefix, 3) == 0)
            return false;
    }
    return true;
}

bool initExtensions(const char* names)
{
    std::lock_guard<std::mutex> guard(s_lock);
    if (s_extensions == nullptr)
        buildExtensionString();
    bool allSupported = true;
    const std::string list = names != nullptr ? names : "";
    size_t begin = 0;
    while (begin < list.size()) {
        // Without a further blank, find gives npos, which min turns into the list's end. In "A  B"
        // the second blank yields an empty name, skipped below.
        const size_t end = std::min(list.find(' ', begin), list.size());
        const std::string name = list.substr(begin, end - begin);
        begin = end + 1;
        if (name.empty())
            continue;
        if (!isSupported(name) || !loadEntryPoints(name)) {
            appendMissing(name);
            allSupported = false;
        }
    }
    return allSupported;
}

// The pointer is valid only until another name fails or the strings are freed.
const char* missingExtensions() { return s_missing != nullptr ? s_missing : ""; }

void freeExtensionStrings()
{
    std::lock_guard<std::mutex> guard(s_lock);
    free(s_extensions);
    // Null lets a later initExtensions build the text again.
    s_extensions = nullptr;
    free(s_missing);
    s_missing = nullptr;
}

} // namespace glh
