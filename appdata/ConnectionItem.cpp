/*
 * Carries an item as a drag-and-drop payload. writeTo puts magic and kind ahead of the item's own
 * form. readFrom checks the magic, lets the kind choose the concrete class through newItem, and
 * has that object read the rest.
 */
#include "appdata/ConnectionItem.h"

#include "appdata/ConnectionItems.h"
#include "basekit/Buffer.h"
#include "basekit/BufferException.h"

namespace {
std::unique_ptr<ConnectionItem> newItem(int32_t type) {
    switch (type) {
    case ConnectionItem::kSite:
        return std::make_unique<ConnectionSiteItem>();
    case ConnectionItem::kAutoSite:
        return std::make_unique<ConnectionAutoSiteItem>();
    case ConnectionItem::kFavorite:
        return std::make_unique<ConnectionFavoriteItem>();
    case ConnectionItem::kCallback:
        return std::make_unique<ConnectionCallbackItem>();
    case ConnectionItem::kSiteCamera:
        return std::make_unique<ConnectionSiteCameraItem>();
    case ConnectionItem::kAutoSiteCamera:
        return std::make_unique<ConnectionAutoSiteCameraItem>();
    default:
        return nullptr;
    }
}
} // namespace

bool ConnectionItem::writeTo(Buffer& buffer, const ConnectionItem& item) {
    try {
        // Probes the payload's end before the first put, so a short buffer yields false instead of
        // a partial payload.
        buffer.pointerAt(buffer.position() + payloadSize(item));
    } catch (const BufferException&) {
        return false;
    }
    buffer.putInt32(static_cast<int32_t>(kMagic));
    buffer.putInt32(item.getType());
    item.serialize(buffer);
    return true;
}

bool ConnectionItem::readFrom(Buffer& buffer, ConnectionItem& holder) {
    try {
        if (static_cast<uint32_t>(buffer.getInt32()) != kMagic) {
            // The holder is still untouched here, so it keeps its earlier item.
            return false;
        }
        holder._type = buffer.getInt32();
        holder._item = newItem(holder._type);
        if (!holder._item) {
            return false;
        }
        holder._item->deserialize(buffer);
        return true;
    } catch (const BufferException&) {
        // Drops an item that was only partly read; a buffer too short for the magic also ends here
        // and clears the earlier item.
        holder._item.reset();
        return false;
    }
}
