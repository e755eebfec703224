// Window classes and the message queue.
//
// One queue serves every window of the process. Posted messages come out in order; WM_QUIT
// after them; WM_PAINT last, made up for a visible window whose update region is not empty, as
// Windows makes it up rather than queueing it. Waiting in GetMessageA watches the X connection
// and a descriptor that PostMessageA from another thread writes to.
#include "screen.h"
#include "window_internal.h"

#include "kelwin/kernel.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace kelwin {

namespace {

struct QueuedMessage {
    MSG message;
    unsigned character; // what a WM_KEYDOWN types, for TranslateMessage
};

// A queue no one empties (a toolkit host that only draws) stops growing here; the oldest
// messages go first.
constexpr size_t kMaxQueued = 4096;

struct Queue {
    std::mutex lock;
    std::deque<QueuedMessage> messages;
    bool quit = false;
    int exitCode = 0;
    int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
};

Queue& queue()
{
    static Queue* const q = new Queue; // lives as long as the process: threads may still post at exit
    return *q;
}

std::string lowered(const CHAR* name)
{
    std::string text = name != nullptr ? name : "";
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::map<std::string, WNDPROC>& classes()
{
    static std::map<std::string, WNDPROC> registered;
    return registered;
}

thread_local MSG t_lastKey = {};
thread_local unsigned t_lastCharacter = 0;

bool matches(const MSG& message, HWND window, UINT first, UINT last)
{
    if (window != nullptr && message.hwnd != window)
        return false;
    if (first == 0 && last == 0)
        return true;
    return message.message >= first && message.message <= last;
}

void wakeWaiters()
{
    const uint64_t one = 1;
    if (write(queue().wake, &one, sizeof(one)) < 0) {
        // A full counter already wakes everyone.
    }
}

// A window (of the filter) that needs painting, with the lock of the registries held.
Window* windowToPaint(HWND filter)
{
    Window* found = nullptr;
    registry<Window>().forEach([&](Window* window) {
        if (found == nullptr && !window->desktop && window->visible && !window->destroying &&
            (filter == nullptr || reinterpret_cast<HWND>(window) == filter) &&
            pixman_region32_not_empty(&window->update))
            found = window;
    });
    return found;
}

bool takeMessage(MSG* out, HWND window, UINT first, UINT last, bool remove)
{
    pumpScreenEvents();
    Queue& q = queue();
    {
        std::lock_guard<std::mutex> guard(q.lock);
        for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
            if (!matches(it->message, window, first, last))
                continue;
            *out = it->message;
            if (out->message == WM_KEYDOWN) {
                t_lastKey = *out;
                t_lastCharacter = it->character;
            }
            if (remove)
                q.messages.erase(it);
            return true;
        }
        if (q.quit && window == nullptr && (first == 0 || first <= WM_QUIT) && (last == 0 || last >= WM_QUIT)) {
            *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.exitCode), 0, 0, {0, 0}};
            if (remove)
                q.quit = false;
            return true;
        }
    }
    if (first != 0 || last != 0)
        if (WM_PAINT < first || WM_PAINT > last)
            return false;
    if (Window* painted = windowToPaint(window)) {
        *out = MSG{reinterpret_cast<HWND>(painted), WM_PAINT, 0, 0, 0, {0, 0}};
        return true;
    }
    return false;
}

void waitForMessages()
{
    pollfd watched[2] = {{queue().wake, POLLIN, 0}, {screenEventDescriptor(), POLLIN, 0}};
    const nfds_t count = watched[1].fd >= 0 ? 2 : 1;
    poll(watched, count, -1);
    uint64_t drained = 0;
    if (read(queue().wake, &drained, sizeof(drained)) < 0) {
        // Nothing was written: X woke us.
    }
}

} // namespace

void postMessageTo(Window* window, UINT message, WPARAM wParam, LPARAM lParam, DWORD time, POINT point,
                   unsigned character)
{
    Queue& q = queue();
    {
        std::lock_guard<std::mutex> guard(q.lock);
        const HWND handle = reinterpret_cast<HWND>(window);
        // Moves and sizes that nobody has taken yet are worth only their latest value.
        if ((message == WM_MOUSEMOVE || message == WM_SIZE) && !q.messages.empty() &&
            q.messages.back().message.hwnd == handle && q.messages.back().message.message == message) {
            q.messages.back().message = MSG{handle, message, wParam, lParam, time, point};
        } else {
            if (q.messages.size() >= kMaxQueued)
                q.messages.pop_front();
            q.messages.push_back({MSG{handle, message, wParam, lParam, time, point}, character});
        }
    }
    wakeWaiters();
}

LRESULT sendMessageTo(Window* window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC procedure = window->procedure != nullptr ? window->procedure : DefWindowProcA;
    return procedure(reinterpret_cast<HWND>(window), message, wParam, lParam);
}

WNDPROC classProcedure(const CHAR* className)
{
    std::lock_guard<std::recursive_mutex> guard(layerLock());
    auto found = classes().find(lowered(className));
    return found != classes().end() ? found->second : DefWindowProcA;
}

void forgetMessagesOf(Window* window)
{
    Queue& q = queue();
    std::lock_guard<std::mutex> guard(q.lock);
    const HWND handle = reinterpret_cast<HWND>(window);
    q.messages.erase(std::remove_if(q.messages.begin(), q.messages.end(),
                                    [handle](const QueuedMessage& m) { return m.message.hwnd == handle; }),
                     q.messages.end());
}

} // namespace kelwin

using namespace kelwin;

ATOM RegisterClassA(const WNDCLASSA* windowClass)
{
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr || *windowClass->lpszClassName == '\0' ||
        windowClass->lpfnWndProc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::recursive_mutex> guard(layerLock());
    auto& registered = classes();
    if (!registered.emplace(lowered(windowClass->lpszClassName), windowClass->lpfnWndProc).second) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    return static_cast<ATOM>(0xC000 + registered.size());
}

BOOL UnregisterClassA(const CHAR* className, HINSTANCE)
{
    std::lock_guard<std::recursive_mutex> guard(layerLock());
    return classes().erase(lowered(className)) != 0 ? TRUE : FALSE;
}

LRESULT DefWindowProcA(HWND handle, UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_CLOSE: DestroyWindow(handle); return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        if (BeginPaint(handle, &paint) != nullptr)
            EndPaint(handle, &paint);
        return 0;
    }
    default: return 0;
    }
}

LONG_PTR GetWindowLongPtrA(HWND handle, int index)
{
    Window* window = findWindow(handle);
    if (window == nullptr)
        return 0;
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window->procedure);
    case GWLP_USERDATA: return window->userData;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND handle, int index, LONG_PTR value)
{
    Window* window = findWindow(handle);
    if (window == nullptr || window->desktop)
        return 0;
    LONG_PTR previous = 0;
    switch (index) {
    case GWLP_WNDPROC:
        if (value == 0)
            return 0;
        previous = reinterpret_cast<LONG_PTR>(window->procedure);
        window->procedure = reinterpret_cast<WNDPROC>(value);
        return previous;
    case GWLP_USERDATA:
        previous = window->userData;
        window->userData = value;
        return previous;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
}

BOOL GetMessageA(MSG* message, HWND window, UINT first, UINT last)
{
    if (message == nullptr || (window != nullptr && findWindow(window) == nullptr))
        return -1;
    while (!takeMessage(message, window, first, last, true))
        waitForMessages();
    return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT remove)
{
    if (message == nullptr)
        return FALSE;
    return takeMessage(message, window, first, last, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* message)
{
    if (message == nullptr || message->message != WM_KEYDOWN || t_lastCharacter == 0 ||
        message->hwnd != t_lastKey.hwnd || message->wParam != t_lastKey.wParam || message->time != t_lastKey.time)
        return FALSE;
    Window* window = findWindow(message->hwnd);
    if (window == nullptr)
        return FALSE;
    postMessageTo(window, WM_CHAR, t_lastCharacter, message->lParam, message->time, message->pt);
    t_lastCharacter = 0;
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* message)
{
    if (message == nullptr)
        return 0;
    Window* window = findWindow(message->hwnd);
    if (window == nullptr || window->desktop)
        return 0;
    return sendMessageTo(window, message->message, message->wParam, message->lParam);
}

BOOL PostMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* window = findWindow(handle);
    if (window == nullptr || window->desktop) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    postMessageTo(window, message, wParam, lParam, 0, POINT{0, 0});
    return TRUE;
}

LRESULT SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* window = findWindow(handle);
    if (window == nullptr || window->desktop) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return sendMessageTo(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode)
{
    {
        std::lock_guard<std::mutex> guard(queue().lock);
        queue().quit = true;
        queue().exitCode = exitCode;
    }
    wakeWaiters();
}

BOOL UpdateWindow(HWND handle)
{
    Window* window = findWindow(handle);
    if (window == nullptr)
        return FALSE;
    if (window->visible && pixman_region32_not_empty(&window->update))
        sendMessageTo(window, WM_PAINT, 0, 0);
    return TRUE;
}
