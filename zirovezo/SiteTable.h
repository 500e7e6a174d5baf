#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "basekit/UniqueID.h"
#include "basekit/thread/Mutex.h"
#include "protocol/facade/ConnectionInfo.h"
#include "protocol/live/ILiveSiteTable.h"
#include "zirovezo/DvrStatusRecord.h"

// The control's map between its 64 screen tiles and the sites (recorders) they show: per tile the site, the
// recorder's camera and the session; per site its connection data, session and latest status. Tile masks
// are 64-bit (bit t = tile t), camera masks 32-bit (bit = camera modulo 32). Every operation holds the
// table's mutex for its whole run and calls nothing outside; texts are returned as copies.
class SiteTable : public ILiveSiteTable {
public:
    static constexpr int32_t kSlotCount = 64;
    static constexpr int32_t kPresetCount = 16;

    SiteTable();

    // Every slot reset (a new random site id, camera -1, handle -1, no labels); every entry removed.
    void clear();
    // Binds tile t to a site camera of the site found or added by findOrAddSite; the slot's handle stays.
    void assignCamera(int32_t tile, int32_t siteCamera, const std::string& name, const std::string& siteIdText,
                      const ConnectionInfo& connection, uint32_t siteData);
    // The index of the entry for the site: by id when the text is a GUID, else by name and address. A new
    // entry takes the data given; a found one keeps its own.
    int32_t findOrAddSite(const std::string& name, const std::string& siteIdText, const ConnectionInfo& connection,
                          uint32_t siteData);
    void setSiteHandle(int32_t index, int32_t handle);
    void setSiteHandleById(const std::string& siteIdText, int32_t handle);
    void clearHandle(int32_t handle);
    void clearSlotHandle(int32_t tile);
    void clearSlotCamera(int32_t tile);
    void swapSlots(int32_t a, int32_t b);
    void setStatus(int32_t handle, const DvrStatusRecord& status);
    void setPresetLabel(int32_t tile, int32_t n, const std::string& text);

    int32_t siteHandle(int32_t index);
    int32_t slotHandle(int32_t tile);
    int32_t slotCamera(int32_t tile);
    uint32_t siteData(int32_t index);
    uint32_t siteDataByHandle(int32_t handle);
    std::string siteName(int32_t index);
    std::string siteNameByHandle(int32_t handle);
    std::string slotSiteName(int32_t tile);
    // Empty for an index outside the table.
    std::string siteIdText(int32_t index);
    std::string siteIdTextByHandle(int32_t handle);
    // The nil id's text for a tile outside the table.
    std::string slotSiteIdText(int32_t tile);
    // An empty connection (empty texts, port 0, no password, form 0) when there is none.
    ConnectionInfo connectionInfo(int32_t index);
    ConnectionInfo connectionInfoByHandle(int32_t handle);
    ConnectionInfo slotConnectionInfo(int32_t tile);
    DvrStatusRecord statusByHandle(int32_t handle);
    DvrStatusRecord slotStatus(int32_t tile);
    std::string slotPresetLabel(int32_t tile, int32_t n);

    uint64_t slotsOfSite(int32_t index);
    uint64_t slotsOfHandle(int32_t handle);
    uint64_t slotsOfCamera(int32_t handle, int32_t camera) override;
    uint32_t camerasOfHandle(int32_t handle);
    int32_t entryCount();

private:
    struct Slot {
        UniqueID siteId;
        int32_t siteCamera = -1;
        int32_t handle = -1;
        std::array<std::string, kPresetCount> labels;
    };
    struct Entry {
        UniqueID siteId;
        int32_t handle = -1;
        std::string name;
        ConnectionInfo connection;
        uint32_t siteData = 0;
        DvrStatusRecord status;
    };

    Slot* slot(int32_t tile);
    Entry* entry(int32_t index);
    Entry* entryByHandle(int32_t handle);
    Entry* entryById(const UniqueID& id);
    int32_t findOrAdd(const std::string& name, const std::string& siteIdText, const ConnectionInfo& connection,
                      uint32_t siteData);
    void bindHandle(Entry& site, int32_t handle);
    template <class Test> uint64_t tilesWhere(Test test) const;

    Mutex _mutex;
    std::array<Slot, kSlotCount> _slots;
    std::vector<std::unique_ptr<Entry>> _entries;
};

// The text of an id, and an id parsed from a text: false for a text that is not a GUID (or is the nil id),
// which names no site.
// Calls each(t) for every tile t of the tile mask, in tile order.
template <class Each> void forEachTile(uint64_t tiles, Each each) {
    for (int32_t t = 0; t < SiteTable::kSlotCount; ++t) {
        if (tiles & (uint64_t{1} << t)) each(t);
    }
}

std::string siteIdToText(const UniqueID& id);
bool parseSiteId(const std::string& text, UniqueID& id);
// A connection with empty texts, port 0 and no password.
ConnectionInfo emptyConnectionInfo();
