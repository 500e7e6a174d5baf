#pragma once

#include "TickCount.h"

#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

using TaskCallback = void (*)(void* context, int32_t argument);

// One queued task.
struct TaskEntry {
    TaskCallback callback = nullptr;
    void* context = nullptr;
    int32_t argument = 0;
    bool running = false;
    uint32_t count = 1;
    uint32_t delay = 0;   // milliseconds
    uint32_t created = 0; // tick count when the task was added
};

// Runs delayed tasks on one worker thread, "ReconnectThread", one at a time in the order they
// were added.
class CTaskScheduler {
public:
    explicit CTaskScheduler(TickCountSource ticks = SystemTickCount);
    CTaskScheduler(const CTaskScheduler&) = delete;
    CTaskScheduler& operator=(const CTaskScheduler&) = delete;
    ~CTaskScheduler();

    // Starts the worker; nothing when it runs already.
    void Start();
    // Drops every task and ends the worker after the task it is running. Never call it from a
    // task.
    void Stop();
    // Queues a task; dropped when the scheduler is not started.
    void AddTask(TaskCallback callback, void* context, uint32_t delay, int32_t argument);
    void ClearTasks();
    // Drops every queued refresh task: the given callback with argument 0.
    void RemoveRefreshTasks(TaskCallback refreshTask);
    bool HasWorkers() const;
    // True on the worker thread itself.
    bool IsWorkerThread() const;

private:
    struct Worker;

    bool TakeTask(TaskEntry& task);
    void WorkerThread(Worker* worker);

    TickCountSource _ticks;
    mutable std::mutex _mutex;
    bool _running = false;
    uint32_t _workerCount = 0;
    uint32_t _busyCount = 0;
    std::unique_ptr<Worker> _worker;
    std::list<TaskEntry> _tasks;
};
