/*
 * Reads the stored header into a page object of its own and compares it byte for byte, so one
 * differing byte makes the answer false.
 */
#include "vazava/transaction/StoredPageHeader.h"

#include <cerrno>
#include <cstring>

#include "basekit/Exception.h"
#include "basekit/FormatableBuffer.h"
#include "vazava/Storage.h"
#include "vazava/pager/Page.h"

bool storedHeaderEquals(Storage* storage, uint32_t page, const uint8_t* header, const char* prefix) {
    Page stored(storage->superBlock(), storage->pageCache());
    try {
        stored.readHeader(page);
    } catch (const SystemException& e) {
        if (e.getCode() == ENODATA) {
            return false;
        }
        FormatableBuffer<512> line("%s page header load fail (%s) page %u", prefix, e.getMessage(), page);
        storage->logInfo(line.getString(), true);
        // The bare throw passes on the original exception, so the caller still sees its error
        // code.
        throw;
    }
    return std::memcmp(stored.image(), header, Page::HeaderSize) == 0;
}
