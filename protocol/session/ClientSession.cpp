/*
 * Carries a client connection from connect to a logged-in session. Once the connection is made, a
 * hello goes out, the recorder's hello is checked option by option, and the login request is built
 * from the salt and algorithm it named. _loginState decides which handler gets an incoming packet,
 * and after a successful login packets go straight to the facade. Send completions move the same
 * state, so it is always set before the packet it describes is queued. A refused step closes with
 * its own code, and claimEnd lets one report of a connection's end reach the facade.
 */
#include "protocol/session/ClientSession.h"

#include <cstring>

#include "basekit/BufferException.h"
#include "basekit/DebugOutput.h"
#include "basekit/socket/SocketAddress.h"
#include "protocol/ClientPacketAnalyzer.h"
#include "protocol/EncryptionKey.h"
#include "protocol/ISessionFacade.h"
#include "protocol/PacketType.h"
#include "protocol/ProductInfo.h"
#include "protocol/ProfileList.h"
#include "protocol/RemoteOemInfo.h"
#include "protocol/RemoteSystemInfo.h"
#include "protocol/session/CloseReason.h"
#include "protocol/session/SessionContext.h"

namespace {
constexpr uint32_t kCompactProduct = 204;
} // namespace

ClientSession::ClientSession(ISessionFacade* facade) : CommonSession(facade, kMaxBodyLength) {}

// Keeps a copy of the credentials, because the login is built only after the recorder's hello has
// arrived. A refusal by the context is told by the return value alone; sessionClosed is not called
// from here.
bool ClientSession::connect(const SocketAddress& address, const LoginCredentials& loginInfo) {
    setState(ConnectionState::CONNECTING);
    _loginInfo = LoginCredentials(loginInfo.userId, loginInfo.password, loginInfo.passwordForm);
    // Must precede the context's connect: an end reported before this reset would find the
    // previous connection's claim still set and be dropped.
    beginConnection();
    SessionContext* context = getContext();
    if (!context || !context->connect(address)) {
        setState(ConnectionState::DISCONNECTED);
        return false;
    }
    return true;
}

PacketAnalyzer& ClientSession::packetAnalyzer() {
    if (!_packetAnalyzer) {
        throw Exception("Exception", "..\\protocol\\ClientSession", 80, __PRETTY_FUNCTION__, 0,
                        "Null packet analyzer.", nullptr);
    }
    return *_packetAnalyzer;
}

void ClientSession::connectCompleted() {
    debugPrint("ClientSession::connectCompleted...\n");
    beginLogin();
    _facade->sessionConnected(*this);
    // The session holds a plain pointer and never deletes it; RemotePlaybackClient, for one, hands
    // out its own member. Until this line has run on a first connection, packetAnalyzer() throws.
    _packetAnalyzer = _facade->createPacketAnalyzer();
    _loginResult = LoginResult();
    _loginSendsPending = 0;
    packetAnalyzer().buildHello(_requestPacket, _facade->syncOptions());
    // Set before queueing, since sendCompleted may read the state as soon as the packet is out.
    _loginState = HELLO_SENDING;
    queueLoginPacket();
}

// Counts the packet before sending it, so that an early completion finds the count above zero. A
// send that throws brings no completion, so the count is taken back.
void ClientSession::queueLoginPacket() {
    ++_loginSendsPending;
    try {
        sendPacket(_requestPacket, PRIORITY_NORMAL);
    } catch (...) {
        --_loginSendsPending;
        throw;
    }
}

// Shares claimEnd with connectionClosed: whichever comes first reports the end, and the other
// returns without touching the state.
void ClientSession::connectFailed(int32_t reason) {
    if (!claimEnd()) {
        return;
    }
    setState(ConnectionState::DISCONNECTED);
    _facade->sessionClosed(*this, reason);
}

void ClientSession::connectionClosed(int32_t reason) {
    if (!claimEnd()) {
        return;
    }
    setState(ConnectionState::DISCONNECTED);
    debugPrint("[ClientSession] connectionClosed()\n");
    _facade->sessionClosed(*this, reason);
}

// During the login, only the completion that brings the pending count to zero moves the state. If
// the recorder's hello overtakes ours, the login raises the count from 1 to 2 under LOGIN_SENDING;
// the first completion leaves 1 and changes nothing, the second leaves 0 and gives LOGIN_SENT.
void ClientSession::sendCompleted() {
    const int32_t state = _loginState.load();
    if (state == LOGGED_IN) {
        _facade->sessionSendCompleted(*this);
        return;
    }
    if ((state == HELLO_SENDING || state == LOGIN_SENDING) && _loginSendsPending > 0) {
        // The recorder's hello may come before ours is out; the login then waits behind our hello.
        if (--_loginSendsPending == 0) {
            _loginState = state == HELLO_SENDING ? HELLO_SENT : LOGIN_SENT;
        }
        return;
    }
    debugPrint("ClientSession::sendCompleted(const SessionEvent* evt) assertion error");
}

// The state changes before the close, so a packet still arriving afterwards is not taken for a
// hello or a login reply.
void ClientSession::fail(int32_t code, const char* line) {
    debugPrint("%s", line);
    _loginState = LOGIN_FAILED;
    close(code);
}

// The sending and sent states are handled alike because the recorder's answer can arrive before
// our own send is reported complete.
void ClientSession::packetReceived(Packet& packet) {
    switch (_loginState.load()) {
    case HELLO_SENDING:
    case HELLO_SENT:
        helloReceived(packet);
        return;
    case LOGIN_SENDING:
    case LOGIN_SENT:
        loginReplyReceived(packet);
        return;
    case LOGGED_IN:
        _facade->dispatchPacket(*this, packet);
        return;
    default:
        debugPrint("[ClientSession] Invalid State Error, current state is %d\n", _loginState.load());
        close(CLOSE_NONE);
    }
}

void ClientSession::helloReceived(Packet& packet) {
    if (packet.type() == COMMON_MESSAGE_CHANNEL_FULL) {
        fail(CLOSE_CHANNEL_FULL, "[LOGIN_FAILED] CHANNEL FULL\n");
        return;
    }
    if (packet.type() != COMMON_MESSAGE_HELLO) {
        fail(CLOSE_PROTOCOL_MISMATCH, "[LOGIN_FAILED] ABNORMAL PROTOCOL\n");
        return;
    }
    _syncOptions.clear();
    try {
        if (!PacketAnalyzer::readSyncOptions(packet, _syncOptions)) {
            fail(CLOSE_PROTOCOL_MISMATCH, "[LOGIN_FAILED] invalid protocol\n");
            return;
        }
    } catch (const BufferException&) {
        // A hello whose records run past its body.
        fail(CLOSE_PROTOCOL_MISMATCH, "[LOGIN_FAILED] ABNORMAL PROTOCOL\n");
        return;
    }
    // The casts here rely on each option number standing for one class. Profile list and product
    // info are required, while the OEM option is checked only when the recorder sent it.
    auto* profiles = static_cast<IProfileList*>(_syncOptions.find(SYNC_OPTION_PROFILE_LIST));
    if (!profiles || !_facade->checkProfile(*profiles)) {
        fail(CLOSE_INVALID_PROFILE, "REMOTE: LOGIN FAILED, INVALID PROFILE");
        return;
    }
    auto* product = static_cast<ProductInfo*>(_syncOptions.find(SYNC_OPTION_PRODUCT_INFO));
    if (!product || !_facade->checkProduct(*product)) {
        fail(CLOSE_INVALID_PRODUCT, "REMOTE: LOGIN FAILED, INVALID PRODUCT");
        return;
    }
    auto* oem = static_cast<RemoteOemInfo*>(_syncOptions.find(SYNC_OPTION_REMOTE_OEM_INFO));
    if (oem && !_facade->checkOem(*oem)) {
        fail(CLOSE_INVALID_OEM, "REMOTE: LOGIN FAILED, INVALID OEM");
        return;
    }
    // Runs before optionsReceived so that the facade is given the completed system info.
    completeSystemInfo();
    _newAliveCheck = _syncOptions.contains(SYNC_OPTION_NEW_ALIVE_CHECK);
    const bool userIdHashed = _syncOptions.contains(SYNC_OPTION_ACCOUNT_ENCRYPTION);
    _facade->optionsReceived(*this, _syncOptions);

    // A hello without option 4 logs in with an all-zero salt by MD5.
    auto* key = static_cast<EncryptionKey*>(_syncOptions.find(SYNC_OPTION_ENCRYPTION_KEY));
    const uint8_t noSalt[4] = {0, 0, 0, 0};
    std::memcpy(_loginSalt, key ? key->salt() : noSalt, sizeof(_loginSalt));
    _hashKind = key ? key->algorithm() : static_cast<int32_t>(EncryptionKey::MD5);
    if (!_packetAnalyzer->buildLogin(_requestPacket, _loginInfo, _loginSalt, _hashKind, userIdHashed)) {
        // No login request exists for an algorithm the client does not know.
        fail(CLOSE_PROTOCOL_MISMATCH, "[LOGIN_FAILED] invalid protocol\n");
        return;
    }
    _loginState = LOGIN_SENDING;
    queueLoginPacket();
}

// Leaves a system info sent by any product other than 204 untouched. Product 204 gets fixed values
// even over those it sent, and a recorder that sent none gets a new record.
void ClientSession::completeSystemInfo() {
    auto* product = static_cast<ProductInfo*>(_syncOptions.find(SYNC_OPTION_PRODUCT_INFO));
    const bool compact = product && product->code() == kCompactProduct;
    auto* info = static_cast<RemoteSystemInfo*>(_syncOptions.find(SYNC_OPTION_REMOTE_SYSTEM_INFO));
    if (info && !compact) {
        return;
    }
    if (!info) {
        info = new RemoteSystemInfo();
        // A refused push leaves the object owned here, so it is deleted and the list goes on
        // without it.
        if (!_syncOptions.push(info)) {
            delete info;
            return;
        }
        // Defaults for a recorder that sent no system info; for product 204 the counts 4, 1, 1, 4,
        // 2 below replace them.
        info->setCounts(16, 16, 16, 16, 16);
    }
    info->setVideoStandard(RemoteSystemInfo::MIXED);
    if (compact) {
        const uint8_t noAddress[6] = {0, 0, 0, 0, 0, 0};
        info->setMacAddress(noAddress);
        info->setCounts(4, 1, 1, 4, 2);
        info->setDescription("");
    }
}

void ClientSession::loginReplyReceived(Packet& packet) {
    if (packet.type() != COMMON_MESSAGE_RESPONSE_LOGIN) {
        fail(CLOSE_PROTOCOL_MISMATCH, "[LOGIN_FAILED] not COMMON_MESSAGE_RESPONSE_LOGIN\n");
        return;
    }
    try {
        _packetAnalyzer->parseLoginReply(packet, _loginResult);
    } catch (const BufferException&) {
        fail(CLOSE_PROTOCOL_MISMATCH, "[LOGIN_FAILED] not COMMON_MESSAGE_RESPONSE_LOGIN\n");
        return;
    }
    if (_loginResult.succeeded()) {
        _loginState = LOGGED_IN;
        // Connected before loginSucceeded, so the facade's handler already sees a connected
        // session.
        setState(ConnectionState::CONNECTED);
        _facade->loginSucceeded(*this);
        return;
    }
    debugPrint("[LOGIN_FAILED] login fail\n");
    _loginState = LOGIN_FAILED;
    // The rejection is reported while the connection still stands; the close below then brings
    // sessionClosed with the matching code, such as 309 for an unknown user.
    _facade->loginFailed(*this);
    switch (_loginResult.code) {
    case LoginResult::UNKNOWN_USER:
        close(CLOSE_UNKNOWN_USER);
        break;
    case LoginResult::INVALID_PASSWORD:
        close(CLOSE_INVALID_PASSWORD);
        break;
    case LoginResult::PERMISSION_DENIED:
        close(CLOSE_PERMISSION_DENIED);
        break;
    default:
        close(CLOSE_LOGIN_FAILED);
        break;
    }
}
