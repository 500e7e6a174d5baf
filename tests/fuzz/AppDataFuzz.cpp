// Application data from outside: a connection item's payload (as a drag between programs carries it) in
// either byte order and written back, a settings file imported, and an application-data file loaded.
#include <vector>

#include "FuzzTarget.h"
#include "appdata/AppDataFile.h"
#include "appdata/ConnectionItem.h"
#include "appdata/SettingsFile.h"
#include "appdata/Setup.h"
#include "basekit/Buffer.h"
#include "basekit/Exception.h"

namespace {
constexpr int32_t kByteOrders[] = {1, 2};

// Each byte order gets its own copy of the input, because Buffer is built over writable memory and
// the second pass must start from the same bytes.
void readConnectionItem(const uint8_t* data, size_t size) {
    for (const int32_t order : kByteOrders) {
        std::vector<uint8_t> block(data, data + size);
        Buffer buffer(block.data(), static_cast<int32_t>(block.size()), order);
        ConnectionItem holder;
        if (!ConnectionItem::readFrom(buffer, holder) || !holder.getItem()) {
            continue;
        }
        // The block is exactly payloadSize() bytes long, so writeTo has no spare room if the two
        // disagree about an item's length.
        std::vector<uint8_t> written(static_cast<size_t>(ConnectionItem::payloadSize(*holder.getItem())));
        Buffer out(written.data(), static_cast<int32_t>(written.size()), order);
        ConnectionItem::writeTo(out, *holder.getItem());
    }
}

void importSettings(const std::string& path) {
    Setup* setup = Setup::getInstance();
    // Opened once per process, so later inputs are imported into a database that still holds what
    // earlier ones left there.
    static const bool opened = [&] {
        setup->open(fuzz::scratchFolder() + "/setup.db");
        return true;
    }();
    (void)opened;
    try {
        SettingsFile::load(*setup, path);
    } catch (const Exception&) {
    }
}

void loadAppData(const std::string& path) {
    const std::string target = fuzz::scratchFolder() + "/app.sdb";
    // The try is inside the loop, so a file refused under one password is still tried with the
    // next.
    for (const char* password : {"", "s3cret"}) {
        try {
            AppDataFile::load(path, password, target, target + ".reference");
        } catch (const Exception&) {
        }
    }
}
} // namespace

DVR_FUZZ_TARGET(fuzzAppData) {
    fuzz::quietDebugOutput();
    readConnectionItem(data, size);
    const std::string path = fuzz::scratchFolder() + "/input.db";
    fuzz::writeFile(path, data, size);
    importSettings(path);
    // Written again so that the load starts from the exact input, whatever the import did to the
    // file.
    fuzz::writeFile(path, data, size);
    loadAppData(path);
    return 0;
}
