// What windows, their X side and the message queue share.
#pragma once

#include "objects.h"

#include <memory>

namespace kelwin {

// A window's handle, the desktop's included; null for anything else.
Window* findWindow(HWND handle);
// A new client size, from MoveWindow or the X server: the image keeps its top-left pixels, the
// whole window becomes invalid, the back buffer follows, and WM_SIZE is sent (from MoveWindow,
// as Windows does) or posted (from X, which may arrive inside any call).
void resizeClient(Window* window, int width, int height, bool send);
void invalidateArea(Window* window, int x, int y, int width, int height);

// The calling thread's message queue, made at its first need; it goes when the thread ends.
std::shared_ptr<MessageQueue> threadQueue();
enum class Owner { callingThread, otherThread, ended };
// Which thread a window's messages go to (the desktop's: the calling thread).
Owner ownerOf(const Window* window);
// Wakes the owning thread's wait: the window may have become due for painting.
void wakeOwnerOf(const Window* window);

// An X event for a window of another thread, kept in that thread's queue until the thread
// reads its messages (false when the thread is gone), so that a window's state changes on its
// own thread only. The events kept for the calling thread come out one by one.
bool keepScreenEvent(const Window* window, const void* event, size_t size);
bool takeKeptScreenEvent(void* event, size_t size);
// Events that a round trip read into the connection's queue are seen by no waiting thread's
// poll: every thread looks again.
void wakeEveryQueue();

// Queues for the window's thread; dropped when that thread has ended.
bool postMessageTo(Window* window, UINT message, WPARAM wParam, LPARAM lParam, DWORD time, POINT point,
                   unsigned character = 0);
// The window's procedure, called on the thread that owns the window: from another thread the
// caller waits until the owner reads its messages (0 when the window or its thread goes first).
LRESULT sendMessageTo(Window* window, UINT message, WPARAM wParam, LPARAM lParam);
// A class's procedure, DefWindowProcA for a name never registered.
WNDPROC classProcedure(const CHAR* className);
// Drops the queued messages of a window that goes, and releases the threads waiting on a send to it.
void forgetMessagesOf(Window* window);

} // namespace kelwin
