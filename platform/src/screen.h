// The X11 side of windows: the connection to the X server, the X window behind a layer window,
// its EGL window surface, and the X events that become window messages. Nothing here names an
// Xlib type, so that Xlib's macros stay inside screen_x11.cpp.
#pragma once

#include <EGL/egl.h>

#include <cstdint>

namespace kelwin {

struct Window;

// The X connection that the process's EGL display is made on, opened at the first call when
// KELWIN_BACKEND and DISPLAY ask for one; null when windows are headless. A display that is
// asked for and does not open is one log record, and the layer stays headless.
void* screenConnection();
// Drops the connection again when EGL cannot work on it, so that the layer goes headless.
void giveUpScreen(const char* why);

// Whether the windows created from now on get X windows.
bool screenForNewWindows();
void setScreenForNewWindows(bool on);

struct ScreenWindow;

// An X window for window, top level or inside parentId; null when the server refuses.
ScreenWindow* createScreenWindow(Window* window, uint64_t parentId, bool visible, const char* title);
// A window of our own inside hostId, a toolkit's X window, that follows its size; null when
// hostId is not a window of the server.
ScreenWindow* wrapScreenWindow(Window* window, uint64_t hostId);
void destroyScreenWindow(ScreenWindow* screen);
uint64_t screenWindowId(const ScreenWindow* screen);
void showScreenWindow(ScreenWindow* screen, bool shown);
void placeScreenWindow(ScreenWindow* screen, int x, int y, int width, int height);
// Gone from the server under us (a toolkit destroyed its window first).
bool screenWindowLost(const ScreenWindow* screen);

// Copies the current drawable (width x height) onto the window and swaps: false when the X
// window is gone or EGL refuses.
bool presentOnScreen(ScreenWindow* screen, int width, int height);

// Turns the X events that have arrived into window state and messages, without waiting.
void pumpScreenEvents();
// The descriptor to wait on for X events, -1 without a connection.
int screenEventDescriptor();
// Waits until the server has carried out every request sent so far.
void syncScreen();

} // namespace kelwin
