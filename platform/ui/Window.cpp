#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QTimerEvent>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/sys/JoinIdleHook.h"
#include "platform/ui/ThreadHandOver.h"

namespace platform::ui {

// A message sent from another thread, waiting for its window's owner.
struct SendRecord {
    HWND window;
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
    void (*release)(LPARAM) = nullptr;
    LRESULT result = 0;
    bool done = false;
    std::mutex mutex;
    std::condition_variable finished;

    void complete(LRESULT value) {
        std::lock_guard<std::mutex> guard(mutex);
        result = value;
        done = true;
        handOverRelease(this);
        finished.notify_all();
    }
};

// The sends waiting for the windows of one thread.
struct SendInbox {
    std::mutex mutex;
    std::deque<std::shared_ptr<SendRecord>> pending;

    std::shared_ptr<SendRecord> next() {
        std::lock_guard<std::mutex> guard(mutex);
        if (pending.empty()) {
            return nullptr;
        }
        auto record = pending.front();
        pending.pop_front();
        return record;
    }
};

namespace {
const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::User + 0x101);
const QEvent::Type kSendWake = static_cast<QEvent::Type>(QEvent::User + 0x102);
const QEvent::Type kOwnerTask = static_cast<QEvent::Type>(QEvent::User + 0x103);

class MessageEvent : public QEvent {
public:
    MessageEvent(uint32_t message, WPARAM wParam, LPARAM lParam, void (*release)(LPARAM))
        : QEvent(kPostedMessage), message(message), wParam(wParam), lParam(lParam), release(release) {}
    MessageEvent(const MessageEvent&) = delete;
    MessageEvent& operator=(const MessageEvent&) = delete;
    // A message dropped unhandled frees what its procedure would have taken over.
    ~MessageEvent() override {
        if (release) {
            release(lParam);
        }
    }
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
    void (*release)(LPARAM);
};

// A call run on a window's owner thread while the window lives.
class TaskEvent : public QEvent {
public:
    explicit TaskEvent(std::function<void()> task) : QEvent(kOwnerTask), task(std::move(task)) {}
    std::function<void()> task;
};

// The handles of living windows. Posting and sending look a window up and reach it under this lock, so
// a window cannot go away in between.
struct Registry {
    std::mutex mutex;
    std::map<HWND, Window*> windows;
    HWND nextHandle = 1;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

thread_local std::shared_ptr<SendInbox> threadInbox;

std::shared_ptr<SendInbox> inboxOfThisThread() {
    if (!threadInbox) {
        threadInbox = std::make_shared<SendInbox>();
        platform::sys::setJoinIdleHook(&serveSentMessages);
    }
    return threadInbox;
}

LRESULT deliver(HWND handle, uint32_t message, WPARAM wParam, LPARAM lParam, void (*release)(LPARAM)) {
    Window* window = nullptr;
    {
        std::lock_guard<std::mutex> guard(registry().mutex);
        const auto found = registry().windows.find(handle);
        if (found != registry().windows.end()) {
            window = found->second;
        }
    }
    if (!window) {
        if (release) {
            release(lParam);
        }
        return 0;
    }
    // Owner thread: the window can only be destroyed by this thread, so it stays alive for the call.
    return window->windowProc(message, wParam, lParam);
}
} // namespace

class WindowReceiver : public QObject {
public:
    explicit WindowReceiver(Window& window) : _window(&window) {}

    // The window is going away; the receiver outlives it until the event loop deletes it.
    void detach(const std::map<uint32_t, int>& timers) {
        for (const auto& entry : timers) {
            killTimer(entry.second);
        }
        _window = nullptr;
        handOverAcquire(this); // the messages still queued are deleted here
        QCoreApplication::removePostedEvents(this, kPostedMessage);
        deleteLater();
    }

    bool event(QEvent* event) override {
        // Before the event is read at all: its poster released it (an event nobody released costs nothing).
        handOverAcquire(event);
        if (event->type() == kPostedMessage) {
            serveSentMessages();
            if (_window) {
                auto* posted = static_cast<MessageEvent*>(event);
                posted->release = nullptr; // the procedure takes it over
                _window->windowProc(posted->message, posted->wParam, posted->lParam);
            }
            return true;
        }
        if (event->type() == kSendWake) {
            serveSentMessages();
            return true;
        }
        if (event->type() == kOwnerTask) {
            if (_window) {
                static_cast<TaskEvent*>(event)->task();
            }
            return true;
        }
        return QObject::event(event);
    }

protected:
    void timerEvent(QTimerEvent* event) override {
        if (_window) {
            _window->timerFired(event->timerId());
        }
    }

private:
    Window* _window;
};

Window::Window() : _inbox(inboxOfThisThread()), _receiver(new WindowReceiver(*this)) {
    std::lock_guard<std::mutex> guard(registry().mutex);
    _handle = registry().nextHandle++;
    registry().windows.emplace(_handle, this);
}

Window::~Window() {
    {
        std::lock_guard<std::mutex> guard(registry().mutex);
        registry().windows.erase(_handle);
    }
    // Sends to this window that were queued but not yet served answer 0; what they hand over is freed.
    std::vector<std::shared_ptr<SendRecord>> unserved;
    {
        std::lock_guard<std::mutex> guard(_inbox->mutex);
        for (auto it = _inbox->pending.begin(); it != _inbox->pending.end();) {
            if ((*it)->window == _handle) {
                unserved.push_back(std::move(*it));
                it = _inbox->pending.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& record : unserved) {
        if (record->release) {
            record->release(record->lParam);
        }
        record->complete(0);
    }
    _receiver->detach(_timers);
}

LRESULT Window::windowProc(uint32_t, WPARAM, LPARAM) {
    return 0;
}

bool Window::isOwnerThread() const {
    return _receiver->thread() == QThread::currentThread();
}

QObject* Window::receiver() const {
    return _receiver;
}

void Window::setTimer(uint32_t id, uint32_t milliseconds) {
    applyTimer(id, milliseconds, true);
}

void Window::killTimer(uint32_t id) {
    applyTimer(id, 0, false);
}

void Window::applyTimer(uint32_t id, uint32_t milliseconds, bool start) {
    if (!isOwnerThread()) {
        handOverRelease(this);
        QMetaObject::invokeMethod(
            _receiver,
            [this, id, milliseconds, start] {
                handOverAcquire(this);
                applyTimer(id, milliseconds, start);
            },
            Qt::QueuedConnection);
        return;
    }
    if (const auto found = _timers.find(id); found != _timers.end()) {
        _receiver->killTimer(found->second);
        _timers.erase(found);
    }
    if (start) {
        const int qtId = _receiver->startTimer(static_cast<int>(milliseconds), Qt::PreciseTimer);
        if (qtId != 0) {
            _timers[id] = qtId;
        }
    }
}

void Window::timerFired(int qtTimerId) {
    for (const auto& [id, qtId] : _timers) {
        if (qtId == qtTimerId) {
            windowProc(WM_TIMER, id, 0);
            return;
        }
    }
}

bool postMessage(HWND handle, uint32_t message, WPARAM wParam, LPARAM lParam) {
    return postOwnedMessage(handle, message, wParam, lParam, nullptr);
}

bool postOwnedMessage(HWND handle, uint32_t message, WPARAM wParam, LPARAM lParam, void (*release)(LPARAM)) {
    std::lock_guard<std::mutex> guard(registry().mutex);
    const auto found = registry().windows.find(handle);
    if (found == registry().windows.end()) {
        return false;
    }
    auto* event = new MessageEvent(message, wParam, lParam, release);
    handOverRelease(event);
    handOverRelease(found->second->receiver());
    QCoreApplication::postEvent(found->second->receiver(), event);
    return true;
}

LRESULT sendMessage(HWND handle, uint32_t message, WPARAM wParam, LPARAM lParam) {
    return sendOwnedMessage(handle, message, wParam, lParam, nullptr);
}

LRESULT sendOwnedMessage(HWND handle, uint32_t message, WPARAM wParam, LPARAM lParam,
                         void (*release)(LPARAM)) {
    auto record = std::make_shared<SendRecord>();
    record->window = handle;
    record->message = message;
    record->wParam = wParam;
    record->lParam = lParam;
    record->release = release;
    bool sameThread = false;
    {
        std::unique_lock<std::mutex> guard(registry().mutex);
        const auto found = registry().windows.find(handle);
        if (found == registry().windows.end()) {
            guard.unlock();
            if (release) {
                release(lParam);
            }
            return 0;
        }
        Window* window = found->second;
        sameThread = window->_inbox == threadInbox;
        if (!sameThread) {
            std::lock_guard<std::mutex> inboxGuard(window->_inbox->mutex);
            window->_inbox->pending.push_back(record);
            auto* wake = new QEvent(kSendWake);
            handOverRelease(wake);
            QCoreApplication::postEvent(window->receiver(), wake, Qt::HighEventPriority);
        }
    }
    if (sameThread) {
        // A send to a window of this thread is a direct call, as the system makes it.
        return deliver(handle, message, wParam, lParam, release);
    }
    std::unique_lock<std::mutex> wait(record->mutex);
    if (!threadInbox) {
        record->finished.wait(wait, [&] { return record->done; });
        handOverAcquire(record.get());
        return record->result;
    }
    // A thread with windows of its own keeps serving the sends addressed to it while it waits.
    while (!record->done) {
        wait.unlock();
        serveSentMessages();
        wait.lock();
        record->finished.wait_for(wait, std::chrono::milliseconds(5), [&] { return record->done; });
    }
    handOverAcquire(record.get());
    return record->result;
}

Window* Window::fromHandle(HWND handle) {
    std::lock_guard<std::mutex> guard(registry().mutex);
    const auto found = registry().windows.find(handle);
    return found == registry().windows.end() ? nullptr : found->second;
}

bool isWindow(HWND handle) {
    std::lock_guard<std::mutex> guard(registry().mutex);
    return registry().windows.count(handle) != 0;
}

bool runOnOwnerThread(HWND handle, std::function<void()> task) {
    std::lock_guard<std::mutex> guard(registry().mutex);
    const auto found = registry().windows.find(handle);
    if (found == registry().windows.end()) {
        return false;
    }
    // Queued as our own event, released as it is posted (as a posted message is), so that the thread
    // checker orders what the task carries before the owner runs it.
    auto* event = new TaskEvent(std::move(task));
    handOverRelease(event);
    QCoreApplication::postEvent(found->second->receiver(), event);
    return true;
}

void postQuitMessage(int code) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

void serveSentMessages() {
    if (!threadInbox) {
        return;
    }
    while (auto record = threadInbox->next()) {
        record->complete(
            deliver(record->window, record->message, record->wParam, record->lParam, record->release));
    }
}

void pumpMessages() {
    serveSentMessages();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace platform::ui
