// Message loops on several threads: each thread that makes windows has a queue of its own, so a
// host with a window and a loop per thread gets only its own windows' messages and its own quit,
// and a procedure is only ever called on the thread that made its window.
#include <kelwin/kelwin.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr UINT kMark = WM_USER + 1;     // recorded where it arrives
constexpr UINT kRelay = WM_USER + 2;    // the receiver posts kMark (wParam) to the window in lParam
constexpr UINT kQuit = WM_USER + 3;     // the receiver ends its loop with wParam
constexpr UINT kAnswer = WM_USER + 4;   // answers wParam * 10
constexpr UINT kSendBack = WM_USER + 5; // the receiver sends kAnswer to the window in lParam, answers that + 1

struct Record {
    DWORD thread; // where the procedure (or the loop, for a message to no window) ran
    HWND window;
    UINT message;
    WPARAM wParam;
};

std::mutex g_lock;
std::condition_variable g_changed;
std::vector<Record> g_records;

void record(HWND window, UINT message, WPARAM wParam)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_records.push_back({GetCurrentThreadId(), window, message, wParam});
    g_changed.notify_all();
}

std::vector<Record> recordsOf(UINT message, WPARAM wParam)
{
    std::lock_guard<std::mutex> guard(g_lock);
    std::vector<Record> found;
    for (const Record& r : g_records)
        if (r.message == message && r.wParam == wParam)
            found.push_back(r);
    return found;
}

// The one record of a message, once it has come (or a failure after ten seconds).
Record waitForRecord(UINT message, WPARAM wParam)
{
    std::unique_lock<std::mutex> held(g_lock);
    const Record* found = nullptr;
    g_changed.wait_for(held, std::chrono::seconds(10), [&] {
        for (const Record& r : g_records)
            if (r.message == message && r.wParam == wParam)
                found = &r;
        return found != nullptr;
    });
    EXPECT_NE(found, nullptr) << "message " << message << " with " << wParam << " never came";
    return found != nullptr ? *found : Record{};
}

LRESULT loopProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= WM_USER)
        record(window, message, wParam);
    switch (message) {
    case kRelay: PostMessageA(reinterpret_cast<HWND>(lParam), kMark, wParam, 0); return 0;
    case kQuit: PostQuitMessage(static_cast<int>(wParam)); return 0;
    case kAnswer: return static_cast<LRESULT>(wParam * 10);
    case kSendBack: return SendMessageA(reinterpret_cast<HWND>(lParam), kAnswer, wParam, 0) + 1;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

class ThreadMessagesTest : public testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = loopProcedure;
        windowClass.lpszClassName = "KelLoop";
        ASSERT_NE(RegisterClassA(&windowClass), 0);
    }
};

HWND makeLoopWindow(HWND parent = nullptr)
{
    return CreateWindowExA(0, "KelLoop", "", parent != nullptr ? WS_CHILD : WS_OVERLAPPEDWINDOW, 0, 0, 40, 30,
                           parent, nullptr, nullptr, nullptr);
}

// A thread with a hidden window and its child, running the usual loop until its quit. Its
// windows stay when the thread ends unless it is told to destroy them.
class LoopThread {
public:
    explicit LoopThread(bool destroyAtEnd = true) : m_destroyAtEnd(destroyAtEnd)
    {
        std::promise<void> ready;
        std::future<void> made = ready.get_future();
        m_thread = std::thread([this, &ready] {
            top = makeLoopWindow();
            child = makeLoopWindow(top);
            id = GetCurrentThreadId();
            ready.set_value();
            run();
        });
        made.wait();
    }
    ~LoopThread()
    {
        if (m_thread.joinable()) {
            PostThreadMessageA(id, kQuit, 0, 0);
            m_thread.join();
        }
    }
    void join() { m_thread.join(); }

    HWND top = nullptr;
    HWND child = nullptr;
    DWORD id = 0;
    int exitCode = -1; // read after join

private:
    void run()
    {
        MSG msg;
        BOOL got = 0;
        while ((got = GetMessageA(&msg, nullptr, 0, 0)) > 0) {
            if (msg.hwnd == nullptr) {
                record(nullptr, msg.message, msg.wParam);
                if (msg.message == kQuit)
                    PostQuitMessage(static_cast<int>(msg.wParam));
            }
            DispatchMessageA(&msg);
        }
        exitCode = got == 0 ? static_cast<int>(msg.wParam) : -1;
        if (m_destroyAtEnd)
            DestroyWindow(top);
    }

    bool m_destroyAtEnd;
    std::thread m_thread;
};

} // namespace

// Posts from any thread come out on the thread that made the window, child windows included;
// a quit ends only its own thread's loop, and a window left by an ended thread takes nothing more.
TEST_F(ThreadMessagesTest, PostsReachTheThreadThatMadeTheWindowAndQuitEndsOneLoop)
{
    LoopThread a(false), b;
    const DWORD main = GetCurrentThreadId();
    ASSERT_NE(a.id, b.id);
    ASSERT_NE(a.id, main);
    DWORD process = 0;
    EXPECT_EQ(GetWindowThreadProcessId(a.child, &process), a.id);
    EXPECT_EQ(process, static_cast<DWORD>(getpid()));
    EXPECT_EQ(GetWindowThreadProcessId(b.top, nullptr), b.id);
    EXPECT_EQ(GetWindowThreadProcessId(GetDesktopWindow(), nullptr), 0u);

    enum Sender { kMain, kThreadA, kThreadB };
    const struct {
        Sender from;
        HWND to;
        DWORD owner;
    } cases[] = {
        {kMain, a.top, a.id},     {kMain, b.child, b.id},    {kThreadA, b.top, b.id},
        {kThreadB, a.child, a.id}, {kThreadA, a.top, a.id},   {kThreadB, b.top, b.id},
    };
    WPARAM tag = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << tag - 100);
        switch (c.from) {
        case kMain: ASSERT_TRUE(PostMessageA(c.to, kMark, tag, 0)); break;
        case kThreadA: ASSERT_TRUE(PostMessageA(a.top, kRelay, tag, reinterpret_cast<LPARAM>(c.to))); break;
        case kThreadB: ASSERT_TRUE(PostMessageA(b.top, kRelay, tag, reinterpret_cast<LPARAM>(c.to))); break;
        }
        const Record seen = waitForRecord(kMark, tag);
        EXPECT_EQ(seen.window, c.to);
        EXPECT_EQ(seen.thread, c.owner);
        ++tag;
    }
    ASSERT_TRUE(PostThreadMessageA(b.id, kMark, 200, 0));
    EXPECT_EQ(waitForRecord(kMark, 200).thread, b.id);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "nothing of the others' reaches this thread";

    // A's quit: B's loop goes on.
    ASSERT_TRUE(PostMessageA(a.top, kQuit, 3, 0));
    a.join();
    EXPECT_EQ(a.exitCode, 3);
    ASSERT_TRUE(PostMessageA(b.top, kMark, 300, 0));
    EXPECT_EQ(waitForRecord(kMark, 300).thread, b.id);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "the quit stays with its thread";

    // A's windows outlive it: posts and sends to them fail, nothing runs, any thread destroys them.
    ASSERT_TRUE(IsWindow(a.top));
    SetLastError(0);
    EXPECT_FALSE(PostMessageA(a.child, kMark, 400, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessageA(a.id, kMark, 401, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
    EXPECT_EQ(SendMessageA(a.top, kAnswer, 402, 0), 0);
    EXPECT_TRUE(DestroyWindow(a.top));
    EXPECT_FALSE(IsWindow(a.child));
    for (WPARAM gone : {400, 401, 402})
        EXPECT_TRUE(recordsOf(kMark, gone).empty() && recordsOf(kAnswer, gone).empty()) << gone;
}

// A window filter takes the window's and its children's messages, (HWND)-1 those posted to no
// window, and another thread's window nothing: GetMessageA refuses it rather than wait forever.
TEST_F(ThreadMessagesTest, FiltersTakeOnlyTheirWindowsOfTheCallingThread)
{
    LoopThread other;
    HWND top = makeLoopWindow();
    HWND child = makeLoopWindow(top);
    HWND second = makeLoopWindow();
    ASSERT_TRUE(PostMessageA(top, kMark, 1, 0));
    ASSERT_TRUE(PostMessageA(child, kMark, 2, 0));
    ASSERT_TRUE(PostMessageA(second, kMark, 3, 0));
    ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), kMark, 4, 0));
    ASSERT_TRUE(PostMessageA(other.top, kMark, 5, 0));

    const HWND threadOnly = reinterpret_cast<HWND>(-1);
    const struct {
        HWND filter;
        UINT first, last;
        WPARAM taken; // 0: nothing
    } peeks[] = {
        {nullptr, 0, 0, 1}, {top, 0, 0, 1},   {child, 0, 0, 2},        {second, 0, 0, 3},
        {threadOnly, 0, 0, 4}, {other.top, 0, 0, 0}, {top, kRelay, kQuit, 0},
    };
    for (const auto& p : peeks) {
        SCOPED_TRACE(testing::Message() << "filter " << p.filter << " range " << p.first << "-" << p.last);
        MSG msg{};
        const BOOL got = PeekMessageA(&msg, p.filter, p.first, p.last, PM_NOREMOVE);
        EXPECT_EQ(got != FALSE, p.taken != 0);
        if (got) {
            EXPECT_EQ(msg.wParam, p.taken);
        }
    }
    SetLastError(0);
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg, other.top, 0, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));

    // Taking through the parent's filter empties the child's messages too, in order.
    std::vector<WPARAM> taken;
    while (PeekMessageA(&msg, top, 0, 0, PM_REMOVE))
        taken.push_back(msg.wParam);
    EXPECT_EQ(taken, (std::vector<WPARAM>{1, 2}));
    // A quit comes whatever the range asks, after what was posted.
    PostQuitMessage(9);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, kAnswer, kAnswer, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.wParam, 3u);
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.wParam, 4u);
    EXPECT_EQ(waitForRecord(kMark, 5).thread, other.id);
    DestroyWindow(top);
    DestroyWindow(second);
}

// A send to another thread's window runs its procedure there and waits for the answer; two
// threads sending to each other answer each other's sends while they wait. A thread that ends
// without reading its messages releases the sender with 0, and another thread's window is not
// destroyed from here.
TEST_F(ThreadMessagesTest, SendsRunOnTheWindowsOwnThread)
{
    LoopThread a;
    HWND mine = makeLoopWindow();
    EXPECT_EQ(SendMessageA(a.top, kAnswer, 4, 0), 40);
    EXPECT_EQ(waitForRecord(kAnswer, 4).thread, a.id);
    EXPECT_EQ(SendMessageA(a.child, kSendBack, 5, reinterpret_cast<LPARAM>(mine)), 51);
    EXPECT_EQ(waitForRecord(kSendBack, 5).thread, a.id);
    EXPECT_EQ(waitForRecord(kAnswer, 5).thread, GetCurrentThreadId()) << "answered here while waiting";
    const MSG foreign{a.top, kAnswer, 6, 0, 0, {0, 0}};
    EXPECT_EQ(DispatchMessageA(&foreign), 0) << "another thread's window is not called from here";
    EXPECT_TRUE(recordsOf(kAnswer, 6).empty());
    SetLastError(0);
    EXPECT_FALSE(DestroyWindow(a.top));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(IsWindow(a.top));

    // A thread that never reads its messages: the sender waits until the thread is gone.
    std::promise<HWND> made;
    std::promise<void> release;
    std::thread silent([&] {
        HWND window = makeLoopWindow();
        made.set_value(window);
        release.get_future().wait();
        DestroyWindow(window);
    });
    HWND silentWindow = made.get_future().get();
    std::future<LRESULT> answer = std::async(std::launch::async, [&] { return SendMessageA(silentWindow, kAnswer, 7, 0); });
    EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    release.set_value();
    EXPECT_EQ(answer.get(), 0);
    silent.join();
    EXPECT_TRUE(recordsOf(kAnswer, 7).empty()) << "the procedure ran on no other thread";
    DestroyWindow(mine);
}
