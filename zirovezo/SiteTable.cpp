/*
 * Links screen tiles to sites through the site id: a slot holds the id, and the entry with the
 * same id holds the name, connection and status. The session handle is stored on both sides, so
 * that tiles can be found by handle without going through the entries; bindHandle writes both and
 * clearHandle resets both. Public methods take the mutex and then use the private lookups, which
 * take no lock themselves. Entries are appended and go only with clear, so an index stays good
 * until then.
 */
#include "zirovezo/SiteTable.h"

#include "basekit/FormatableBuffer.h"

namespace {
const UniqueID& nilId() {
    static const UniqueID nil("");
    return nil;
}
} // namespace

std::string siteIdToText(const UniqueID& id) {
    FormatableBuffer<64> text;
    return id.toText(text);
}

// Writes id only on success. Callers rely on this: after a refusal their own freshly made id is
// still there to use.
bool parseSiteId(const std::string& text, UniqueID& id) {
    if (text.empty()) return false;
    const UniqueID parsed(text.c_str());
    if (parsed == nilId()) return false;
    id = parsed;
    return true;
}

ConnectionInfo emptyConnectionInfo() {
    return ConnectionInfo("", 0, "", "", 0, 0);
}

SiteTable::SiteTable() {
    clear();
}

void SiteTable::clear() {
    MutexLock guard(_mutex);
    // Each Slot() brings a new random id, so a reset tile matches neither an entry nor another
    // tile when ids are compared.
    for (Slot& each : _slots) each = Slot();
    _entries.clear();
}

// This and the three entry lookups answer a pointer into the table, or null when nothing fits. The
// caller must hold the mutex, and must not use the pointer after letting it go.
SiteTable::Slot* SiteTable::slot(int32_t tile) {
    return tile >= 0 && tile < kSlotCount ? &_slots[static_cast<size_t>(tile)] : nullptr;
}

SiteTable::Entry* SiteTable::entry(int32_t index) {
    return index >= 0 && index < static_cast<int32_t>(_entries.size()) ? _entries[static_cast<size_t>(index)].get()
                                                                        : nullptr;
}

SiteTable::Entry* SiteTable::entryByHandle(int32_t handle) {
    for (auto& each : _entries) {
        // Handles are compared as plain numbers and the first match is answered. As -1 marks a
        // site without a session, asking for -1 finds the first such site.
        if (each->handle == handle) return each.get();
    }
    return nullptr;
}

SiteTable::Entry* SiteTable::entryById(const UniqueID& id) {
    for (auto& each : _entries) {
        if (each->siteId == id) return each.get();
    }
    return nullptr;
}

template <class Test> uint64_t SiteTable::tilesWhere(Test test) const {
    uint64_t tiles = 0;
    for (int32_t t = 0; t < kSlotCount; ++t) {
        // The one is widened to 64 bits before the shift: tile 40 needs bit 40, which a 32-bit
        // value does not have.
        if (test(_slots[static_cast<size_t>(t)])) tiles |= uint64_t{1} << t;
    }
    return tiles;
}

// The unlocked body of findOrAddSite, shared with assignCamera, which already holds the mutex.
int32_t SiteTable::findOrAdd(const std::string& name, const std::string& siteIdText,
                             const ConnectionInfo& connection, uint32_t siteData) {
    UniqueID id;
    const bool byId = parseSiteId(siteIdText, id);
    for (size_t i = 0; i < _entries.size(); ++i) {
        const Entry& each = *_entries[i];
        // With a usable id only the id counts, so a renamed site or one at a new address is still
        // found. Without one, the name and the address must both agree.
        if (byId ? each.siteId == id : (each.name == name && each.connection.address() == connection.address())) {
            return static_cast<int32_t>(i);
        }
    }
    // When the text gave no id, the entry keeps the random one that id was made with. Slots can
    // then refer to the site by id just the same. The handle starts at -1, as there is no session
    // yet.
    _entries.push_back(std::make_unique<Entry>(Entry{id, -1, name, connection, siteData, DvrStatusRecord()}));
    return static_cast<int32_t>(_entries.size() - 1);
}

int32_t SiteTable::findOrAddSite(const std::string& name, const std::string& siteIdText,
                                 const ConnectionInfo& connection, uint32_t siteData) {
    MutexLock guard(_mutex);
    return findOrAdd(name, siteIdText, connection, siteData);
}

void SiteTable::assignCamera(int32_t tile, int32_t siteCamera, const std::string& name,
                             const std::string& siteIdText, const ConnectionInfo& connection, uint32_t siteData) {
    MutexLock guard(_mutex);
    Slot* target = slot(tile);
    // Checked before the lookup, so a tile outside the table adds no entry.
    if (!target) return;
    const Entry& site = *_entries[static_cast<size_t>(findOrAdd(name, siteIdText, connection, siteData))];
    target->siteId = site.siteId;
    target->siteCamera = siteCamera;
}

void SiteTable::bindHandle(Entry& site, int32_t handle) {
    site.handle = handle;
    for (Slot& each : _slots) {
        // Tiles without a camera (-1) are passed over. If tiles 2 and 5 belong to the site but the
        // camera of tile 5 was cleared, only tile 2 gets the handle.
        if (each.siteId == site.siteId && each.siteCamera != -1) each.handle = handle;
    }
}

void SiteTable::setSiteHandle(int32_t index, int32_t handle) {
    MutexLock guard(_mutex);
    if (Entry* site = entry(index)) bindHandle(*site, handle);
}

// Finds a site by its id text, and changes nothing when the text is no usable id or no entry has
// it.
void SiteTable::setSiteHandleById(const std::string& siteIdText, int32_t handle) {
    MutexLock guard(_mutex);
    UniqueID id;
    if (!parseSiteId(siteIdText, id)) return;
    if (Entry* site = entryById(id)) bindHandle(*site, handle);
}

void SiteTable::clearHandle(int32_t handle) {
    MutexLock guard(_mutex);
    // Entries and slots are searched separately, because a slot holds its own copy of the handle;
    // resetting one side alone would leave the other pointing at the ended session.
    for (auto& each : _entries) {
        if (each->handle == handle) each->handle = -1;
    }
    for (Slot& each : _slots) {
        if (each.handle == handle) each.handle = -1;
    }
}

void SiteTable::clearSlotHandle(int32_t tile) {
    MutexLock guard(_mutex);
    // The site's entry keeps its handle, so the session lives on for its other tiles. A later
    // bindHandle gives the tile a handle again if it still has a camera.
    if (Slot* target = slot(tile)) target->handle = -1;
}

void SiteTable::clearSlotCamera(int32_t tile) {
    MutexLock guard(_mutex);
    // The site id and the handle stay in the slot. The tile therefore still counts in slotsOfSite
    // and slotsOfHandle, but bindHandle now passes over it.
    if (Slot* target = slot(tile)) target->siteCamera = -1;
}

void SiteTable::swapSlots(int32_t a, int32_t b) {
    MutexLock guard(_mutex);
    Slot* first = slot(a);
    Slot* second = slot(b);
    // The whole slot moves, preset labels included. Entries need no change because they do not
    // store tile numbers. If either tile is outside the table, nothing moves.
    if (first && second) std::swap(*first, *second);
}

void SiteTable::setStatus(int32_t handle, const DvrStatusRecord& status) {
    MutexLock guard(_mutex);
    for (auto& each : _entries) {
        // A status for a handle that no entry has is dropped.
        if (each->handle == handle) each->status = status;
    }
}

void SiteTable::setPresetLabel(int32_t tile, int32_t n, const std::string& text) {
    MutexLock guard(_mutex);
    Slot* target = slot(tile);
    if (target && n >= 0 && n < kPresetCount) target->labels[static_cast<size_t>(n)] = text;
}

int32_t SiteTable::siteHandle(int32_t index) {
    MutexLock guard(_mutex);
    const Entry* site = entry(index);
    return site ? site->handle : -1;
}

int32_t SiteTable::slotHandle(int32_t tile) {
    MutexLock guard(_mutex);
    const Slot* target = slot(tile);
    return target ? target->handle : -1;
}

int32_t SiteTable::slotCamera(int32_t tile) {
    MutexLock guard(_mutex);
    const Slot* target = slot(tile);
    return target ? target->siteCamera : -1;
}

uint32_t SiteTable::siteData(int32_t index) {
    MutexLock guard(_mutex);
    const Entry* site = entry(index);
    return site ? site->siteData : 0;
}

uint32_t SiteTable::siteDataByHandle(int32_t handle) {
    MutexLock guard(_mutex);
    const Entry* site = entryByHandle(handle);
    return site ? site->siteData : 0;
}

std::string SiteTable::siteName(int32_t index) {
    MutexLock guard(_mutex);
    const Entry* site = entry(index);
    return site ? site->name : std::string();
}

std::string SiteTable::siteNameByHandle(int32_t handle) {
    MutexLock guard(_mutex);
    const Entry* site = entryByHandle(handle);
    return site ? site->name : std::string();
}

std::string SiteTable::slotSiteName(int32_t tile) {
    MutexLock guard(_mutex);
    const Slot* target = slot(tile);
    // Goes by the site id and not the handle, so the name is found even while the tile has no
    // session.
    const Entry* site = target ? entryById(target->siteId) : nullptr;
    return site ? site->name : std::string();
}

std::string SiteTable::siteIdText(int32_t index) {
    MutexLock guard(_mutex);
    const Entry* site = entry(index);
    return site ? siteIdToText(site->siteId) : std::string();
}

std::string SiteTable::siteIdTextByHandle(int32_t handle) {
    MutexLock guard(_mutex);
    const Entry* site = entryByHandle(handle);
    return site ? siteIdToText(site->siteId) : std::string();
}

std::string SiteTable::slotSiteIdText(int32_t tile) {
    MutexLock guard(_mutex);
    const Slot* target = slot(tile);
    return siteIdToText(target ? target->siteId : nilId());
}

ConnectionInfo SiteTable::connectionInfo(int32_t index) {
    MutexLock guard(_mutex);
    const Entry* site = entry(index);
    return site ? site->connection : emptyConnectionInfo();
}

ConnectionInfo SiteTable::connectionInfoByHandle(int32_t handle) {
    MutexLock guard(_mutex);
    const Entry* site = entryByHandle(handle);
    return site ? site->connection : emptyConnectionInfo();
}

ConnectionInfo SiteTable::slotConnectionInfo(int32_t tile) {
    MutexLock guard(_mutex);
    const Slot* target = slot(tile);
    // As in slotSiteName, the id leads to the site, so the connection data can be read before a
    // session exists.
    const Entry* site = target ? entryById(target->siteId) : nullptr;
    return site ? site->connection : emptyConnectionInfo();
}

DvrStatusRecord SiteTable::statusByHandle(int32_t handle) {
    MutexLock guard(_mutex);
    const Entry* site = entryByHandle(handle);
    return site ? site->status : DvrStatusRecord();
}

DvrStatusRecord SiteTable::slotStatus(int32_t tile) {
    MutexLock guard(_mutex);
    const Slot* target = slot(tile);
    const Entry* site = target ? entryById(target->siteId) : nullptr;
    return site ? site->status : DvrStatusRecord();
}

std::string SiteTable::slotPresetLabel(int32_t tile, int32_t n) {
    MutexLock guard(_mutex);
    const Slot* target = slot(tile);
    return target && n >= 0 && n < kPresetCount ? target->labels[static_cast<size_t>(n)] : std::string();
}

uint64_t SiteTable::slotsOfSite(int32_t index) {
    MutexLock guard(_mutex);
    const Entry* site = entry(index);
    if (!site) return 0;
    // Compares the site id alone, so tiles of the site count whether or not they have a camera or
    // a handle.
    return tilesWhere([&](const Slot& each) { return each.siteId == site->siteId; });
}

uint64_t SiteTable::slotsOfHandle(int32_t handle) {
    MutexLock guard(_mutex);
    // Asked for -1, this answers the tiles that have no session.
    return tilesWhere([&](const Slot& each) { return each.handle == handle; });
}

uint64_t SiteTable::slotsOfCamera(int32_t handle, int32_t camera) {
    MutexLock guard(_mutex);
    // Several tiles may show the same camera, so more than one bit can be set: tiles 0 and 3 give
    // the mask 9.
    return tilesWhere([&](const Slot& each) { return each.handle == handle && each.siteCamera == camera; });
}

uint32_t SiteTable::camerasOfHandle(int32_t handle) {
    MutexLock guard(_mutex);
    uint32_t cameras = 0;
    for (const Slot& each : _slots) {
        if (each.handle == handle && each.siteCamera >= 0) {
            // Camera 35 sets bit 3, the same bit as camera 3. Cameras of -1 were left out above,
            // since the cast would turn them into a large number and set bit 31.
            cameras |= 1u << (static_cast<uint32_t>(each.siteCamera) % 32);
        }
    }
    return cameras;
}

int32_t SiteTable::entryCount() {
    MutexLock guard(_mutex);
    return static_cast<int32_t>(_entries.size());
}
