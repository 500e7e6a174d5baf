/*
 * Plays the recorder's end of one client connection over a socket. A reader thread greets the
 * client, then reads packet after packet, records each one and answers it or passes it to the
 * handler, while tests wait on the recorded packets from their own threads. One mutex guards that
 * record and wakes the waiters; a second one, for sending, keeps packets from different threads
 * from mixing on the wire. Closing only shuts the socket down, and the descriptor is released in
 * the destructor once the threads have ended.
 */
#include "support/recorder/RecorderConnection.h"

#include <cerrno>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "protocol/EncryptionKey.h"
#include "protocol/FeatureSwitchOption.h"
#include "protocol/PacketType.h"
#include "protocol/ProductInfo.h"
#include "protocol/ProfileList.h"
#include "protocol/Protocol.h"
#include "protocol/RemoteOemInfo.h"
#include "protocol/RemoteSystemInfo.h"
#include "protocol/SyncOptionList.h"

namespace {
// Serves both ways: the largest body accepted from the client, and the limit that an oversized
// packet exceeds by one.
constexpr int32_t kClientMaxBody = 1048576;

// Writes one option: code, u16 size, body.
void putOption(Packet& packet, const ISyncOption& option, int32_t declaredSize) {
    packet.put(static_cast<uint8_t>(option.optionId()));
    packet.putShort(static_cast<int16_t>(declaredSize));
    // The body starts after the code and the size. With a declared size of 4 the next option
    // begins 4 bytes from here, over whatever else the option wrote.
    const int32_t start = packet.position();
    option.writeTo(packet);
    packet.setPosition(start + declaredSize); // a shorter declared size leaves the rest out
}
} // namespace

RecorderConnection::RecorderConnection(int socket, const RecorderConfig& config, PacketHandler handler)
    : _socket(socket), _config(config), _handler(std::move(handler)) {
    // Started once the socket, configuration and handler are in place, since the thread uses them
    // at once. The handler is called on this thread.
    _reader = std::thread([this] { readLoop(); });
}

// The shutdown comes first because it makes a blocked send or receive return; without it the joins
// could wait forever. The descriptor is closed last, as its number could otherwise be reused while
// a thread still works on it. Must not run on either of the two threads, which cannot join
// themselves.
RecorderConnection::~RecorderConnection() {
    close();
    if (_streamer.joinable()) {
        _streamer.join();
    }
    if (_reader.joinable()) {
        _reader.join();
    }
    ::close(_socket);
}

// May be called repeatedly and from any thread; only the first call of close or reset touches the
// socket.
void RecorderConnection::close() {
    if (!_closed.exchange(true)) {
        ::shutdown(_socket, SHUT_RDWR);
    }
    // The closed flag is set outside the mutex. Taking it before notifying makes sure that a
    // reader which has just found the flag unset is already asleep and gets the wake-up.
    std::lock_guard<std::mutex> guard(_mutex);
    _changed.notify_all();
}

void RecorderConnection::reset() {
    if (!_closed.exchange(true)) {
        // Linger switched on with a time of zero: unsent data is thrown away and the connection is
        // aborted instead of ending in order.
        const linger abort{1, 0};
        ::setsockopt(_socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        // Disconnecting an established socket sends the reset at once. The system call itself: the thread
        // checker takes a connect for a new connection on the descriptor, which would race the sends of the
        // old one still under way on the streaming threads; this one only cuts it.
        sockaddr unspecified{};
        unspecified.sa_family = AF_UNSPEC;
        ::syscall(SYS_connect, _socket, &unspecified, sizeof unspecified);
        ::shutdown(_socket, SHUT_RDWR);
    }
    std::lock_guard<std::mutex> guard(_mutex);
    _changed.notify_all();
}

// Takes effect between packets: a reader already waiting for a header still takes that one packet.
// While reading is off, the client's data piles up in the socket buffers until its sends block.
void RecorderConnection::setReading(bool reading) {
    std::lock_guard<std::mutex> guard(_mutex);
    _reading = reading;
    _changed.notify_all();
}

// Sends everything, over several calls if the socket takes only a part. On an error the rest is
// dropped silently. The callers hold the send mutex.
void RecorderConnection::sendBytes(const void* data, size_t length) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (length > 0) {
        // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise SIGPIPE
        // and end the test process.
        const ssize_t n = ::send(_socket, bytes, length, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return;
        }
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

void RecorderConnection::send(Packet& packet, SendMode mode) {
    // A copy of the bytes from the packet's position to its end, so that the length can be
    // falsified below without changing the packet.
    std::vector<uint8_t> wire(packet.positionPointer(), packet.positionPointer() + packet.remaining());
    std::lock_guard<std::mutex> guard(_sendMutex);
    switch (mode) {
    case SendMode::WHOLE:
        sendBytes(wire.data(), wire.size());
        break;
    case SendMode::SINGLE_BYTES:
        for (uint8_t byte : wire) {
            sendBytes(&byte, 1);
        }
        break;
    case SendMode::CLOSE_MIDWAY:
        sendBytes(wire.data(), wire.size() / 2);
        // Possible with the send mutex held, because close takes only the other one.
        close();
        break;
    case SendMode::OVERSIZED_LENGTH: {
        // The length field is big-endian in bytes 4 to 7: 1048577 becomes 00 10 00 01. The body
        // itself keeps its real size.
        const int32_t length = kClientMaxBody + 1;
        wire[4] = static_cast<uint8_t>(length >> 24);
        wire[5] = static_cast<uint8_t>(length >> 16);
        wire[6] = static_cast<uint8_t>(length >> 8);
        wire[7] = static_cast<uint8_t>(length);
        sendBytes(wire.data(), wire.size());
        break;
    }
    }
}

void RecorderConnection::sendAliveCheck(bool isReply) {
    Packet packet;
    packet.begin(COMMON_MESSAGE_ALIVE_CHECK);
    packet.putBool(isReply);
    packet.end(true);
    send(packet);
}

// Sends the same packet count times from a thread of its own. An earlier stream must have been
// waited for first: assigning over a thread that was not joined ends the process.
void RecorderConnection::startStream(uint16_t type, int32_t bodySize, int64_t count) {
    _streamer = std::thread([this, type, bodySize, count] {
        Packet packet;
        packet.begin(type);
        std::vector<uint8_t> body(static_cast<size_t>(bodySize), 0x42);
        packet.putBytes(body.data(), bodySize);
        packet.end(true);
        // Held for the whole stream, so other packets, replies of the reader included, wait until
        // it ends or the connection closes.
        std::lock_guard<std::mutex> guard(_sendMutex);
        for (int64_t i = 0; i < count && !_closed; ++i) {
            sendBytes(packet.positionPointer(), static_cast<size_t>(packet.remaining()));
        }
    });
}

void RecorderConnection::waitStreamEnd() {
    if (_streamer.joinable()) {
        _streamer.join();
    }
}

// False when the peer closes or an error occurs before all bytes are there; the buffer may then be
// partly filled.
bool RecorderConnection::readExactly(void* data, size_t length) {
    auto* bytes = static_cast<uint8_t*>(data);
    while (length > 0) {
        const ssize_t n = ::recv(_socket, bytes, length, 0);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

void RecorderConnection::readLoop() {
    if (_config.sendChannelFull) {
        Packet full;
        full.begin(COMMON_MESSAGE_CHANNEL_FULL);
        full.end(true);
        send(full);
    } else if (_config.helloOnAccept) {
        sendHello();
    }
    std::vector<uint8_t> data;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(_mutex);
            // Closing also ends this wait; the read that follows then fails and leaves the loop.
            _changed.wait(lock, [this] { return _reading || _closed; });
        }
        uint8_t header[Packet::kHeaderSize];
        if (!readExactly(header, sizeof header)) {
            break;
        }
        Packet check{Packet::Wrapping{}};
        check.wrap(header, sizeof header, Packet::kOrder);
        // Checked before the body is read, because the announced length decides how much memory is
        // reserved.
        if (!check.hasValidHeader(kClientMaxBody)) {
            break; // a recorder drops a client that breaks the framing
        }
        data.assign(header, header + sizeof header);
        data.resize(sizeof header + static_cast<size_t>(check.bodyLength()));
        if (!readExactly(data.data() + sizeof header, static_cast<size_t>(check.bodyLength()))) {
            break;
        }
        Packet packet{Packet::Wrapping{}};
        packet.wrap(data.data(), static_cast<int32_t>(data.size()), Packet::kOrder);
        handle(packet);
    }
    {
        std::lock_guard<std::mutex> guard(_mutex);
        // Set however the loop ended: by the client's close, by broken framing or by a close on
        // this side.
        _peerClosed = true;
    }
    _changed.notify_all();
}

// Expects the position at the packet's start, so it has to run before the body is read. The body
// is stored without its header.
void RecorderConnection::record(Packet& packet) {
    ReceivedPacket entry;
    entry.type = packet.type();
    entry.body.assign(packet.positionPointer() + Packet::kHeaderSize,
                      packet.positionPointer() + Packet::kHeaderSize + packet.bodyLength());
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _received.push_back(std::move(entry));
    }
    _changed.notify_all();
}

void RecorderConnection::handle(Packet& packet) {
    // Recorded before it is answered, so a test waiting for the packet may wake before the reply
    // has gone out.
    record(packet);
    switch (packet.type()) {
    case COMMON_MESSAGE_HELLO:
        // With helloOnAccept the greeting has already gone out; otherwise the client's first hello
        // brings it. Either way it is sent once.
        if (!_helloSent && !_config.sendChannelFull) {
            sendHello();
        }
        break;
    case COMMON_MESSAGE_REQUEST_LOGIN:
        if (_config.answerLogin) {
            answerLogin(packet);
        }
        break;
    case COMMON_MESSAGE_ALIVE_CHECK:
        packet.prepareBody();
        // Only a request (first byte 0) is answered. Answering replies as well would keep two such
        // ends replying to each other.
        if (_config.answerAliveChecks && packet.remaining() > 0 && packet.get() == 0) {
            sendAliveCheck(true);
        }
        break;
    default:
        if (_handler) {
            _handler(*this, packet);
        }
    }
}

// Builds the greeting from the configuration: the protocol record first, then each option that is
// switched on.
void RecorderConnection::sendHello() {
    _helloSent = true;
    Packet hello;
    hello.begin(COMMON_MESSAGE_HELLO);
    Protocol(_config.protocolName, _config.protocolVersion, _config.protocolCompatible, 1, 1).write(hello);
    if (_config.profiles) {
        ProfileList profiles;
        for (uint8_t service : {1, 2, 3}) {
            profiles.add({service, 1, true});
        }
        putOption(hello, profiles, profiles.size());
    }
    if (_config.product) {
        ProductInfo product(_config.productKind, _config.productCode, _config.productName.c_str(),
                            _config.productVersion.c_str());
        putOption(hello, product, product.size());
    }
    if (_config.salt) {
        EncryptionKey key(_config.saltBytes, _config.algorithm);
        putOption(hello, key, _config.saltLength);
    }
    if (_config.systemInfo) {
        RemoteSystemInfo info;
        const uint8_t mac[6] = {0x00, 0x1C, 0x42, 0x10, 0x20, 0x30};
        info.setMacAddress(mac);
        info.setVideoStandard(RemoteSystemInfo::NTSC);
        info.setCounts(_config.cameraCount, _config.cameraCount, 0, _config.cameraCount, 4);
        info.setDescription("simulated recorder");
        putOption(hello, info, info.size());
    }
    if (_config.newAliveCheck) {
        // An option without a body; its code alone tells the client that the feature is there.
        putOption(hello, NewAliveCheckOption(), 0);
    }
    if (_config.oem) {
        RemoteOemInfo oem(_config.oemCode, _config.oemName.c_str());
        putOption(hello, oem, oem.size());
    }
    if (_config.accountEncryption) {
        putOption(hello, AccountEncryptionOption(), 0);
    }
    for (uint8_t code : _config.switches) {
        hello.put(code);
        hello.putShort(0);
    }
    // Copied unchecked, so a test can send malformed options; each must bring its own code and
    // length.
    for (const std::vector<uint8_t>& option : _config.rawOptions) {
        hello.putBytes(option.data(), static_cast<int32_t>(option.size()));
    }
    hello.end(true);
    send(hello, _config.helloMode);
}

void RecorderConnection::answerLogin(Packet& request) {
    const LoginCheck check = verifyLogin(request, _config);
    // A forced result changes only what the client is told; lastLogin still reports how the
    // credentials were really judged.
    const int32_t result = _config.forcedLoginResult != 0 ? _config.forcedLoginResult : check.result;
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _lastLogin = check;
    }
    Packet reply;
    reply.begin(COMMON_MESSAGE_RESPONSE_LOGIN);
    reply.put(static_cast<uint8_t>(result));
    reply.putInt(static_cast<int32_t>(_config.rights));
    // The reply body is 9 bytes with this word and 5 without it.
    if (_config.replyAuxiliary) {
        reply.putInt(0x00010203);
    }
    reply.end(true);
    // Set before the reply goes out, so that it holds by the time the client acts on the answer.
    _loggedIn = result == 1;
    send(reply);
}

// Counts all packets of the type since the connection began, including those received before the
// call, and takes none away. To wait for another one, ask for a higher count.
bool RecorderConnection::waitForPackets(uint16_t type, size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> guard(_mutex);
    return _changed.wait_for(guard, timeout, [&] {
        size_t seen = 0;
        for (const ReceivedPacket& packet : _received) {
            seen += packet.type == type ? 1 : 0;
        }
        return seen >= count;
    });
}

bool RecorderConnection::waitForPeerClose(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> guard(_mutex);
    return _changed.wait_for(guard, timeout, [&] { return _peerClosed.load(); });
}

// Returns a copy, since the reader may append to the list at any moment.
std::vector<ReceivedPacket> RecorderConnection::received() {
    std::lock_guard<std::mutex> guard(_mutex);
    return _received;
}

size_t RecorderConnection::receivedCount(uint16_t type) {
    std::lock_guard<std::mutex> guard(_mutex);
    size_t seen = 0;
    for (const ReceivedPacket& packet : _received) {
        seen += packet.type == type ? 1 : 0;
    }
    return seen;
}

LoginCheck RecorderConnection::lastLogin() {
    std::lock_guard<std::mutex> guard(_mutex);
    return _lastLogin;
}
