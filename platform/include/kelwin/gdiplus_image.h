// GDI+ bitmaps decoded from image files.
//
// The kind of a file is told by its first bytes, never by its name: PNG, JPEG, GIF (its first
// frame), TIFF (its first page), WebP (the first frame of an animation) and BMP. The bitmap holds
// 32bppARGB pixels as GDI+ hands them out: B, G, R, A bytes, straight (not premultiplied) alpha,
// top row first; palette, grey and 16-bit images are converted. An orientation recorded in EXIF
// data is not applied. Only regular files are opened, so a folder, FIFO or device name fails at
// once instead of blocking.
//
// Images above KEL_IMAGE_MAX_SIDE pixels a side or KEL_IMAGE_MAX_PIXELS pixels in all are refused
// with ValueOverflow before their pixels are allocated, so 4 x width x height always fits a 32-bit
// int. So is an image of more than KEL_IMAGE_PLAUSIBLE_PIXELS pixels whose file holds less than
// one byte for every KEL_IMAGE_PIXELS_PER_BYTE of them (a GIF whose logical screen dwarfs its
// frame, a run-length BMP that skips to its end, a JPEG without its scans): no picture worth
// drawing packs that tightly, and a file of a few bytes would otherwise cost a gigabyte. Other failures: FileNotFound (no such file, or no access to it), InvalidParameter (a null
// argument, a name that is not a regular file or no valid UTF-16), UnknownImageFormat,
// GenericError (a damaged or truncated file), OutOfMemory.
#pragma once

#include "kelwin/export.h"
#include "kelwin/gdiplus.h"

#define KEL_IMAGE_MAX_SIDE 16384
#define KEL_IMAGE_MAX_PIXELS (256 * 1024 * 1024)
#define KEL_IMAGE_PLAUSIBLE_PIXELS (16 * 1024 * 1024)
#define KEL_IMAGE_PIXELS_PER_BYTE 1024

extern "C" {

// `filename` is UTF-16; the file is the one its UTF-8 form names, the file names' encoding here.
KELWIN_API GpStatus GdipCreateBitmapFromFile(const WCHAR* filename, GpBitmap** bitmap);

} // extern "C"
