#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "appdata/AbstractDatabaseRecord.h"
#include "basekit/ISerializable.h"
#include "basekit/UniqueID.h"

// A named screen of up to 64 cameras from any stored sites: slot i shows camera slotCamera(i) of the site
// slotSite(i). A slot whose site id names no stored site is empty; a new favorite's slots all are.
class Favorite : public AbstractDatabaseRecord, public ISerializable {
public:
    static constexpr int32_t kSlots = 64;

    Favorite();
    explicit Favorite(const UniqueID& id);
    Favorite(const Favorite& other) = default;
    Favorite& operator=(const Favorite& other) = default;

    // Columns by position: id, name, description, layout, 64 slot sites, 64 slot cameras, groupId.
    void readRow(RowSet& row) override;

    // The binary form: 1322 bytes plus the byte lengths of name and description.
    int32_t getSerializedSize() const override;
    void deserializeAt(Buffer&, int32_t) override {}
    // Throws BufferException, with the favorite unchanged, when the form runs past the buffer's limit.
    void deserialize(Buffer& buffer) override;
    void serializeAt(Buffer&, int32_t) const override {}
    void serialize(Buffer& buffer) const override;

    const UniqueID& getId() const { return _id; }
    void setId(const UniqueID& id) { _id = id; }
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getDescription() const { return _description; }
    void setDescription(const std::string& description) { _description = description; }
    // 0 keeps the current layout, 1 to 8 the grids 1x1 to 8x8.
    int32_t getLayout() const { return _layout; }
    void setLayout(int32_t layout) { _layout = layout; }
    // Slots by index 0 to 63 (std::out_of_range beyond).
    const UniqueID& getSlotSite(int32_t slot) const { return _slotSites.at(slot); }
    void setSlotSite(int32_t slot, const UniqueID& site) { _slotSites.at(slot) = site; }
    int32_t getSlotCamera(int32_t slot) const { return _slotCameras.at(slot); }
    void setSlotCamera(int32_t slot, int32_t camera) { _slotCameras.at(slot) = camera; }
    const UniqueID& getGroupId() const { return _groupId; }
    void setGroupId(const UniqueID& groupId) { _groupId = groupId; }

private:
    UniqueID _id;
    std::string _name;
    std::string _description;
    int32_t _layout = 0;
    std::array<UniqueID, kSlots> _slotSites;
    std::array<int32_t, kSlots> _slotCameras{};
    UniqueID _groupId;
};
