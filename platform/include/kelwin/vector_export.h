// Vector export: one frame of a window written as PDF, SVG or EPS of vector primitives instead
// of pixels. Between the two calls OpenGL runs in feedback mode: what the module draws becomes
// lines, triangles and points in the file, its text becomes text of the file (searchable, in a
// standard font of the same kind, size, colour and angle) and its images and surfaces embedded
// images. Nothing reaches the window's pixels while the export runs.
//
//     renderer->beginRendering();                 // the frame's context is current
//     int status;
//     do {
//         KelBeginVectorExport(window, KEL_VECTOR_PDF, "chart.pdf");
//         drawTheChart(renderer);
//         status = KelEndVectorExport();           // KEL_VECTOR_DRAW_AGAIN: the buffer grew
//     } while (status == KEL_VECTOR_DRAW_AGAIN);
//     renderer->endRendering(false);
//
// The file appears only when it is whole. Differences from the frame's pixels: the clip
// rectangle (a scissor test) does not cut the primitives, and line widths and stipples follow
// the pen (KelVectorExportPen), not other changes of GL's line state.
#pragma once

#include "kelwin/export.h"
#include "kelwin/types.h"

#define KEL_VECTOR_PDF 0
#define KEL_VECTOR_SVG 1
#define KEL_VECTOR_EPS 2

// KelEndVectorExport's answers besides 0 (written).
#define KEL_VECTOR_DRAW_AGAIN 1
#define KEL_VECTOR_FAILED (-1)

/// @file
/// Vector export: one frame of a window written as PDF, SVG or EPS of vector primitives, with
/// its text as text and its images embedded (see the comment at the top of this header).

extern "C" {

/// Starts the export of the window's client area, with the calling thread's current GL context
/// (the renderer's, inside its frame).
/// @param window the window whose client area the file shows
/// @param format KEL_VECTOR_PDF, KEL_VECTOR_SVG or KEL_VECTOR_EPS
/// @param path the file to write; it appears only when it is whole
/// @return 0, or KEL_VECTOR_FAILED (with a log record) when an export runs already, there is no
/// current context, the format is unknown or the file cannot be made
KELWIN_API int KelBeginVectorExport(HWND window, int format, const CHAR* path);
/// Ends the export the last KelBeginVectorExport started.
/// @return 0 when the file is written, KEL_VECTOR_DRAW_AGAIN when the frame did not fit the
/// feedback buffer (grown for the next try: draw the frame again), KEL_VECTOR_FAILED otherwise
KELWIN_API int KelEndVectorExport();
/// Whether the calling thread is exporting now.
/// @return TRUE between a successful KelBeginVectorExport and its KelEndVectorExport
KELWIN_API BOOL KelVectorExportActive();

/// The drawing code's hand-over of text, at the current raster position (its baseline's left end).
/// @param utf8 the text
/// @param family the font's family; fontconfig tells its kind (sans, serif, monospace)
/// @param bold whether the font is bold
/// @param italic whether it is italic
/// @param size its size in pixels
/// @param angle counter-clockwise, in degrees
/// @param colour red, green, blue, alpha in 0..1
KELWIN_API void KelVectorExportText(const CHAR* utf8, const CHAR* family, BOOL bold, BOOL italic, float size,
                                    float angle, const float colour[4]);
/// The pen of the lines from here on.
/// @param width its width in pixels
/// @param stippled whether its lines are stippled, with the pattern GL has now
KELWIN_API void KelVectorExportPen(float width, BOOL stippled);
/// An image at the current raster position (its lower-left corner).
/// @param width its width in pixels
/// @param height its height in pixels
/// @param bgra B, G, R, A rows bottom-up, as glDrawPixels takes them
/// @param premultiplied whether colour was multiplied by alpha
KELWIN_API void KelVectorExportImage(int width, int height, const BYTE* bgra, BOOL premultiplied);

} // extern "C"
