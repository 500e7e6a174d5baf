#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How the simulator puts a packet on the wire.
enum class SendMode {
    WHOLE,            // in one send
    SINGLE_BYTES,     // one byte per send
    CLOSE_MIDWAY,     // the first half, then the connection is closed
    OVERSIZED_LENGTH, // the header announces a body one byte larger than a client accepts
};

// What the simulated recorder announces and how it behaves. The defaults make a well-behaved recorder
// that accepts the account "admin" / "1234".
struct RecorderConfig {
    // The Protocol record of the hello.
    char protocolName[4] = {'P', 'S', 'N', 'P'};
    uint8_t protocolVersion = 1;
    bool protocolCompatible = false;

    // Which options the hello carries, and their values.
    bool sendChannelFull = false; // COMMON_MESSAGE_CHANNEL_FULL in place of the hello
    bool helloOnAccept = true;    // send the hello at once, before the client's has arrived
    bool profiles = true;         // option 1: live, playback and setup
    bool product = true;          // option 2
    uint8_t productKind = 1;
    uint32_t productCode = 1008;
    std::string productName = "SIM-DVR";
    std::string productVersion = "1.0.0";
    bool systemInfo = true; // option 5
    uint8_t cameraCount = 8;
    bool salt = true; // option 4
    uint8_t saltBytes[4] = {0x5A, 0x17, 0xC3, 0x9E};
    int32_t saltLength = 5;    // 4: the algorithm byte is left out
    uint8_t algorithm = 0;     // 0 MD5, 1 SHA-256
    bool newAliveCheck = true; // option 13
    bool oem = false;          // option 16
    uint32_t oemCode = 257;
    std::string oemName = "DIVEZ11";
    bool accountEncryption = false; // option 32: the user id comes as a digest too
    // Further feature-switch options (codes of empty options) to announce.
    std::vector<uint8_t> switches;
    // Further option records as they stand (u8 code, u16 length, body), after the switches.
    std::vector<std::vector<uint8_t>> rawOptions;
    SendMode helloMode = SendMode::WHOLE;

    // The account it accepts, and the answer it gives.
    std::string userId = "admin";
    std::string password = "1234";
    int32_t forcedLoginResult = 0; // non-zero: answer this result code whatever the credentials
    bool answerLogin = true;       // false: the login request gets no answer at all
    uint32_t rights = 0xFFFFFFFF;
    bool replyAuxiliary = true;

    // Keep-alive: answer the client's alive-check requests.
    bool answerAliveChecks = true;
};
