// Window classes and the message queues.
//
// Each thread that makes windows (or reads, posts or sends messages) has a queue of its own, as
// on Windows: a window's messages go to the queue of the thread that made it, and a thread's
// GetMessageA and PeekMessageA see only its own queue, so that several threads may each run a
// loop for their windows without taking each other's input or quit. Posted messages come out
// in order; WM_QUIT after them; WM_PAINT last, made up for a visible window of the thread whose
// update region is not empty, as Windows makes it up rather than queueing it. Whichever thread
// reads the X connection, an event goes to the queue of its window's thread.
//
// SendMessageA to a window of another thread calls the procedure on the window's thread, never
// on the caller's: the call waits in the target queue until that thread reads its messages, and
// the caller waits (answering what is sent to it meanwhile, so that two threads sending to each
// other do not lock up). It answers 0 when the window or its thread goes first. Waiting in
// GetMessageA watches the X connection and the thread's own descriptor, which posts, sends and
// their answers write to.
#include "screen.h"
#include "window_internal.h"

#include "kelwin/kernel.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kelwin {

namespace {

struct QueuedMessage {
    MSG message;
    unsigned character; // what a WM_KEYDOWN types, for TranslateMessage
};

// A call from another thread that waits for the owning thread to answer; it lives on the
// caller's stack until done is set.
struct SentMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::shared_ptr<MessageQueue> replyTo;
    LRESULT result = 0;
    std::atomic<bool> done{false};
};

// A queue no one empties (a toolkit host that only draws) stops growing here; the oldest
// messages go first.
constexpr size_t kMaxQueued = 4096;

} // namespace

struct MessageQueue {
    MessageQueue() = default;
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;
    ~MessageQueue()
    {
        if (wake >= 0)
            close(wake);
    }

    DWORD thread = GetCurrentThreadId();
    std::mutex lock;
    std::deque<QueuedMessage> messages;
    std::deque<SentMessage*> sent;
    std::deque<std::vector<unsigned char>> screenEvents; // read by another thread, handled here
    bool quit = false;
    int exitCode = 0;
    std::atomic<bool> ended{false}; // its thread is gone: nothing is queued any more
    int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
};

namespace {

void wakeQueue(MessageQueue& q)
{
    const uint64_t one = 1;
    if (write(q.wake, &one, sizeof(one)) < 0) {
        // A full counter wakes the thread already.
    }
}

void answer(SentMessage* sent, LRESULT result)
{
    // Once done is set the caller may return and take the record with it.
    const std::shared_ptr<MessageQueue> replyTo = sent->replyTo;
    sent->result = result;
    sent->done.store(true, std::memory_order_release);
    wakeQueue(*replyTo);
}

// The queues by thread, for PostThreadMessageA. Kept for the life of the process: threads may
// still post at exit.
struct ThreadTable {
    std::mutex lock;
    std::map<DWORD, std::weak_ptr<MessageQueue>> queues;
};

ThreadTable& threadTable()
{
    static ThreadTable* const table = new ThreadTable;
    return *table;
}

thread_local bool t_queueEnded = false;

// The calling thread's queue; the thread's end drops what waits in it and answers the threads
// that wait on a send to it.
struct ThreadQueue {
    std::shared_ptr<MessageQueue> queue;

    ~ThreadQueue()
    {
        t_queueEnded = true;
        if (queue == nullptr)
            return;
        {
            ThreadTable& table = threadTable();
            std::lock_guard<std::mutex> guard(table.lock);
            auto found = table.queues.find(queue->thread);
            if (found != table.queues.end() && found->second.lock() == queue)
                table.queues.erase(found);
        }
        std::deque<SentMessage*> waiting;
        {
            std::lock_guard<std::mutex> guard(queue->lock);
            queue->ended = true;
            queue->messages.clear();
            queue->screenEvents.clear();
            waiting.swap(queue->sent);
        }
        for (SentMessage* sent : waiting)
            answer(sent, 0);
        queue.reset();
    }
};

thread_local ThreadQueue t_queue;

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

// The thread's own messages, those posted to no window.
HWND const kThreadMessages = reinterpret_cast<HWND>(-1);

// What a window filter takes: the window and its children (all, when null).
struct Filter {
    HWND window = nullptr;
    std::vector<HWND> family;

    bool takes(HWND handle) const
    {
        if (window == nullptr)
            return true;
        if (window == kThreadMessages)
            return handle == nullptr;
        return std::find(family.begin(), family.end(), handle) != family.end();
    }
};

void addFamily(const Window* window, std::vector<HWND>& family)
{
    family.push_back(reinterpret_cast<HWND>(const_cast<Window*>(window)));
    for (const Window* child : window->children)
        addFamily(child, family);
}

// False when the filter's window is gone.
bool makeFilter(HWND window, Filter& filter)
{
    filter.window = window;
    if (window == nullptr || window == kThreadMessages)
        return true;
    std::lock_guard<std::recursive_mutex> guard(layerLock());
    const Window* found = findWindow(window);
    if (found == nullptr)
        return false;
    addFamily(found, filter.family);
    return true;
}

bool inRange(UINT message, UINT first, UINT last)
{
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// A window of the thread (and of the filter) that needs painting, with the lock of the
// registries held.
Window* windowToPaint(const MessageQueue* q, const Filter& filter)
{
    if (filter.window == kThreadMessages)
        return nullptr;
    Window* found = nullptr;
    registry<Window>().forEach([&](Window* window) {
        if (found == nullptr && window->queue.get() == q && window->visible && !window->destroying &&
            filter.takes(reinterpret_cast<HWND>(window)) && pixman_region32_not_empty(&window->update))
            found = window;
    });
    return found;
}

LRESULT callProcedure(Window* window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC procedure = window->procedure != nullptr ? window->procedure : DefWindowProcA;
    return procedure(reinterpret_cast<HWND>(window), message, wParam, lParam);
}

// Calls the procedures for what other threads have sent to this one.
void answerSentMessages(MessageQueue& q)
{
    for (;;) {
        SentMessage* sent = nullptr;
        {
            std::lock_guard<std::mutex> guard(q.lock);
            if (q.sent.empty())
                return;
            sent = q.sent.front();
            q.sent.pop_front();
        }
        // Only this thread destroys its windows, so the window found stays while it is called.
        Window* window = findWindow(sent->window);
        answer(sent, window != nullptr && window->queue.get() == &q
                         ? callProcedure(window, sent->message, sent->wParam, sent->lParam)
                         : 0);
    }
}

void drain(MessageQueue& q)
{
    uint64_t drained = 0;
    if (read(q.wake, &drained, sizeof(drained)) < 0) {
        // Nothing was written: X woke us.
    }
}

enum class Taken { message, none, filterGone };

Taken takeMessage(MSG* out, HWND window, UINT first, UINT last, bool remove)
{
    pumpScreenEvents();
    const std::shared_ptr<MessageQueue> own = threadQueue();
    MessageQueue& q = *own;
    answerSentMessages(q);
    Filter filter;
    if (!makeFilter(window, filter))
        return Taken::filterGone;
    {
        std::lock_guard<std::mutex> guard(q.lock);
        for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
            if (!filter.takes(it->message.hwnd) || !inRange(it->message.message, first, last))
                continue;
            *out = it->message;
            if (out->message == WM_KEYDOWN) {
                t_lastKey = *out;
                t_lastCharacter = it->character;
            }
            if (remove)
                q.messages.erase(it);
            return Taken::message;
        }
        // WM_QUIT comes whatever the range asks, as on Windows; it belongs to no window.
        if (q.quit && (window == nullptr || window == kThreadMessages)) {
            *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.exitCode), 0, 0, {0, 0}};
            if (remove)
                q.quit = false;
            return Taken::message;
        }
    }
    if (!inRange(WM_PAINT, first, last))
        return Taken::none;
    if (Window* painted = windowToPaint(&q, filter)) {
        *out = MSG{reinterpret_cast<HWND>(painted), WM_PAINT, 0, 0, 0, {0, 0}};
        return Taken::message;
    }
    return Taken::none;
}

void waitForMessages(MessageQueue& q)
{
    pollfd watched[2] = {{q.wake, POLLIN, 0}, {screenEventDescriptor(), POLLIN, 0}};
    const nfds_t count = watched[1].fd >= 0 ? 2 : 1;
    poll(watched, count, -1);
    drain(q);
}

bool postTo(MessageQueue& q, const MSG& message, unsigned character)
{
    {
        std::lock_guard<std::mutex> guard(q.lock);
        if (q.ended)
            return false;
        // Moves and sizes that nobody has taken yet are worth only their latest value.
        if ((message.message == WM_MOUSEMOVE || message.message == WM_SIZE) && message.hwnd != nullptr &&
            !q.messages.empty() && q.messages.back().message.hwnd == message.hwnd &&
            q.messages.back().message.message == message.message) {
            q.messages.back().message = message;
        } else {
            if (q.messages.size() >= kMaxQueued)
                q.messages.pop_front();
            q.messages.push_back({message, character});
        }
    }
    wakeQueue(q);
    return true;
}

// Sends to a window of another thread and waits for its answer.
LRESULT sendAcross(const std::shared_ptr<MessageQueue>& target, HWND window, UINT message, WPARAM wParam,
                   LPARAM lParam)
{
    const std::shared_ptr<MessageQueue> own = threadQueue();
    SentMessage sent{window, message, wParam, lParam, own};
    {
        std::lock_guard<std::mutex> guard(target->lock);
        if (target->ended)
            return 0;
        target->sent.push_back(&sent);
    }
    wakeQueue(*target);
    while (!sent.done.load(std::memory_order_acquire)) {
        answerSentMessages(*own);
        if (sent.done.load(std::memory_order_acquire))
            break;
        pollfd watched = {own->wake, POLLIN, 0};
        poll(&watched, 1, -1);
        drain(*own);
    }
    return sent.result;
}

} // namespace

std::shared_ptr<MessageQueue> threadQueue()
{
    if (t_queueEnded) {
        // A call while the thread ends (another thread-local object going) gets a queue that
        // takes nothing.
        auto gone = std::make_shared<MessageQueue>();
        gone->ended = true;
        return gone;
    }
    if (t_queue.queue == nullptr) {
        t_queue.queue = std::make_shared<MessageQueue>();
        ThreadTable& table = threadTable();
        std::lock_guard<std::mutex> guard(table.lock);
        table.queues[t_queue.queue->thread] = t_queue.queue;
    }
    return t_queue.queue;
}

bool keepScreenEvent(const Window* window, const void* event, size_t size)
{
    if (window->queue == nullptr)
        return false;
    MessageQueue& q = *window->queue;
    {
        std::lock_guard<std::mutex> guard(q.lock);
        if (q.ended)
            return false;
        if (q.screenEvents.size() >= kMaxQueued)
            q.screenEvents.pop_front();
        const auto* bytes = static_cast<const unsigned char*>(event);
        q.screenEvents.emplace_back(bytes, bytes + size);
    }
    wakeQueue(q);
    return true;
}

bool takeKeptScreenEvent(void* event, size_t size)
{
    if (t_queueEnded || t_queue.queue == nullptr)
        return false;
    MessageQueue& q = *t_queue.queue;
    std::lock_guard<std::mutex> guard(q.lock);
    if (q.screenEvents.empty())
        return false;
    std::copy_n(q.screenEvents.front().begin(), std::min(size, q.screenEvents.front().size()),
                static_cast<unsigned char*>(event));
    q.screenEvents.pop_front();
    return true;
}

void wakeEveryQueue()
{
    ThreadTable& table = threadTable();
    std::lock_guard<std::mutex> guard(table.lock);
    for (const auto& [thread, queue] : table.queues)
        if (const std::shared_ptr<MessageQueue> q = queue.lock())
            wakeQueue(*q);
}

Owner ownerOf(const Window* window)
{
    if (window->queue == nullptr || (!t_queueEnded && window->queue == t_queue.queue))
        return Owner::callingThread;
    return window->queue->ended ? Owner::ended : Owner::otherThread;
}

void wakeOwnerOf(const Window* window)
{
    if (window->queue != nullptr && window->queue != t_queue.queue)
        wakeQueue(*window->queue);
}

bool postMessageTo(Window* window, UINT message, WPARAM wParam, LPARAM lParam, DWORD time, POINT point,
                   unsigned character)
{
    if (window->queue == nullptr)
        return false;
    return postTo(*window->queue, MSG{reinterpret_cast<HWND>(window), message, wParam, lParam, time, point},
                  character);
}

LRESULT sendMessageTo(Window* window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (ownerOf(window)) {
    case Owner::callingThread: return callProcedure(window, message, wParam, lParam);
    case Owner::ended: return 0; // no thread is left to call it on
    case Owner::otherThread: break;
    }
    return sendAcross(window->queue, reinterpret_cast<HWND>(window), message, wParam, lParam);
}

WNDPROC classProcedure(const CHAR* className)
{
    std::lock_guard<std::recursive_mutex> guard(layerLock());
    auto found = classes().find(lowered(className));
    return found != classes().end() ? found->second : DefWindowProcA;
}

void forgetMessagesOf(Window* window)
{
    if (window->queue == nullptr)
        return;
    MessageQueue& q = *window->queue;
    const HWND handle = reinterpret_cast<HWND>(window);
    std::vector<SentMessage*> waiting;
    {
        std::lock_guard<std::mutex> guard(q.lock);
        q.messages.erase(std::remove_if(q.messages.begin(), q.messages.end(),
                                        [handle](const QueuedMessage& m) { return m.message.hwnd == handle; }),
                         q.messages.end());
        for (auto it = q.sent.begin(); it != q.sent.end();) {
            if ((*it)->window == handle) {
                waiting.push_back(*it);
                it = q.sent.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (SentMessage* sent : waiting)
        answer(sent, 0);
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
    if (message == nullptr)
        return -1;
    if (window != nullptr && window != kThreadMessages) {
        // Another thread's window would never bring anything here: the wait would not end.
        Window* found = findWindow(window);
        if (found == nullptr || ownerOf(found) != Owner::callingThread) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return -1;
        }
    }
    for (;;) {
        switch (takeMessage(message, window, first, last, true)) {
        case Taken::message: return message->message == WM_QUIT ? FALSE : TRUE;
        case Taken::filterGone: SetLastError(ERROR_INVALID_WINDOW_HANDLE); return -1;
        case Taken::none: waitForMessages(*threadQueue()); break;
        }
    }
}

BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT remove)
{
    if (message == nullptr)
        return FALSE;
    return takeMessage(message, window, first, last, (remove & PM_REMOVE) != 0) == Taken::message ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* message)
{
    if (message == nullptr || message->message != WM_KEYDOWN || t_lastCharacter == 0 ||
        message->hwnd != t_lastKey.hwnd || message->wParam != t_lastKey.wParam || message->time != t_lastKey.time)
        return FALSE;
    std::lock_guard<std::recursive_mutex> guard(layerLock());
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
    // A window of another thread is called on its thread only, through SendMessageA.
    if (window == nullptr || window->desktop || ownerOf(window) != Owner::callingThread)
        return 0;
    return sendMessageTo(window, message->message, message->wParam, message->lParam);
}

BOOL PostMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (handle == nullptr)
        return PostThreadMessageA(GetCurrentThreadId(), message, wParam, lParam);
    // Held while posting: the owning thread may be destroying the window meanwhile.
    std::lock_guard<std::recursive_mutex> guard(layerLock());
    Window* window = findWindow(handle);
    if (window == nullptr || window->desktop || !postMessageTo(window, message, wParam, lParam, 0, POINT{0, 0})) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL PostThreadMessageA(DWORD thread, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<MessageQueue> target;
    if (thread == GetCurrentThreadId()) {
        target = threadQueue();
    } else {
        ThreadTable& table = threadTable();
        std::lock_guard<std::mutex> guard(table.lock);
        auto found = table.queues.find(thread);
        if (found != table.queues.end())
            target = found->second.lock();
    }
    if (target == nullptr || !postTo(*target, MSG{nullptr, message, wParam, lParam, 0, {0, 0}}, 0)) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return TRUE;
}

LRESULT SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<MessageQueue> owner;
    Window* window = nullptr;
    Owner side = Owner::callingThread;
    {
        std::lock_guard<std::recursive_mutex> guard(layerLock());
        window = findWindow(handle);
        if (window == nullptr || window->desktop) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        owner = window->queue;
        side = ownerOf(window);
    }
    switch (side) {
    case Owner::callingThread: return sendMessageTo(window, message, wParam, lParam);
    case Owner::ended: SetLastError(ERROR_INVALID_WINDOW_HANDLE); return 0;
    case Owner::otherThread: break;
    }
    // The window may go before its thread answers: only the handle travels.
    return sendAcross(owner, handle, message, wParam, lParam);
}

DWORD GetWindowThreadProcessId(HWND handle, DWORD* process)
{
    std::lock_guard<std::recursive_mutex> guard(layerLock());
    Window* window = findWindow(handle);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (process != nullptr)
        *process = static_cast<DWORD>(getpid());
    return window->queue != nullptr ? window->queue->thread : 0;
}

void PostQuitMessage(int exitCode)
{
    const std::shared_ptr<MessageQueue> own = threadQueue();
    {
        std::lock_guard<std::mutex> guard(own->lock);
        own->quit = true;
        own->exitCode = exitCode;
    }
    wakeQueue(*own);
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
