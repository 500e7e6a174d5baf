// A recorder's event datagram as the notification program receives it (at most one datagram buffer), then
// the texts the event list shows for its record.
#include <algorithm>

#include "FuzzTarget.h"
#include "quvelcallback2/CallbackDatagram.h"
#include "quvelcallback2/CallbackServer.h"
#include "quvelcallback2/EventTypes.h"

DVR_FUZZ_TARGET(fuzzEvent) {
    fuzz::quietDebugOutput();
    const int32_t length = static_cast<int32_t>(std::min<size_t>(size, CallbackServer::kDatagramSize));
    const std::optional<CallbackLog> record =
        parseCallbackDatagram(reinterpret_cast<const char*>(data), length, "127.0.0.1");
    if (record) {
        eventTypeText(record->eventType);
        eventTypeImage(record->eventType);
        eventTimeText(record->dateTime);
    }
    return 0;
}
