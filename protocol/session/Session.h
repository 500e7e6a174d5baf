#pragma once

#include <cstdint>

class ReceiveBuffer;
class SessionContext;

// The protocol half of a connection. The context calls the events on its dispatcher's worker thread.
class Session {
public:
    virtual ~Session() = default;

    virtual void setContext(SessionContext* context) = 0;
    virtual void connectCompleted() = 0;
    virtual void connectFailed(int32_t reason) = 0;
    virtual void connectionClosed(int32_t reason) = 0;
    // Once per queued packet that has gone out whole.
    virtual void sendCompleted() = 0;
    // count bytes have arrived behind the unread ones.
    virtual void dataReceived(ReceiveBuffer& buffer, int32_t count) = 0;
};
