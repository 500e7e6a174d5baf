/*
 * Speaks a line-based directory protocol, BMSP/0.3, to look up an address, register this device
 * and keep the registration alive. Each of these builds its text with DirectoryRequest, sends it
 * on a new connection and reads the reply through receiveQueryReply, which accepts only status
 * 200. Registration and keep-alive also pass through receiveUpdateReplay, which stores the
 * server's refresh period, in milliseconds, in _refreshPeriod.
 */
#include "protocol/ddns/JuniperClient.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "basekit/DebugOutput.h"
#include "basekit/FormatableBuffer.h"
#include "basekit/socket/HostResolver.h"
#include "basekit/socket/SocketChannel.h"
#include "protocol/ddns/DdnsException.h"
#include "protocol/ddns/DdnsExchange.h"
#include "protocol/ddns/ReplyReader.h"

namespace {

constexpr uint32_t REPLY_LIMIT = 30000;
// A reply that has begun and then pauses this long is complete.
constexpr uint32_t REPLY_QUIET_END = 500;
constexpr std::size_t QUERY_RESULT_LENGTH = 63;
constexpr std::size_t HOSTNAME_LENGTH = 64;
constexpr std::size_t IP_ADDRESS_LENGTH = 15;
constexpr int32_t MINUTE = 60000;
constexpr const char* PASSWORD_MASK = "********";

bool replyComplete(const std::string& reply) {
    return reply.find("\r\n\r\n") != std::string::npos;
}

// The value of the first "<name>:" field: from `skip` characters after the colon to the line's end.
bool fieldValue(const std::string& reply, const char* name, std::size_t skip, std::string& value) {
    const std::size_t at = reply.find(name);
    if (at == std::string::npos) {
        return false;
    }
    const std::size_t start = std::min(at + std::strlen(name) + skip, reply.size());
    const std::size_t end = reply.find("\r\n", start);
    value = reply.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return true;
}

// "<command> BMSP/0.3", the fields and the empty line.
class DirectoryRequest {
public:
    explicit DirectoryRequest(const char* command) { _text.format("%s BMSP/0.3", command); }

    DirectoryRequest& field(const char* name, const char* value) {
        requireSingleLine(value);
        _text.append("\r\n%s:%s", name, value);
        return *this;
    }
    DirectoryRequest& field(const char* name, unsigned value) {
        _text.append("\r\n%s:%u", name, value);
        return *this;
    }
    // Each field begins with its own line break, so the first break here ends the last line and
    // the second makes the empty one. Call it once, after the last field.
    std::string finish() {
        _text.append("\r\n\r\n");
        return _text.getString();
    }

private:
    FormatableBuffer<4096> _text;
};

} // namespace

JuniperClient::JuniperClient(const ProviderTable& table)
    : DynDnsClient(PROVIDER_JUNIPER, table, table.checkIpServer()) {}

void JuniperClient::externalIpAddress(char* result) {
    result[0] = '\0';
}

std::string JuniperClient::exchange(const std::string& request) {
    std::string reply;
    runExchange(server(), [&](SocketChannel& channel) {
        sendAll(channel, request.data(), request.size());
        reply = receiveQueryReply(channel);
    });
    return reply;
}

std::string JuniperClient::receiveQueryReply(SocketChannel& channel) {
    const std::string reply = readReply(channel, {REPLY_LIMIT, replyComplete, REPLY_QUIET_END});
    int status = -1;
    // A first line such as "BMSP/0.3 200" gives 200. An empty or foreign reply stays at -1 and
    // ends as a server failure.
    if (std::sscanf(reply.c_str(), "BMSP/0.%*c %3d", &status) != 1) {
        status = -1;
    }
    if (status == 400) {
        THROW_DDNS(DdnsException::WRONG_PRODUCT_ID);
    }
    if (status != 200) {
        THROW_DDNS(DdnsException::SERVER_FAILURE);
    }
    return reply;
}

void JuniperClient::query(const char* name, char* result) {
    const std::string reply = exchange(DirectoryRequest("DIRGETSVRINFO").field("ID", name ? name : "").finish());
    std::string address;
    // The colon and one space are skipped.
    if (!fieldValue(reply, "IP:", 1, address)) {
        // Without an IP field nothing is raised and the result keeps what the caller had in it.
        return;
    }
    // The program connects to this address: it must be a dotted IPv4 address.
    in_addr parsed{};
    if (address.size() > QUERY_RESULT_LENGTH || !parseDottedAddress(address.c_str(), parsed)) {
        THROW_DDNS(DdnsException::SERVER_FAILURE);
    }
    copyBounded(result, address.c_str(), QUERY_RESULT_LENGTH);
}

void JuniperClient::receiveUpdateReplay(SocketChannel& channel) {
    const std::string reply = receiveQueryReply(channel);
    debugPrintln("[DDNS] Juniper(Reponse) : %s", reply.c_str());
    std::string minutes;
    // No skip is needed, as strtoll passes over leading blanks itself. A reply without the field
    // clears an earlier period.
    if (!fieldValue(reply, "REFRESH:", 0, minutes)) {
        _refreshPeriod = 0;
        return;
    }
    // Minutes become milliseconds: "5" gives 300000, and a text that does not start with a number
    // gives 0.
    const long long period = std::strtoll(minutes.c_str(), nullptr, 10) * MINUTE;
    _refreshPeriod = static_cast<int32_t>(std::clamp<long long>(period, INT32_MIN, INT32_MAX));
}

void JuniperClient::registrationExchange(const std::string& request, const std::string& loggedRequest) {
    runExchange(server(), [&](SocketChannel& channel) {
        // The debug output gets its own text, so that a caller can mask fields in it; keepAlive
        // has no password field and passes one text twice.
        debugPrintln("[DDNS] Juniper(Request) : %s", loggedRequest.c_str());
        sendAll(channel, request.data(), request.size());
        receiveUpdateReplay(channel);
    });
}

bool JuniperClient::update(const char* product, const char*, const char*, const char*, const char* hostname,
                           const char* ipAddress, uint16_t streamPort, uint16_t httpPort, bool,
                           char* resultHostname, char* resultIpAddress) {
    setAdapterPosition(1);
    const std::string localAddress = localIpAddress();
    const std::string mac = macText(macAddress(), "%02X", ":");
    const char* name = hostname ? hostname : "";
    // Builds the request once for the log and once for the server, so both have the same fields in
    // the same order and differ only in PASSWORD.
    auto request = [&](const char* password) {
        return DirectoryRequest("DIRREGISTER")
            .field("ID", name)
            .field("PASSWORD", password)
            .field("IP", localAddress.c_str())
            .field("NETTYPE", "DHCP")
            .field("HTTP_PORT", httpPort)
            .field("STREAM_PORT", streamPort)
            .field("PLATFORM", product ? product : "")
            .field("MAC", mac.c_str())
            .field("DEVNAME", "NVR")
            .finish();
    };
    try {
        // Building inside the try means that a value with a line break, refused by field, also
        // resets the refresh period, before a connection is made.
        const std::string logged = request(PASSWORD_MASK);
        registrationExchange(request(name), logged);
    } catch (const DdnsException&) {
        // A failed registration leaves no old period behind; the exception goes on unchanged.
        _refreshPeriod = 0;
        throw;
    }
    // ipAddress is only handed back here: the request carried localAddress.
    copyBounded(resultHostname, hostname, HOSTNAME_LENGTH);
    copyBounded(resultIpAddress, ipAddress, IP_ADDRESS_LENGTH);
    return true;
}

bool JuniperClient::keepAlive(const char* product, const char*, const char* hostname, const char*, uint16_t,
                              uint16_t httpPort) {
    setAdapterPosition(1);
    const std::string request = DirectoryRequest("DIRALIVE")
                                    .field("ID", hostname ? hostname : "")
                                    .field("IP", localIpAddress().c_str())
                                    .field("HTTP_PORT", httpPort)
                                    .field("PLATFORM", product ? product : "")
                                    .finish();
    // Nothing is caught here, so a failed exchange leaves the last refresh period in place, while
    // a good reply without REFRESH sets it to 0.
    registrationExchange(request, request);
    return true;
}
