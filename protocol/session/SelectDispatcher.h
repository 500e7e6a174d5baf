#pragma once

#include <cstdint>
#include <memory>
#include <poll.h>
#include <vector>

#include "protocol/session/Dispatcher.h"
#include "protocol/session/NonBlockingSocketChannel.h"
#include "protocol/session/WakeupPair.h"
#include "basekit/thread/LoopingThread.h"

// A dispatcher whose one worker thread waits on all its sockets at once (at most 100 ms per round) and
// does every socket operation and session event of its connections.
class SelectDispatcher : public Dispatcher {
public:
    static constexpr int32_t kRoundTimeoutMs = 100;

    class WorkerThread : public LoopingThread {
    public:
        WorkerThread(SelectDispatcher& dispatcher, const char* name, int32_t hookA, int32_t hookB);

    protected:
        void runOnce() override;
        void onStop() override;

    private:
        SelectDispatcher& _dispatcher;
    };

    SelectDispatcher(int32_t connectionCount, const char* name, int32_t hookA, int32_t hookB);
    ~SelectDispatcher() override;

    void connectRequested(SessionContextImpl& context) override;
    void closeRequested(SessionContextImpl& context) override;

    // Seconds; 0 (the default) turns the check off.
    void setConnectTimeout(int32_t seconds) { _connectTimeout = seconds; }
    void setIdleTimeout(int32_t seconds) { _idleTimeout = seconds; }
    int32_t getConnectTimeout() const { return _connectTimeout; }
    int32_t getIdleTimeout() const { return _idleTimeout; }

protected:
    NonBlockingSocketChannel* acquireChannel() override;
    void implStart() override;
    void implStop() override;

private:
    // What one round asked of a context's socket.
    struct Watch {
        int32_t index = -1; // into _polls; -1 when not watched this round
        bool read = false;
        bool write = false;
    };

    void round();
    void buildFdSets();
    void processReady();
    void processContext(int32_t index);
    void checkConnectTimeouts();
    void checkIdleTimeouts();
    // Reports the end to every bound context and frees it.
    void closeAll(int32_t reason);
    void endConnection(SessionContextImpl& context, int32_t reason);
    void failConnect(SessionContextImpl& context, int32_t reason);
    int32_t watch(SessionContextImpl& context, bool read, bool write);

    std::unique_ptr<NonBlockingSocketChannel[]> _channels;
    WakeupPair _wakeup;
    int32_t _connectTimeout = 0;
    int32_t _idleTimeout = 0;
    std::vector<pollfd> _polls;
    std::vector<Watch> _watches;
    WorkerThread _worker;
};
