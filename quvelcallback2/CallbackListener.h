#pragma once

class CallbackLog;
class SocketException;

// Told by the event receiver, on the receiver's thread, what arrives and what fails.
class CallbackListener {
public:
    virtual ~CallbackListener() = default;
    // The record lives for the call only; a listener that keeps it copies it.
    virtual void callbackReceived(const CallbackLog& record) = 0;
    // Opening, binding or receiving failed.
    virtual void socketExceptionOccurred(const SocketException& exception) = 0;
};
