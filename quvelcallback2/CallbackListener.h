#pragma once

#include <cstdint>
#include <span>

#include "quvelcallback2/logging/CallbackLog.h"

class SocketException;

// Told by the event receiver, on its threads, what arrives and what fails.
class CallbackListener {
public:
    virtual ~CallbackListener() = default;
    // The record lives for the call only; a listener that keeps it copies it.
    virtual void callbackReceived(const CallbackLog& record) = 0;
    // The records of the datagrams taken off the receive queue together, in their order; by default each
    // in turn to callbackReceived. They live for the call only, and the listener may move from them.
    virtual void callbacksReceived(std::span<CallbackLog> records) {
        for (const CallbackLog& record : records) {
            callbackReceived(record);
        }
    }
    // Opening, binding or receiving failed.
    virtual void socketExceptionOccurred(const SocketException& exception) = 0;
    // Datagrams came faster than they could be taken: the total dropped so far.
    virtual void datagramsDropped(uint64_t /*total*/) {}
};
