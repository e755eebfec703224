// Windows and their paint cycle. Windows are the layer's own objects and headless: each owns a
// presented image (its "screen") that SwapBuffers fills and BitBlt from its DC reads.
//
// Kept simple on purpose: there is no window-class registry (any class name is accepted) and no
// non-client area (the window rectangle is the client rectangle at the window's position).
// Every window has a private DC, as a window of a CS_OWNDC class: GetDC and BeginPaint return
// it, ReleaseDC keeps it, DestroyWindow frees it. The desktop window has no DC: GetDC(NULL)
// and GetDC(GetDesktopWindow()) return NULL; CreateCompatibleDC(NULL) makes a memory DC.
#pragma once

#include "kelwin/export.h"
#include "kelwin/types.h"

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

#define WS_OVERLAPPEDWINDOW 0x00CF0000
#define WS_VISIBLE 0x10000000
#define WS_CHILD 0x40000000
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CMONITORS 80
#define WHITE_BRUSH 0
#define BLACK_BRUSH 4
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_GUI_FONT 17

extern "C" {

KELWIN_API HWND CreateWindowExA(DWORD exStyle, const CHAR* className, const CHAR* windowName, DWORD style, int x,
                                int y, int width, int height, HWND parent, void* menu, void* instance, void* param);
KELWIN_API BOOL DestroyWindow(HWND window);
KELWIN_API BOOL IsWindow(HWND window);
KELWIN_API BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
KELWIN_API BOOL GetClientRect(HWND window, RECT* rect);
KELWIN_API BOOL GetWindowRect(HWND window, RECT* rect);
KELWIN_API HWND GetDesktopWindow();
KELWIN_API int GetSystemMetrics(int index);

// A new window is wholly invalid; BeginPaint hands out the invalid rectangle and validates it.
KELWIN_API BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
KELWIN_API BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
KELWIN_API HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
KELWIN_API BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

KELWIN_API HDC GetDC(HWND window);
KELWIN_API int ReleaseDC(HWND window, HDC dc);
KELWIN_API HWND WindowFromDC(HDC dc);
KELWIN_API int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
KELWIN_API HGDIOBJ GetStockObject(int index);

} // extern "C"
