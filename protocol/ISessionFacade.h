#pragma once

#include <cstdint>

class ClientPacketAnalyzer;
class ClientSession;
class CommonSession;
class FinOption;
class IProfileList;
class Packet;
class ProductInfo;
class RemoteOemInfo;
class SyncOptionList;

// What a client session and its packet analyzer call on the facade that owns them. Every call comes on
// the dispatcher's worker thread, except sessionClosed for a session whose connection was already gone
// when it was asked to close (that one comes on the caller's thread). None may block.
class ISessionFacade {
public:
    virtual ~ISessionFacade() = default;

    virtual void sessionConnected(ClientSession& session) = 0;
    // The analyzer stays the facade's; the session only borrows it.
    virtual ClientPacketAnalyzer* createPacketAnalyzer() = 0;
    // The options announced in the client's hello.
    virtual const SyncOptionList& syncOptions() = 0;
    virtual bool checkProfile(const IProfileList& profiles) = 0;
    virtual bool checkProduct(const ProductInfo& product) = 0;
    virtual bool checkOem(const RemoteOemInfo& oem) = 0;
    virtual void optionsReceived(ClientSession& session, SyncOptionList& options) = 0;
    virtual void loginSucceeded(ClientSession& session) = 0;
    virtual void loginFailed(ClientSession& session) = 0;
    // The end of a session's connection, reported once per connection, with its close reason.
    virtual void sessionClosed(CommonSession& session, int32_t reason) = 0;
    // A packet of a logged-in session.
    virtual void dispatchPacket(ClientSession& session, Packet& packet) = 0;
    // A packet of a logged-in session was sent.
    virtual void sessionSendCompleted(ClientSession& session) = 0;

    // From the packet analyzers: a packet type nobody handles, and a recorder's FIN.
    virtual void unknownPacketReceived(int32_t handle, Packet& packet) = 0;
    virtual void finReceived(int32_t handle, const FinOption& option) = 0;
};
