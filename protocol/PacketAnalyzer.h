#pragma once

#include <cstdint>

class ISessionFacade;
class ISyncOption;
class Packet;
class SyncOptionList;

// The common part of the packet analyzers: the hello and alive-check builders and the option reader.
class PacketAnalyzer {
public:
    virtual ~PacketAnalyzer() = default;

    // Hands the packet to the facade's unknown-packet handling. Answers true.
    virtual bool analyze(int32_t handle, Packet& packet, ISessionFacade& facade);
    // COMMON_MESSAGE_HELLO: the client's Protocol record, then the options.
    virtual void buildHello(Packet& packet, const SyncOptionList& options);
    // COMMON_MESSAGE_ALIVE_CHECK with the truth value (false asks, true answers).
    virtual void buildAliveCheck(Packet& packet, bool isReply);

    // For the types a concrete analyzer does not handle: a FIN goes to the facade's finReceived, anything
    // else to analyze. Answers true.
    bool analyzeCommon(int32_t handle, Packet& packet, ISessionFacade& facade);

    // A new record with its defaults for the code (the caller owns it); null for a code without one.
    static ISyncOption* createSyncOption(int32_t code);
    // Reads a hello's Protocol record and options into the list; false when the Protocol record is not
    // acceptable. A body that ends inside a record throws BufferException; nothing past the body is read.
    static bool readSyncOptions(Packet& hello, SyncOptionList& options);
};
