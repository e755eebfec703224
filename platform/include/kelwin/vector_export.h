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

extern "C" {

// Starts the export of the window's client area, with the calling thread's current GL context
// (the renderer's, inside its frame). 0, or KEL_VECTOR_FAILED (with a log record) when an export
// runs already, there is no current context, the format is unknown or the file cannot be made.
KELWIN_API int KelBeginVectorExport(HWND window, int format, const CHAR* path);
// Ends it: 0 when the file is written, KEL_VECTOR_DRAW_AGAIN when the frame did not fit the
// feedback buffer (grown for the next try; draw the frame again), KEL_VECTOR_FAILED otherwise.
KELWIN_API int KelEndVectorExport();
// Whether the calling thread is exporting now.
KELWIN_API BOOL KelVectorExportActive();

// The drawing code's hand-over: text at the current raster position (its baseline's left end),
// in the family given (fontconfig tells its kind), size in pixels, counter-clockwise angle in
// degrees, colour as red, green, blue, alpha in 0..1.
KELWIN_API void KelVectorExportText(const CHAR* utf8, const CHAR* family, BOOL bold, BOOL italic, float size,
                                    float angle, const float colour[4]);
// The pen from here on: its width in pixels and whether its lines are stippled (with the
// pattern GL has now).
KELWIN_API void KelVectorExportPen(float width, BOOL stippled);
// An image at the current raster position (its lower-left corner): BGRA rows bottom-up, as
// glDrawPixels takes them; premultiplied says whether colour was multiplied by alpha.
KELWIN_API void KelVectorExportImage(int width, int height, const BYTE* bgra, BOOL premultiplied);

} // extern "C"
