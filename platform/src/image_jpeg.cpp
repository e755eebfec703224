// JPEG through libjpeg-turbo, which hands out BGRA rows itself (grey included). CMYK and YCCK
// files are read as CMYK and converted here; files written by Adobe's encoders store the
// channels inverted, as their marker says.
//
// libjpeg reports a fatal error through a callback that must not return: it jumps back to the
// setjmp below, so nothing in decodeJpeg that lives across the jump owns memory. A file that
// ends early is decoded by libjpeg as grey padding with a warning; that warning makes it a
// damaged file here, as a cut PNG or GIF is.
#include "image_decode.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

namespace kelwin::image {

namespace {

struct ErrorTrap {
    jpeg_error_mgr manager; // first, so that the library's pointer to it is a pointer to the trap
    jmp_buf jump;
    bool truncated;
};

void onError(j_common_ptr info)
{
    longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}

void onMessage(j_common_ptr info, int level)
{
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<ErrorTrap*>(info->err)->truncated = true;
}

// A progressive file may hold any number of scans, each a pass over the whole image; real
// encoders write a dozen.
constexpr int kMaxScans = 500;

void onProgress(j_common_ptr info)
{
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans)
        info->err->error_exit(info);
}

void cmykToBgra(uint8_t* row, uint32_t width, bool inverted)
{
    for (uint32_t x = 0; x < width; ++x, row += 4) {
        unsigned c = row[0], m = row[1], y = row[2], k = row[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        row[0] = static_cast<uint8_t>((y * k + 127) / 255);
        row[1] = static_cast<uint8_t>((m * k + 127) / 255);
        row[2] = static_cast<uint8_t>((c * k + 127) / 255);
        row[3] = 255;
    }
}

} // namespace

Result decodeJpeg(const uint8_t* data, size_t size, const Limits& limits, Image& out)
{
    jpeg_decompress_struct info;
    ErrorTrap trap;
    jpeg_progress_mgr progress;
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = onError;
    trap.manager.emit_message = onMessage;
    trap.truncated = false;
    progress.progress_monitor = onProgress;
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&info);
        return Result::Damaged;
    }
    jpeg_create_decompress(&info);
    info.progress = &progress;
    // Coefficient buffers of progressive files come on top of the pixels; past this libjpeg
    // fails instead of allocating.
    info.mem->max_memory_to_use = static_cast<long>(limits.maxPixels * 8 + (16 << 20));
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    const Result sized = allocate(info.image_width, info.image_height, limits, out);
    if (sized != Result::Decoded) {
        jpeg_destroy_decompress(&info);
        return sized;
    }
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.row(info.output_scanline);
        jpeg_read_scanlines(&info, &row, 1);
        if (cmyk)
            cmykToBgra(row, out.width, info.saw_Adobe_marker);
    }
    const bool truncated = trap.truncated;
    if (!truncated)
        jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return truncated ? Result::Damaged : Result::Decoded;
}

} // namespace kelwin::image
