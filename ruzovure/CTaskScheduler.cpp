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

CTaskScheduler::CTaskScheduler(TickCountSource ticks) : ticks_(std::move(ticks)) {}

CTaskScheduler::~CTaskScheduler()
{
    Stop();
}

void CTaskScheduler::Start()
{
    std::lock_guard lock(mutex_);
    if (worker_)
        return;
    workerCount_ = 1;
    running_ = true;
    tasks_.clear();
    busyCount_ = workerCount_;
    worker_ = std::make_unique<Worker>();
    worker_->busy = true; // it looks for due tasks as soon as it runs
    worker_->thread = std::thread(&CTaskScheduler::WorkerThread, this, worker_.get());
}

void CTaskScheduler::Stop()
{
    std::unique_ptr<Worker> worker;
    {
        std::lock_guard lock(mutex_);
        if (!worker_)
            return;
        tasks_.clear();
        running_ = false;
        worker_->woken = true;
        worker = std::move(worker_);
        workerCount_ = 0;
    }
    worker->wake.notify_all();
    worker->thread.join();
}

void CTaskScheduler::AddTask(TaskCallback callback, void* context, uint32_t delay, int32_t argument)
{
    std::lock_guard lock(mutex_);
    if (!worker_)
        return;
    if (busyCount_ < workerCount_ && !worker_->busy) {
        worker_->busy = true;
        ++busyCount_;
        worker_->woken = true;
        worker_->wake.notify_all();
    }
    TaskEntry task;
    task.callback = callback;
    task.context = context;
    task.argument = argument;
    task.delay = delay;
    task.created = ticks_();
    tasks_.push_back(task);
}

void CTaskScheduler::ClearTasks()
{
    std::lock_guard lock(mutex_);
    tasks_.clear();
}

void CTaskScheduler::RemoveRefreshTasks(TaskCallback refreshTask)
{
    std::lock_guard lock(mutex_);
    tasks_.remove_if([refreshTask](const TaskEntry& task) {
        return task.callback == refreshTask && task.argument == 0;
    });
}

bool CTaskScheduler::HasWorkers() const
{
    std::lock_guard lock(mutex_);
    return worker_ != nullptr;
}

// Under the scheduler lock: takes the first task that is due, in the order they were added.
bool CTaskScheduler::TakeTask(TaskEntry& task)
{
    const uint32_t now = ticks_();
    for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
        // Unsigned differences stay right across the wrap of the tick counter.
        if (!it->running && (it->delay == 0 || it->delay < static_cast<uint32_t>(now - it->created))) {
            it->running = true;
            task = *it;
            tasks_.erase(it);
            return true;
        }
    }
    return false;
}

void CTaskScheduler::WorkerThread(Worker* worker)
{
    pthread_setname_np(pthread_self(), "ReconnectThread");
    std::unique_lock lock(mutex_);
    while (running_) {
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
            --busyCount_;
            worker->busy = false;
        }
        worker->wake.wait_for(lock, kIdlePoll, [worker] { return worker->woken; });
        worker->woken = false;
    }
}
