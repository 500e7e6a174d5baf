#include "quvelcallback2/EventHandOver.h"

#include <cstdio>

#include "appdata/ConnectionItems.h"
#include "basekit/Buffer.h"
#include "platform/sys/CodePage.h"

namespace {
// The recorder's name, or "Callback" for a recorder without one.
std::string siteNameOf(const CallbackLog& record) {
    return record.dvrName.empty() ? std::string("Callback") : record.dvrName;
}

std::wstring fromCodePage(const std::string& text) {
    return platform::sys::ansiToWide(text);
}
} // namespace

namespace EventHandOver {

std::vector<std::string> commandLineOf(const CallbackLog& record, bool playback) {
    // Texts go as UTF-8, one argument each: nothing in a name or address can add a switch.
    auto utf8 = [](const std::string& text) { return platform::sys::wideToUtf8(fromCodePage(text)); };
    std::vector<std::string> arguments = {
        "/run:slave",
        playback ? "/service:playback" : "/service:live",
        "/sitename:" + utf8(siteNameOf(record)),
        "/siteaddr:" + utf8(record.siteAddress),
        "/siteport:" + std::to_string(playback ? record.sitePort + 1 : record.sitePort),
    };
    // A playback hand-over names the event's moment when the recorder sent a real one.
    if (playback && !(record.dateTime == DateTime::invalid())) {
        const DateTime& time = record.dateTime;
        char text[32];
        std::snprintf(text, sizeof(text), "%4d-%02d-%02d %02d:%02d:%02d", time.getYear(), time.getMonth(),
                      time.getDay(), time.getHour(), time.getMinute(), time.getSecond());
        arguments.push_back(std::string("/time:") + text);
    }
    return arguments;
}

std::vector<uint8_t> dragBlockOf(const CallbackLog& record) {
    ConnectionCallbackItem item;
    Site& site = item.site();
    site.setName(siteNameOf(record));
    site.setAddress(record.siteAddress);
    site.setLivePort(record.sitePort);
    site.setPlaybackPort(record.sitePort + 1);
    site.setSetupPort(record.sitePort + 2);
    item.time() = record.dateTime;
    std::vector<uint8_t> block(static_cast<size_t>(ConnectionItem::payloadSize(item)), 0);
    Buffer buffer(block.data(), static_cast<int32_t>(block.size()), 2);
    ConnectionItem::writeTo(buffer, item);
    return block;
}

} // namespace EventHandOver
