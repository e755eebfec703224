// Windows, their paint cycle and their messages. Windows are the layer's own objects; each owns a
// presented image that SwapBuffers fills and BitBlt from its DC reads (read back from the GL
// only when asked).
//
// Two backends serve the same calls. Headless windows are EGL pbuffers and nothing else. When an
// X server is reachable (DISPLAY set and the connection opens), windows are also real X11
// windows: WS_VISIBLE or ShowWindow maps them, MoveWindow moves and resizes them, SwapBuffers
// shows the frame there, and X events arrive as window messages. The environment variable
// KELWIN_BACKEND=headless keeps a process headless whatever DISPLAY says; KELWIN_BACKEND=x11
// asks for X11 (a display that does not open is then logged and the windows are headless, as
// they are by default). KelSetWindowBackend chooses for the windows created after it.
//
// Kept simple on purpose: there is no non-client area (the window rectangle is the client
// rectangle at the window's position), and a class name that was never registered is accepted
// with DefWindowProcA as its procedure. All windows share one message queue.
// Every window has a private DC, as a window of a CS_OWNDC class: GetDC and BeginPaint return
// it, ReleaseDC keeps it, DestroyWindow frees it. The desktop window has no DC: GetDC(NULL)
// and GetDC(GetDesktopWindow()) return NULL; CreateCompatibleDC(NULL) makes a memory DC.
/// @file
/// Windows on a headless or an X11 backend, their paint cycle and messages; a toolkit's own X11
/// window wrapped for a renderer.
#pragma once

#include "kelwin/export.h"
#include "kelwin/kernel.h"
#include "kelwin/types.h"

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef WORD ATOM;
typedef void* HINSTANCE;
typedef void* HICON;
typedef void* HCURSOR;
typedef LRESULT (*WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const CHAR* lpszMenuName;
    const CHAR* lpszClassName;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// Messages, with Windows' parameter packing: WM_SIZE's lParam is the client width in its low
// word and the height in its high word; mouse messages carry the client position the same way
// (signed 16-bit words) and the MK_ key state in wParam; WM_MOUSEWHEEL has the key state in
// wParam's low word, the turn in its high word (WHEEL_DELTA a notch, positive away from the
// user) and the screen position in lParam; WM_KEYDOWN has a VK_ code in wParam and the repeat
// count (1) and scan code (bits 16-23) in lParam.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SIZE 0x0005
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MOUSEWHEEL 0x020A
#define WM_USER 0x0400
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
#define WHEEL_DELTA 120
#define SIZE_RESTORED 0
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define GWLP_WNDPROC (-4)
#define GWLP_USERDATA (-21)
#define GET_X_LPARAM(l) ((int)(short)LOWORD(l))
#define GET_Y_LPARAM(l) ((int)(short)HIWORD(l))
#define GET_WHEEL_DELTA_WPARAM(w) ((short)HIWORD(w))
#define GET_KEYSTATE_WPARAM(w) (LOWORD(w))
#define MAKELPARAM(low, high) ((LPARAM)(DWORD)(((WORD)(low)) | (((DWORD)(WORD)(high)) << 16)))

#ifndef ERROR_INVALID_WINDOW_HANDLE
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#endif
#ifndef ERROR_INVALID_THREAD_ID
#define ERROR_INVALID_THREAD_ID 1444L
#endif
#ifndef ERROR_CLASS_ALREADY_EXISTS
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#endif

// KelSetWindowBackend / KelGetWindowBackend.
#define KEL_BACKEND_HEADLESS 0
#define KEL_BACKEND_X11 1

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
// Only the thread that made the window destroys it (ERROR_ACCESS_DENIED elsewhere), as on
// Windows; a window whose thread has ended is destroyed by any thread, its procedure uncalled.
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

// The procedure of the window's class (RegisterClassA) gets WM_CREATE before CreateWindowExA
// returns, WM_SIZE when MoveWindow or the X server resizes it, WM_DESTROY (the window first,
// then its children) when it is destroyed.
KELWIN_API ATOM RegisterClassA(const WNDCLASSA* windowClass);
KELWIN_API BOOL UnregisterClassA(const CHAR* className, HINSTANCE instance);
// WM_CLOSE destroys the window, WM_PAINT validates it; other messages answer 0.
KELWIN_API LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
KELWIN_API LONG_PTR GetWindowLongPtrA(HWND window, int index);
KELWIN_API LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
KELWIN_API BOOL ShowWindow(HWND window, int command);
KELWIN_API BOOL IsWindowVisible(HWND window);

// The queues: each thread has its own, made at its first need and dropped when the thread
// ends. A window's messages go to the queue of the thread that created it; a thread's
// GetMessageA and PeekMessageA take only its own messages. Posted messages come first, in order
// (a WM_MOUSEMOVE or WM_SIZE joins one of the same window waiting last), then WM_QUIT (whatever
// the range asks), then WM_PAINT for a window of the thread with a non-empty update region.
// GetMessageA waits for the X server, another thread's post or send; it answers 0 for WM_QUIT
// and -1 for a handle that is no window of the calling thread (or goes while it waits). window
// null takes every message of the thread, (HWND)-1 only those posted to no window, any other
// window its own and its children's; first and last (both 0: all) bound the message numbers.
// What other threads have sent to the thread is answered inside both calls.
KELWIN_API BOOL GetMessageA(MSG* message, HWND window, UINT first, UINT last);
KELWIN_API BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT remove);
// Posts WM_CHAR after a WM_KEYDOWN that types a character.
KELWIN_API BOOL TranslateMessage(const MSG* message);
// Calls the procedure of a window of the calling thread; 0 for another thread's window.
KELWIN_API LRESULT DispatchMessageA(const MSG* message);
// Queues for the window's thread (null: the calling thread); FALSE with
// ERROR_INVALID_WINDOW_HANDLE when the window, or the thread that made it, is gone.
KELWIN_API BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A message to no window for a thread that has a queue; ERROR_INVALID_THREAD_ID otherwise.
KELWIN_API BOOL PostThreadMessageA(DWORD thread, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure on the thread that made the window: from another thread it
// waits until that thread reads its messages (answering what is sent to the caller meanwhile),
// and answers 0 when the window or its thread goes first.
KELWIN_API LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The thread that made the window (0 for no window, or the desktop); process gets the process id.
KELWIN_API DWORD GetWindowThreadProcessId(HWND window, DWORD* process);
// Ends the calling thread's loop only.
KELWIN_API void PostQuitMessage(int exitCode);
KELWIN_API BOOL UpdateWindow(HWND window);

/// A toolkit's own X11 window (Qt's winId(), GTK's gdk_x11_window_get_xid, SDL's
/// SDL_GetWindowWMInfo) as a window that a renderer can be initialised with: the layer puts an X
/// window of its own over the toolkit's client area and keeps it the toolkit window's size, so
/// that GetClientRect follows the toolkit's resizes. Input stays with the toolkit. Should the
/// toolkit destroy its window first, SwapBuffers fails with ERROR_INVALID_WINDOW_HANDLE and the
/// renderer draws on unseen; DestroyWindow frees the rest.
/// @param x11Window the toolkit's X11 window id
/// @return the window, or null (last error ERROR_INVALID_WINDOW_HANDLE) when the process has no
/// X connection or the id is no window
KELWIN_API HWND KelWrapX11Window(uint64_t x11Window);
/// The X11 window behind a window.
/// @param window a window of the layer
/// @return its X11 window id, 0 for a headless one
KELWIN_API uint64_t KelGetX11Window(HWND window);
/// Chooses the backend of the windows created from now on.
/// @param backend KEL_BACKEND_HEADLESS or KEL_BACKEND_X11
/// @return FALSE for KEL_BACKEND_X11 when the process has no X connection, else TRUE
KELWIN_API BOOL KelSetWindowBackend(int backend);
/// The backend of the windows created from now on.
/// @return KEL_BACKEND_HEADLESS or KEL_BACKEND_X11
KELWIN_API int KelGetWindowBackend();

KELWIN_API HDC GetDC(HWND window);
KELWIN_API int ReleaseDC(HWND window, HDC dc);
KELWIN_API HWND WindowFromDC(HDC dc);
KELWIN_API int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
KELWIN_API HGDIOBJ GetStockObject(int index);

} // extern "C"
