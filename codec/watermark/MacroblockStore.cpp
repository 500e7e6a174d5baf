/*
 * Keeps one record per macroblock in raster order, so that neighbours are found by address
 * arithmetic once allocate has set the width.
 */
#include "codec/watermark/MacroblockStore.h"

#include <algorithm>

void MacroblockStore::allocate(uint32_t widthInMbs, uint32_t heightInMbs) {
    _records.assign(static_cast<size_t>(widthInMbs) * heightInMbs, MacroblockRecord());
    _widthInMbs = widthInMbs;
}

void MacroblockStore::release() {
    // Swapping with an empty vector gives the memory back, which clear() on the vector need not
    // do.
    std::vector<MacroblockRecord>().swap(_records);
    _widthInMbs = 0;
}

void MacroblockStore::clear() {
    std::fill(_records.begin(), _records.end(), MacroblockRecord());
}

const MacroblockRecord* MacroblockStore::left(uint32_t address) const {
    // In the first column, address - 1 would be the end of the row above.
    if (address % _widthInMbs == 0) {
        return nullptr;
    }
    const MacroblockRecord& record = _records[address - 1];
    return record.parsed ? &record : nullptr;
}

const MacroblockRecord* MacroblockStore::above(uint32_t address) const {
    if (address < _widthInMbs) {
        return nullptr;
    }
    const MacroblockRecord& record = _records[address - _widthInMbs];
    return record.parsed ? &record : nullptr;
}
