#pragma once

#include <cstdint>

class IClientProtocol;

// Events a protocol engine sends its listeners.
enum ProtocolEvent : int32_t {
    PROTOCOL_EVENT_SEND = 0,  // data: a ProtocolSendData with the bytes to send
    PROTOCOL_EVENT_CLOSE = 1, // data: none; close the connection
};

struct ProtocolSendData {
    const uint8_t* bytes;
    uint32_t count;
    uint32_t reserved; // always 0
};

using ProtocolListener = void (*)(IClientProtocol* sender, int32_t event, void* data, void* context);

// What a transport sees of a protocol engine.
class IClientProtocol {
public:
    virtual void OnReceive(const uint8_t* bytes, uint32_t count) = 0;
    virtual void AddListener(ProtocolListener callback, void* context) = 0;
    virtual void RemoveListener(ProtocolListener callback, void* context) = 0;
    virtual void Reset() = 0;
    virtual ~IClientProtocol() = default;
};
