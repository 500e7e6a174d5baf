// The notification program's event log as its log viewer reads it: the input is the log's database
// file, opened by the event logger and read page by page, newest first, as the search and "More" read
// it, with each row's texts as the list shows them.
#include <filesystem>
#include <memory>

#include "FuzzTarget.h"
#include "basekit/Exception.h"
#include "quvelcallback2/EventTypes.h"
#include "quvelcallback2/logging/ArrayLogContainer.h"
#include "quvelcallback2/logging/CallbackLogger.h"
#include "platform/sys/CodePage.h"
#include "quvelcallback2/logging/LogReader.h"

namespace {
constexpr int32_t kPageSize = 16;

void showPage(const ArrayLogContainer<CallbackLog, kPageSize>& page, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const CallbackLog& event = page[i];
        platform::sys::ansiToWide(event.siteAddress);
        platform::sys::ansiToWide(event.dvrName);
        platform::sys::ansiToWide(event.eventTitle);
        eventTimeText(event.dateTime);
        eventTypeImage(event.eventType);
    }
}
} // namespace

DVR_FUZZ_TARGET(fuzzEventLog) {
    fuzz::quietDebugOutput();
    const std::string path = (std::filesystem::path(fuzz::scratchFolder()) / "callback.log").string();
    // The process's event logger on a file of the scratch folder, never the user's own log.
    CallbackLogger* logger = singletonInstance<CallbackLogger>();
    logger->close();
    std::filesystem::remove(path);
    fuzz::writeFile(path, data, size);
    try {
        logger->open(path);
        auto page = std::make_unique<ArrayLogContainer<CallbackLog, kPageSize>>();
        for (const char* condition : {static_cast<const char*>(nullptr),
                                      "(date > 0 OR (date = 0 AND time >= 0)) AND (date < 4294967295 OR "
                                      "(date = 4294967295 AND time <= 4294967295))"}) {
            LogReader reader;
            int32_t count = kPageSize;
            bool more = reader.query(logger, *page, count, false, condition, true);
            showPage(*page, count);
            for (int pages = 0; more && pages < 8; ++pages) {
                count = kPageSize;
                more = reader.queryOlder(*page, count);
                showPage(*page, count);
            }
            count = kPageSize;
            reader.queryNewer(*page, count);
            showPage(*page, count);
        }
    } catch (const Exception&) {
        // A file that is no log is refused, as the viewer refuses it.
    }
    logger->close();
    return 0;
}
