#pragma once

#include <atomic>
#include <cstdint>

#include "protocol/LoginCredentials.h"
#include "protocol/session/CommonSession.h"

class ClientPacketAnalyzer;
class SocketAddress;

// The session a client opens to a recorder: it exchanges hellos, logs in with the salted digest the
// recorder asks for, and from then on hands every packet to its facade. Every failure closes the
// connection with its close code, which the facade learns from sessionClosed; a login that the recorder
// leaves unanswered ends by the alive checker's bound with CLOSE_NO_RESPONSE.
class ClientSession : public CommonSession {
public:
    static constexpr int32_t kMaxBodyLength = 1048576;

    enum LoginState : int32_t {
        HELLO_SENDING = 0,
        HELLO_SENT = 1,
        LOGIN_SENT = 2,
        LOGIN_SENDING = 3,
        LOGGED_IN = 4,
        LOGIN_FAILED = 5,
    };

    explicit ClientSession(ISessionFacade* facade);

    // Starts the connection (after the facade registered and attached the session). False, and the
    // session disconnected, when the context refuses.
    bool connect(const SocketAddress& address, const LoginCredentials& loginInfo);

    void connectCompleted() override;
    void connectFailed(int32_t reason) override;
    void connectionClosed(int32_t reason) override;
    void sendCompleted() override;

    int32_t getLoginState() const { return _loginState.load(); }
    const LoginResult& getLoginResult() const { return _loginResult; }
    // The options of the recorder's hello, kept until the connection ends.
    SyncOptionList& getSyncOptions() { return _syncOptions; }
    int32_t getHashKind() const { return _hashKind; }

protected:
    void packetReceived(Packet& packet) override;
    void onAttached() override {}
    // The facade detaches a session under its table lock, so a new connection never meets the old options.
    void onDetached() override { _syncOptions.clear(); }
    // Throws Exception "Null packet analyzer." before the connection is made.
    PacketAnalyzer& packetAnalyzer() override;

private:
    void helloReceived(Packet& packet);
    void loginReplyReceived(Packet& packet);
    void completeSystemInfo();
    // Writes the line, marks the login failed and closes with the code.
    void fail(int32_t code, const char* line);
    void queueLoginPacket();

    ClientPacketAnalyzer* _packetAnalyzer = nullptr;
    std::atomic<int32_t> _loginState{HELLO_SENDING};
    // Login packets queued and not yet sent whole.
    int32_t _loginSendsPending = 0;
    LoginResult _loginResult;
};
