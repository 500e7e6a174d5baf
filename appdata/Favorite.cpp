/*
 * Converts a favorite between its table row, its binary form and memory. The two forms order the
 * slots differently: a row holds all sites and then all cameras, while the binary form alternates
 * site and camera. serialize, deserialize and the size must change together.
 */
#include "appdata/Favorite.h"

#include "appdata/RecordText.h"
#include "appdata/RowSet.h"
#include "basekit/Buffer.h"

namespace {
// Everything of the binary form but the two texts.
constexpr int32_t kSerializedSizeWithoutTexts = 1316;
// 4 + 2 * 64 = 132, the zero-based position after the slot columns.
constexpr int32_t kGroupIdColumn = 4 + 2 * Favorite::kSlots;
} // namespace

Favorite::Favorite() = default;

Favorite::Favorite(const UniqueID& id) : _id(id) {}

void Favorite::readRow(RowSet& row) {
    _id = UniqueID::valueOf(row.getText(0));
    _name = row.getString(1);
    _description = row.getString(2);
    _layout = row.getInt(3);
    // Slot 5, for example, takes its site from column 9 and its camera from column 4 + 64 + 5 =
    // 73.
    for (int32_t i = 0; i < kSlots; ++i) {
        _slotSites[i] = UniqueID::valueOf(row.getText(4 + i));
        _slotCameras[i] = row.getInt(4 + kSlots + i);
    }
    // A row without the group column has 132 columns, so position 132 must not be read.
    _groupId = UniqueID::valueOf(row.columnCount() > kGroupIdColumn ? row.getText(kGroupIdColumn) : nullptr);
}

int32_t Favorite::getSerializedSize() const {
    return kSerializedSizeWithoutTexts + serializedTextSize(_name) + serializedTextSize(_description);
}

void Favorite::serialize(Buffer& buffer) const {
    serializeId(buffer, _id);
    serializeText(buffer, _name);
    serializeText(buffer, _description);
    buffer.putInt32(_layout);
    for (int32_t i = 0; i < kSlots; ++i) {
        serializeId(buffer, _slotSites[i]);
        buffer.putInt32(_slotCameras[i]);
    }
    serializeId(buffer, _groupId);
}

void Favorite::deserialize(Buffer& buffer) {
    // Fills a copy and assigns it at the end, so an exception leaves this favorite unchanged.
    Favorite read(*this);
    read._id = deserializeId(buffer);
    read._name = deserializeText(buffer);
    read._description = deserializeText(buffer);
    read._layout = buffer.getInt32();
    for (int32_t i = 0; i < kSlots; ++i) {
        read._slotSites[i] = deserializeId(buffer);
        read._slotCameras[i] = buffer.getInt32();
    }
    read._groupId = deserializeId(buffer);
    *this = read;
}
