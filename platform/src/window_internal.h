// What windows, their X side and the message queue share.
#pragma once

#include "objects.h"

namespace kelwin {

// A window's handle, the desktop's included; null for anything else.
Window* findWindow(HWND handle);
// A new client size, from MoveWindow or the X server: the image keeps its top-left pixels, the
// whole window becomes invalid, the back buffer follows, and WM_SIZE is sent (from MoveWindow,
// as Windows does) or posted (from X, which may arrive inside any call).
void resizeClient(Window* window, int width, int height, bool send);
void invalidateArea(Window* window, int x, int y, int width, int height);

void postMessageTo(Window* window, UINT message, WPARAM wParam, LPARAM lParam, DWORD time, POINT point,
                   unsigned character = 0);
LRESULT sendMessageTo(Window* window, UINT message, WPARAM wParam, LPARAM lParam);
// A class's procedure, DefWindowProcA for a name never registered.
WNDPROC classProcedure(const CHAR* className);
// Drops the queued messages of a window that goes.
void forgetMessagesOf(Window* window);

} // namespace kelwin
