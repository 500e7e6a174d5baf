/*
 * Registers a name with the Feska provider by sending one binary record and reading one back.
 * update fills a zeroed buffer field by field and sends it whole, then receiveRecord collects the
 * reply and judgeRecord turns its flag and error bytes into success or an exception. Both buffers
 * live inside the exchange.
 */
#include "protocol/ddns/FeskaClient.h"

#include <algorithm>
#include <cstring>

#include "basekit/ByteBuffer.h"
#include "basekit/DebugOutput.h"
#include "basekit/socket/SocketChannel.h"
#include "platform/sys/TickClock.h"
#include "protocol/ddns/DdnsException.h"
#include "protocol/ddns/DdnsExchange.h"
#include "protocol/ddns/ReplyReader.h"

namespace {

constexpr int32_t BIG_ENDIAN_ORDER = 1;
// The fields follow each other without gaps: the name from 4 for 20 bytes ends at 24, the address
// at 39, a four-byte port at 43, the hardware address at 55, and two single bytes fill the record
// to 57.
constexpr int32_t NAME_OFFSET = 4, NAME_SIZE = 20;
constexpr int32_t ADDRESS_OFFSET = 24, ADDRESS_SIZE = 15;
constexpr int32_t STREAM_PORT_OFFSET = 39;
constexpr int32_t MAC_OFFSET = 43, MAC_SIZE = 12;
constexpr int32_t ERROR_FLAG_OFFSET = 55, ERROR_CODE_OFFSET = 56;
constexpr uint32_t REPLY_LIMIT = 1000;
constexpr int32_t TRIES = 20;
// A request of this kind gets fewer tries.
constexpr uint16_t SHORT_REQUEST_KIND = 3;
constexpr int32_t SHORT_TRIES = 3;
constexpr std::size_t HOSTNAME_LENGTH = 64;
constexpr std::size_t IP_ADDRESS_LENGTH = 15;
// Codes of the record's error byte that have a name.
constexpr uint8_t DUP_ERROR = 1;

void putText(ByteBuffer& record, int32_t offset, const char* text, int32_t size) {
    const char* source = text != nullptr ? text : "";
    record.setPosition(offset);
    // A longer text is cut to the field size. A shorter one leaves the buffer's zeros behind it,
    // and a full field has no terminator.
    record.putBytes(source, static_cast<int32_t>(strnlen(source, static_cast<std::size_t>(size))));
}

const char* errorName(uint8_t code) {
    switch (code) {
    case DUP_ERROR:
        return "DUP_ERROR";
    case 2:
        return "NOT_EXIST_ERROR";
    case 3:
        return "INVALID_IP_ERROR";
    case 4:
        return "INVALID_FORMAT_ERROR";
    case 5:
        return "INVALID_MAC_FORMAT_ERROR";
    case 9:
        return "EXCEPTION_ERROR";
    default:
        return nullptr;
    }
}

} // namespace

FeskaClient::FeskaClient(const ProviderTable& table)
    : Zudozivu(PROVIDER_FESKA), _server(table.entry(PROVIDER_FESKA).server) {}

void FeskaClient::query(const char* name, char* result) {
    resolveName(name, result);
}

bool FeskaClient::update(const char*, const char*, const char* user, const char*, const char*,
                         const char* ipAddress, uint16_t streamPort, uint16_t httpPort, bool, char* resultHostname,
                         char* resultIpAddress) {
    // Six bytes as two digits each, without a separator, fill the 12-byte field exactly.
    const std::string mac = macText(macAddress(), "%02X", "");
    runExchange(_server, [&](SocketChannel& channel) {
        uint8_t request[RECORD_SIZE] = {};
        ByteBuffer record(RECORD_SIZE, request);
        record.setOrder(BIG_ENDIAN_ORDER);
        record.putIntAt(0, httpPort);
        putText(record, NAME_OFFSET, user, NAME_SIZE);
        putText(record, ADDRESS_OFFSET, ipAddress, ADDRESS_SIZE);
        record.putIntAt(STREAM_PORT_OFFSET, streamPort);
        putText(record, MAC_OFFSET, mac.c_str(), MAC_SIZE);
        sendAll(channel, reinterpret_cast<const char*>(request), RECORD_SIZE);
        uint8_t reply[RECORD_SIZE] = {};
        receiveRecord(channel, reply, httpPort);
        judgeRecord(reply);
    });
    copyBounded(resultHostname, user, HOSTNAME_LENGTH);
    copyBounded(resultIpAddress, ipAddress, IP_ADDRESS_LENGTH);
    return true;
}

void FeskaClient::receiveRecord(SocketChannel& channel, uint8_t* record, uint16_t requestKind) {
    const SocketHandle socket = channel.getSocket();
    // Switched only now, after sendAll, which needs a blocking channel. From here on the loop's
    // own time limit governs the wait.
    SocketApiWrapper::configureBlocking(socket, false);
    const uint32_t start = platform::sys::getTickCount();
    int32_t tries = requestKind == SHORT_REQUEST_KIND ? SHORT_TRIES : TRIES;
    int32_t filled = 0;
    for (;;) {
        const uint32_t elapsed = elapsedMilliseconds(start);
        if (elapsed >= REPLY_LIMIT || tries == 0) {
            THROW_DDNS(DdnsException::NETWORK_FAILURE);
        }
        // The check above keeps the subtraction from wrapping. A negative result only goes round
        // again: it costs time but no try.
        const int32_t received =
            receiveOrWait(socket, record + filled, RECORD_SIZE - filled, std::min(REPLY_LIMIT - elapsed, POLL_SLICE));
        if (received == 0) {
            // The server closed before the whole record came: its flag byte was never received.
            THROW_DDNS(DdnsException::NETWORK_FAILURE);
        }
        if (received > 0) {
            filled += received;
            if (filled == RECORD_SIZE) {
                return;
            }
            // Only a partial receive costs a try. With 3 tries, pieces of 20, 20 and 17 bytes
            // still complete the record, while a third piece that leaves it short ends in a
            // network failure.
            --tries;
        }
    }
}

void FeskaClient::judgeRecord(const uint8_t* record) {
    if (record[ERROR_FLAG_OFFSET] == 0) {
        debugPrintln("Success !!");
        return;
    }
    const uint8_t code = record[ERROR_CODE_OFFSET];
    if (const char* name = errorName(code)) {
        debugPrintln("%s", name);
    }
    // A duplicate registration becomes code 6. Every other error byte, named or not, leaves as 7,
    // which is outside the exception's table and so has the text "Unknown error."
    THROW_DDNS(code == DUP_ERROR ? DdnsException::DUPLICATION : 7);
}
