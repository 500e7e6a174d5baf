#pragma once

#include <cstdint>

#include "protocol/PacketAnalyzer.h"

struct LoginCredentials;
struct LoginResult;

// The analyzer base of the live, playback and setup clients: the login request and its reply.
class ClientPacketAnalyzer : public PacketAnalyzer {
public:
    // COMMON_MESSAGE_REQUEST_LOGIN for the recorder's salt and digest kind (0 MD5, 1 SHA-256); with
    // userIdHashed the user id travels as a digest too. Builds nothing and answers false for another kind.
    virtual bool buildLogin(Packet& packet, const LoginCredentials& loginInfo, const uint8_t salt[4],
                            int32_t hashKind, bool userIdHashed);
    // The result code (1 to 5; any other byte as 0), the rights and, when present, the auxiliary word.
    virtual bool parseLoginReply(Packet& packet, LoginResult& loginResult);
};
