#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basekit/File.h"

class SetupClient;

// Uploads a firmware package to a recorder over the setup session: the package information, then one
// chunk of at most 64 KiB each time the session reports its sends complete (sendNext on the control's
// window message 0x13A6), then the done packet. Every failure (SystemException for the file,
// InvalidSessionHandleException when the session is down, SendQueueOverflowException) leaves the sender
// idle and reaches the caller. Runs on the control's user-interface thread.
class UpgradeSender {
public:
    static constexpr uint32_t kChunkSize = 65536;
    static constexpr uint32_t kCodeFieldSize = 12;
    static constexpr uint32_t kLongestCode = 11;
    // The package format's additive scramble of its code bytes: a stored byte plus this constant (modulo
    // 256) is the code's character. The recorders' packages define the value; none is known here, so this
    // is a placeholder to be set to theirs.
    static constexpr uint8_t kPackageCodeShift = 0x2D;

    UpgradeSender();
    UpgradeSender(const UpgradeSender&) = delete;
    UpgradeSender& operator=(const UpgradeSender&) = delete;

    void setSetupClient(SetupClient* client) { _client = client; }

    // Checks the package's code against the expected one and sends the package information; false for a
    // package of another code or a code longer than 11 bytes, with nothing sent.
    bool prepare(const std::string& path, const std::string& expectedCode, int32_t infoLength,
                 bool littleEndian);
    void sendNext();
    // Idle, the package closed.
    void reset();

    bool isActive() const { return _active; }

private:
    // Reads the package head; the code it carries, or false when the head is not a valid one.
    bool readCode(bool littleEndian, std::string& code);
    void requireSession() const;

    SetupClient* _client = nullptr;
    File _file;
    std::vector<uint8_t> _chunk;
    int32_t _chunkNumber = 0;
    uint64_t _remaining = 0;
    uint64_t _size = 0;
    bool _active = false;
};
