#include "CTaskScheduler.h"

#include <pthread.h>

#include <chrono>

namespace {

// An idle worker looks for due tasks at least this often.
constexpr auto kIdlePoll = std::chrono::milliseconds(100);

} // namespace

struct CTaskScheduler::Worker {
    std::condition_variable wake;
    bool woken = false; // the wake event, reset when the worker takes it
    bool busy = false;
    std::thread thread;
};

CTaskScheduler::CTaskScheduler(TickCountSource ticks) : _ticks(std::move(ticks)) {}

CTaskScheduler::~CTaskScheduler() {
    Stop();
}

void CTaskScheduler::Start() {
    std::lock_guard lock(_mutex);
    if (_worker)
        return;
    _workerCount = 1;
    _running = true;
    _tasks.clear();
    _busyCount = _workerCount;
    _worker = std::make_unique<Worker>();
    _worker->busy = true; // it looks for due tasks as soon as it runs
    _worker->thread = std::thread(&CTaskScheduler::WorkerThread, this, _worker.get());
}

void CTaskScheduler::Stop() {
    std::unique_ptr<Worker> worker;
    {
        std::lock_guard lock(_mutex);
        if (!_worker)
            return;
        _tasks.clear();
        _running = false;
        _worker->woken = true;
        worker = std::move(_worker);
        _workerCount = 0;
    }
    worker->wake.notify_all();
    worker->thread.join();
}

void CTaskScheduler::AddTask(TaskCallback callback, void* context, uint32_t delay, int32_t argument) {
    std::lock_guard lock(_mutex);
    if (!_worker)
        return;
    if (_busyCount < _workerCount && !_worker->busy) {
        _worker->busy = true;
        ++_busyCount;
        _worker->woken = true;
        _worker->wake.notify_all();
    }
    TaskEntry task;
    task.callback = callback;
    task.context = context;
    task.argument = argument;
    task.delay = delay;
    task.created = _ticks();
    _tasks.push_back(task);
}

void CTaskScheduler::ClearTasks() {
    std::lock_guard lock(_mutex);
    _tasks.clear();
}

void CTaskScheduler::RemoveRefreshTasks(TaskCallback refreshTask) {
    std::lock_guard lock(_mutex);
    _tasks.remove_if(
        [refreshTask](const TaskEntry& task) { return task.callback == refreshTask && task.argument == 0; });
}

bool CTaskScheduler::HasWorkers() const {
    std::lock_guard lock(_mutex);
    return _worker != nullptr;
}

bool CTaskScheduler::IsWorkerThread() const {
    std::lock_guard lock(_mutex);
    return _worker && _worker->thread.get_id() == std::this_thread::get_id();
}

// Under the scheduler lock: takes the first task that is due, in the order they were added.
bool CTaskScheduler::TakeTask(TaskEntry& task) {
    const uint32_t now = _ticks();
    for (auto it = _tasks.begin(); it != _tasks.end(); ++it) {
        // Unsigned differences stay right across the wrap of the tick counter.
        if (!it->running && (it->delay == 0 || it->delay < static_cast<uint32_t>(now - it->created))) {
            it->running = true;
            task = *it;
            _tasks.erase(it);
            return true;
        }
    }
    return false;
}

void CTaskScheduler::WorkerThread(Worker* worker) {
    pthread_setname_np(pthread_self(), "ReconnectThread");
    std::unique_lock lock(_mutex);
    while (_running) {
        TaskEntry task;
        if (TakeTask(task)) {
            lock.unlock();
            try {
                task.callback(task.context, task.argument);
            } catch (...) {
                // A failed task is abandoned; the worker goes on with the next.
            }
            lock.lock();
            continue;
        }
        if (worker->busy) {
            --_busyCount;
            worker->busy = false;
        }
        worker->wake.wait_for(lock, kIdlePoll, [worker] { return worker->woken; });
        worker->woken = false;
    }
}
