#pragma once

#include <cstdint>
#include <memory>

class Buffer;

// Something the operator wants to open, and the drag-and-drop payload that carries it: the magic
// 0xFF4B0082, the kind and the item's binary form, numbers in the buffer's byte order. A plain
// ConnectionItem is the holder that readFrom fills with the concrete item.
class ConnectionItem {
public:
    static constexpr uint32_t kMagic = 0xFF4B0082u;
    // The drag format of the payload between the suite's programs; drop targets take only this one.
    static constexpr const char* kMimeType = "application/x-quvel-connection-item";
    static constexpr int32_t kSite = 0;
    static constexpr int32_t kAutoSite = 1;
    static constexpr int32_t kFavorite = 2;
    static constexpr int32_t kCallback = 3;
    static constexpr int32_t kSiteCamera = 4;
    static constexpr int32_t kAutoSiteCamera = 5;

    // A holder, without kind or item.
    ConnectionItem() = default;
    ConnectionItem(const ConnectionItem&) = delete;
    ConnectionItem& operator=(const ConnectionItem&) = delete;
    virtual ~ConnectionItem() = default;

    virtual int32_t getSerializedSize() const { return 0; }
    // Throws BufferException when the form runs past the buffer's limit.
    virtual void deserialize(Buffer&) {}
    virtual void serialize(Buffer&) const {}

    int32_t getType() const { return _type; }
    // The item a holder received from readFrom; null otherwise.
    ConnectionItem* getItem() const { return _item.get(); }

    // The bytes of the item's payload: its binary form and the 8 bytes of magic and kind.
    static int32_t payloadSize(const ConnectionItem& item) { return item.getSerializedSize() + 8; }
    // Writes the payload at the buffer's position; false, with nothing written, when it does not fit
    // before the limit.
    static bool writeTo(Buffer& buffer, const ConnectionItem& item);
    // Reads a payload into the holder, which gives up an item it held. False for another magic, an unknown
    // kind (the holder keeps that kind and no item), or a payload that ends before its item does (the
    // holder keeps no item); nothing is read past the buffer's limit.
    static bool readFrom(Buffer& buffer, ConnectionItem& holder);

protected:
    explicit ConnectionItem(int32_t type) : _type(type) {}

private:
    std::unique_ptr<ConnectionItem> _item;
    int32_t _type = -1;
};
