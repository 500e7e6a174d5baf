/*
 * Gives the shared binary forms of items that pair a site with a moment or with a camera and
 * screen. Size, serialize and deserialize must agree on fields and order, because writeTo reserves
 * room by the size alone.
 */
#include "appdata/ConnectionItems.h"

#include "basekit/Buffer.h"

int32_t AbstractSiteTimeItem::getSerializedSize() const {
    return _site.getSerializedSize() + DateTime::kSerializedSize;
}

void AbstractSiteTimeItem::deserialize(Buffer& buffer) {
    // Reads into locals first, so a BufferException midway leaves both members as they were.
    Site site(_site);
    site.deserialize(buffer);
    DateTime time;
    time.deserialize(buffer);
    _site = site;
    _time = time;
}

void AbstractSiteTimeItem::serialize(Buffer& buffer) const {
    _site.serialize(buffer);
    _time.serialize(buffer);
}

int32_t AbstractSiteCameraItem::getSerializedSize() const {
    // The 8 bytes are camera and screen, 4 each.
    return _site.getSerializedSize() + 8;
}

void AbstractSiteCameraItem::deserialize(Buffer& buffer) {
    Site site(_site);
    site.deserialize(buffer);
    const int32_t camera = buffer.getInt32();
    const int32_t screen = buffer.getInt32();
    _site = site;
    _camera = camera;
    _screen = screen;
}

void AbstractSiteCameraItem::serialize(Buffer& buffer) const {
    _site.serialize(buffer);
    buffer.putInt32(_camera);
    buffer.putInt32(_screen);
}
