#pragma once

#include <cstdint>

class CallbackLog;
class SocketException;

// Told by the event receiver, on its threads, what arrives and what fails.
class CallbackListener {
public:
    virtual ~CallbackListener() = default;
    // The record lives for the call only; a listener that keeps it copies it.
    virtual void callbackReceived(const CallbackLog& record) = 0;
    // Opening, binding or receiving failed.
    virtual void socketExceptionOccurred(const SocketException& exception) = 0;
    // Datagrams came faster than they could be taken: the total dropped so far.
    virtual void datagramsDropped(uint64_t /*total*/) {}
};
