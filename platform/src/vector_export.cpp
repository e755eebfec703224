// Vector export with gl2ps: OpenGL's feedback buffer turned into PDF, SVG or EPS primitives,
// with text and images handed over by the drawing code as what they are.
//
// gl2ps keeps one page in the process, so one export runs at a time; it belongs to the thread
// that began it. The page is written to "<path>.part-XXXXXX" and renamed over the path when
// gl2ps has written it whole.
#include "kelwin/vector_export.h"

#include "objects.h"
#include "printer.h"
#include "wgl_internal.h"

#include <GL/gl.h>
#include <fontconfig/fontconfig.h>
#include <gl2ps.h>
#include <png.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelwin {

namespace {

// First size tried for a path: 1,048,576 floats, or 4 MiB. Each overflow multiplies the size by
// four, so a frame that doesn't fit costs another drawing pass rather than every export paying for
// a large buffer.
constexpr GLint kFirstBufferFloats = 1 << 20;
constexpr GLint kMaxBufferFloats = 1 << 27; // half a gigabyte of feedback

// The single export's state, which outlives the page itself. The path and bufferFloats are kept
// after a page ends so that the next begin can tell a retry of the same path from a new export.
// The thread, format and height mean something only while active is set.
struct VectorExport {
    std::mutex lock;
    bool active = false;
    std::thread::id thread;
    std::string path, partial;
    FILE* file = nullptr;
    int format = 0;
    GLint bufferFloats = kFirstBufferFloats;
    int height = 0; // of the page, to turn window rows into SVG's y-down ones
    bool stippled = false; // GL2PS_LINE_STIPPLE is on in the page
};

// Whether any thread exports: the drawing code asks for every label and picture, and is spared
// the lock while none does.
std::atomic<bool> s_anyExport{false};

// The state is allocated once and never deleted, so no destructor runs at process exit while
// another thread might still ask about an export.
VectorExport& vectorExport()
{
    static VectorExport* state = new VectorExport();
    return *state;
}

// Call with the lock held: active and thread are plain fields that a begin or end on another
// thread may be changing.
bool exportingHere(VectorExport& state)
{
    return state.active && state.thread == std::this_thread::get_id();
}

// A standard font of the family's kind, which every PDF and PostScript reader has.
std::string standardFont(const char* family, bool bold, bool italic)
{
    // These defaults stand when fontconfig parses or matches nothing; proportional spacing and an
    // empty name then lead to Helvetica.
    int spacing = FC_PROPORTIONAL;
    std::string matched;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family != nullptr ? family : "sans"));
    if (pattern != nullptr) {
        // Both substitutions have to run before FcFontMatch, which expects a pattern with the
        // configuration's rules and the defaults filled in.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* font = FcFontMatch(nullptr, pattern, &result);
        if (font != nullptr) {
            // The name belongs to the matched font's pattern, so it is copied into a string before
            // that pattern is destroyed.
            FcChar8* name = nullptr;
            if (FcPatternGetString(font, FC_FAMILY, 0, &name) == FcResultMatch)
                matched = reinterpret_cast<const char*>(name);
            FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
            FcPatternDestroy(font);
        }
        FcPatternDestroy(pattern);
    }
    // The name is tested as well as the spacing, so a match without a spacing property still
    // counts as monospaced. "DejaVu Sans Mono" in bold gives Courier-Bold, "DejaVu Serif" gives
    // Times, and a name with both "Sans" and "Serif" goes to Helvetica.
    const bool mono = spacing == FC_MONO || matched.find("Mono") != std::string::npos;
    const bool serif = !mono && matched.find("Serif") != std::string::npos && matched.find("Sans") == std::string::npos;
    if (serif) {
        if (bold && italic)
            return "Times-BoldItalic";
        return bold ? "Times-Bold" : italic ? "Times-Italic" : "Times-Roman";
    }
    const std::string base = mono ? "Courier" : "Helvetica";
    if (bold && italic)
        return base + "-BoldOblique";
    return bold ? base + "-Bold" : italic ? base + "-Oblique" : base;
}

// RGBA rows top-down as a PNG file in memory, for SVG's embedded images (gl2ps writes SVG
// without its pixmaps).
std::string encodePng(int width, int height, const std::vector<BYTE>& rgbaTopDown)
{
    std::string png;
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = writer != nullptr ? png_create_info_struct(writer) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a failure in any later call ends
    // here with an empty result. The info check comes first because a null writer has no jump
    // buffer to take.
    if (info == nullptr || setjmp(png_jmpbuf(writer))) {
        png_destroy_write_struct(&writer, &info);
        return {};
    }
    // The writer appends each piece of output to the string given as its I/O pointer, so the
    // string has to outlive the last write call.
    png_set_write_fn(
        writer, &png,
        [](png_structp w, png_bytep data, png_size_t length) {
            static_cast<std::string*>(png_get_io_ptr(w))->append(reinterpret_cast<const char*>(data), length);
        },
        nullptr);
    png_set_IHDR(writer, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer, info);
    for (int y = 0; y < height; ++y)
        png_write_row(writer, &rgbaTopDown[static_cast<size_t>(y) * width * 4]);
    png_write_end(writer, info);
    png_destroy_write_struct(&writer, &info);
    return png;
}

std::string base64(const std::string& bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The cast through uint8_t keeps bytes from 0x80 up from being sign-extended into the
        // other bits of the group.
        const uint32_t a = static_cast<uint8_t>(bytes[i]);
        const uint32_t b = i + 1 < bytes.size() ? static_cast<uint8_t>(bytes[i + 1]) : 0;
        const uint32_t c = i + 2 < bytes.size() ? static_cast<uint8_t>(bytes[i + 2]) : 0;
        // Three bytes form 24 bits, read out as four 6-bit digits; absent bytes count as zero and
        // their digits become '='. "Ma" is 0x4D6100, whose digits 19, 22 and 4 give "TWE=".
        const uint32_t n = (a << 16) | (b << 8) | c;
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

// Ends the temporary file in one of two ways: renamed over the path when keep is set, or removed.
// Returns whether the path now holds the new file; on failure, whatever stood at the path before
// is left alone.
bool closeFile(VectorExport& state, bool keep)
{
    if (state.file != nullptr) {
        // fclose flushes what is still buffered, so a full disk may only show here; a failed close
        // therefore turns keep off before the rename.
        const bool closed = fclose(state.file) == 0;
        state.file = nullptr;
        keep = keep && closed;
    }
    if (keep && rename(state.partial.c_str(), state.path.c_str()) != 0) {
        printLog("ERROR: KelEndVectorExport: %s cannot be written: %s\n", state.path.c_str(), strerror(errno));
        keep = false;
    }
    if (!keep)
        unlink(state.partial.c_str());
    state.partial.clear();
    return keep;
}

} // namespace

} // namespace kelwin

using namespace kelwin;

int KelBeginVectorExport(HWND handle, int format, const CHAR* path)
{
    VectorExport& state = vectorExport();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.active) {
        printLog("ERROR: KelBeginVectorExport: an export of %s runs already\n", state.path.c_str());
        return KEL_VECTOR_FAILED;
    }
    // The format indexes this table directly, so its order has to follow the KEL_VECTOR_
    // constants, and the range check below has to come before its use.
    static const GLint formats[] = {GL2PS_PDF, GL2PS_SVG, GL2PS_EPS};
    if (format < KEL_VECTOR_PDF || format > KEL_VECTOR_EPS || path == nullptr || *path == '\0') {
        printLog("ERROR: KelBeginVectorExport: format %d or the path is not known\n", format);
        return KEL_VECTOR_FAILED;
    }
    Window* window = lookup<Window>(handle);
    if (window == nullptr || window->width < 1 || window->height < 1 || currentContext() == nullptr) {
        printLog("ERROR: KelBeginVectorExport: %s\n",
                 window == nullptr ? "no such window" : "no current OpenGL context to export the frame of");
        return KEL_VECTOR_FAILED;
    }
    // A retry after an overflow names the same path and keeps the enlarged buffer; another path
    // starts small again. The comparison has to precede the assignment below.
    if (state.path != path) {
        state.bufferFloats = kFirstBufferFloats;
    }
    state.path = path;
    // The suffix keeps the temporary file in the target's directory, and so on one file system,
    // which rename needs. mkostemp replaces the six X characters in place, so afterwards the
    // string holds the real name.
    std::string partial = state.path + ".part-XXXXXX";
    const int fd = mkostemp(partial.data(), O_CLOEXEC);
    state.file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (state.file == nullptr) {
        printLog("ERROR: KelBeginVectorExport: %s cannot be written: %s\n", path, strerror(errno));
        // The file can exist here without a stream, when fdopen failed; the descriptor is then
        // still ours to close.
        if (fd >= 0) {
            close(fd);
            unlink(partial.c_str());
        }
        return KEL_VECTOR_FAILED;
    }
    // mkostemp creates the file readable by its owner alone, and the rename would carry that mode
    // over to the finished document.
    fchmod(fd, 0644);
    state.partial = partial;
    GLint viewport[4] = {0, 0, window->width, window->height};
    // The page's title is the file name without its directories: "/tmp/out/plot.pdf" is titled
    // "plot.pdf".
    const char* slash = strrchr(path, '/');
    // The frame's own order: 2D charts draw back to front, as the pixels have them.
    // A frame cleared to transparent has no background to draw. GL2PS_COMPRESS only takes
    // effect where gl2ps was built with zlib (Debian's is not: its PDF streams stay plain).
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    const GLint options = (clear[3] > 0.0f ? GL2PS_DRAW_BACKGROUND : 0) | GL2PS_SILENT |
                          (format == KEL_VECTOR_PDF ? GL2PS_COMPRESS : 0);
    // From here OpenGL is in feedback mode: drawing calls fill gl2ps's buffer instead of the
    // framebuffer until gl2psEndPage. The stream has to stay open until then.
    const GLint begun = gl2psBeginPage(slash != nullptr ? slash + 1 : path, "kelrenderogl2", viewport,
                                       formats[format], GL2PS_NO_SORT, options, GL_RGBA, 0, nullptr, 0, 0, 0,
                                       state.bufferFloats, state.file, path);
    if (begun != GL2PS_SUCCESS) {
        printLog("ERROR: KelBeginVectorExport: the vector page of %s could not begin (%d)\n", path, begun);
        closeFile(state, false);
        return KEL_VECTOR_FAILED;
    }
    // Feedback carries vertices and colours but not blending, line width or stippling, so gl2ps
    // has to be told of each separately.
    gl2psEnable(GL2PS_BLEND);
    gl2psBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The pen in force when the frame's drawing began.
    GLfloat lineWidth = 1.0f;
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    gl2psLineWidth(lineWidth);
    // Remembered so that KelVectorExportPen can pass on only changes of the stipple state.
    state.stippled = glIsEnabled(GL_LINE_STIPPLE) == GL_TRUE;
    if (state.stippled)
        gl2psEnable(GL2PS_LINE_STIPPLE);
    state.format = format;
    state.height = window->height;
    state.active = true;
    s_anyExport.store(true);
    state.thread = std::this_thread::get_id();
    return 0;
}

int KelEndVectorExport()
{
    VectorExport& state = vectorExport();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!exportingHere(state)) {
        printLog("ERROR: KelEndVectorExport: no export runs on this thread\n");
        return KEL_VECTOR_FAILED;
    }
    // This writes the page into the stream, so it has to come before closeFile. Whatever it
    // returns, the page is over and the state is released for the next begin.
    const GLint ended = gl2psEndPage();
    state.active = false;
    s_anyExport.store(false);
    if (ended == GL2PS_OVERFLOW) {
        closeFile(state, false);
        if (state.bufferFloats >= kMaxBufferFloats) {
            printLog("ERROR: KelEndVectorExport: the frame is larger than %d floats of feedback; %s is not written\n",
                     kMaxBufferFloats, state.path.c_str());
            state.bufferFloats = kFirstBufferFloats;
            return KEL_VECTOR_FAILED;
        }
        // For instance from 1,048,576 to 4,194,304 floats. The caller has to begin again with the
        // same path and draw the whole frame once more.
        state.bufferFloats *= 4;
        return KEL_VECTOR_DRAW_AGAIN;
    }
    // No feedback means that nothing was drawn, which still counts as a finished, empty page.
    if (ended != GL2PS_SUCCESS && ended != GL2PS_NO_FEEDBACK) {
        printLog("ERROR: KelEndVectorExport: %s could not be written (%d)\n", state.path.c_str(), ended);
        closeFile(state, false);
        return KEL_VECTOR_FAILED;
    }
    return closeFile(state, true) ? 0 : KEL_VECTOR_FAILED;
}

BOOL KelVectorExportActive()
{
    // Only a shortcut, so relaxed order is enough: the exporting thread sees its own store, and a
    // set flag is confirmed under the lock.
    if (!s_anyExport.load(std::memory_order_relaxed))
        return FALSE;
    VectorExport& state = vectorExport();
    std::lock_guard<std::mutex> guard(state.lock);
    return exportingHere(state) ? TRUE : FALSE;
}

void KelVectorExportText(const CHAR* utf8, const CHAR* family, BOOL bold, BOOL italic, float size, float angle,
                         const float colour[4])
{
    if (utf8 == nullptr || *utf8 == '\0' || !KelVectorExportActive())
        return;
    const std::string font = standardFont(family, bold != FALSE, italic != FALSE);
    GL2PSrgba rgba = {colour[0], colour[1], colour[2], colour[3]};
    // Clamped before rounding, so the result fits a GLshort: 11.5 becomes 12 and 0.2 becomes 1.
    // gl2ps anchors the text's bottom left at the current raster position, which the caller sets
    // beforehand.
    const auto points = static_cast<GLshort>(std::lround(std::clamp(size, 1.0f, 2000.0f)));
    gl2psTextOptColor(utf8, font.c_str(), points, GL2PS_TEXT_BL, angle, rgba);
}

void KelVectorExportPen(float width, BOOL stippled)
{
    if (!KelVectorExportActive())
        return;
    // Used without the lock: this thread owns the export, and neither a begin nor an end on
    // another thread gets past its checks while it runs.
    VectorExport& state = vectorExport();
    gl2psLineWidth(width > 0.0f ? width : 1.0f);
    const bool on = stippled != FALSE;
    if (on == state.stippled)
        return;
    // gl2ps reads GL's stipple pattern when stippling is enabled, so the pattern has to be set
    // before this call.
    state.stippled = on;
    if (on)
        gl2psEnable(GL2PS_LINE_STIPPLE);
    else
        gl2psDisable(GL2PS_LINE_STIPPLE);
}

// Takes rows bottom-up, as glDrawPixels does, in BGRA order. Both branches swap the channels and
// undo premultiplied alpha, since the outputs expect straight colours.
void KelVectorExportImage(int width, int height, const BYTE* bgra, BOOL premultiplied)
{
    if (bgra == nullptr || width < 1 || height < 1 || !KelVectorExportActive())
        return;
    VectorExport& state = vectorExport();
    if (state.format == KEL_VECTOR_SVG) {
        // At the raster position, in the order drawn: SVG's own image element.
        GLboolean valid = GL_FALSE;
        glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
        if (!valid)
            return;
        GLfloat position[4] = {};
        glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
        std::vector<BYTE> rgbaTopDown(static_cast<size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Turns the rows over for PNG: with a height of 3, output row 0 reads input row 2.
                const BYTE* p = bgra + (static_cast<size_t>(height - 1 - y) * width + x) * 4;
                BYTE* q = &rgbaTopDown[(static_cast<size_t>(y) * width + x) * 4];
                // With alpha 128, a premultiplied 64 becomes 64 * 255 / 128 = 127. Zero alpha
                // would divide by zero, so such pixels keep their colour, and min holds back
                // colours larger than their alpha.
                const int undo = premultiplied && p[3] != 0 ? p[3] : 255;
                q[0] = static_cast<BYTE>(std::min(255, p[2] * 255 / undo));
                q[1] = static_cast<BYTE>(std::min(255, p[1] * 255 / undo));
                q[2] = static_cast<BYTE>(std::min(255, p[0] * 255 / undo));
                q[3] = p[3];
            }
        }
        char place[160];
        // The raster position is the image's lower left in y-up window coordinates, while SVG
        // wants its top edge measured downwards: on a page 600 high, a 40-row image at y 100 gets
        // 600 - 100 - 40 = 460.
        snprintf(place, sizeof place, "<image x=\"%g\" y=\"%g\" width=\"%d\" height=\"%d\" xlink:href=\"data:image/png;base64,",
                 static_cast<double>(position[0]), static_cast<double>(state.height - position[1] - height), width, height);
        gl2psSpecial(GL2PS_SVG, (place + base64(encodePng(width, height, rgbaTopDown)) + "\"/>\n").c_str());
        return;
    }
    // PDF and EPS go through gl2ps's own pixmaps, which take floats and bottom-up rows, so nothing
    // is turned over here. gl2ps copies the pixels, so this buffer may go when the function
    // returns.
    std::vector<GLfloat> rgba(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        const BYTE* p = bgra + i * 4;
        const float alpha = p[3] / 255.0f;
        const float undo = premultiplied && p[3] != 0 ? 1.0f / alpha : 1.0f;
        rgba[i * 4 + 0] = std::min(1.0f, p[2] / 255.0f * undo);
        rgba[i * 4 + 1] = std::min(1.0f, p[1] / 255.0f * undo);
        rgba[i * 4 + 2] = std::min(1.0f, p[0] / 255.0f * undo);
        rgba[i * 4 + 3] = alpha;
    }
    gl2psDrawPixels(width, height, 0, 0, GL_RGBA, GL_FLOAT, rgba.data());
}
