/*
 * Sends an upgrade package over a logged-in session in numbered chunks. prepare checks the code at
 * the head of the file and announces the size, then each sendNext call sends one chunk until the
 * remaining count reaches zero, when the completion message follows and the state is cleared. A
 * failure on the way also clears the state before the exception goes on to the caller, so sending
 * can only resume with a new prepare.
 */
#include "backup/UpgradeSender.h"

#include <algorithm>
#include <cerrno>

#include "basekit/Exception.h"
#include "protocol/facade/FacadeExceptions.h"
#include "protocol/setup/SetupClient.h"

namespace {
constexpr uint32_t kHeadSize = UpgradeSender::kCodeFieldSize + 4;

// Reads exactly count bytes; false at an early end of the file.
bool readFully(File& file, uint8_t* bytes, uint32_t count) {
    // A read may deliver less than asked for, so the loop goes on until the count is complete;
    // zero bytes means the end.
    uint32_t done = 0;
    while (done < count) {
        const uint32_t n = file.read(bytes + done, count - done);
        if (n == 0) {
            return false;
        }
        done += n;
    }
    return true;
}
} // namespace

// The chunk buffer is allocated once and reused, so no send may exceed kChunkSize.
UpgradeSender::UpgradeSender() : _chunk(kChunkSize) {}

void UpgradeSender::requireSession() const {
    if (_client == nullptr || !_client->isLoggedIn() || _client->sessionHandle() == -1) {
        throw InvalidSessionHandleException(__LINE__, __PRETTY_FUNCTION__);
    }
}

bool UpgradeSender::readCode(bool littleEndian, std::string& code) {
    uint8_t head[kHeadSize];
    if (!readFully(_file, head, kHeadSize)) {
        return false;
    }
    const uint8_t* word = head + kCodeFieldSize;
    const uint32_t length =
        littleEndian ? static_cast<uint32_t>(word[0]) | static_cast<uint32_t>(word[1]) << 8 |
                           static_cast<uint32_t>(word[2]) << 16 | static_cast<uint32_t>(word[3]) << 24
                     : static_cast<uint32_t>(word[0]) << 24 | static_cast<uint32_t>(word[1]) << 16 |
                           static_cast<uint32_t>(word[2]) << 8 | word[3];
    // The length comes from the file, so it is bounded before it controls the loop over head.
    if (length > kLongestCode) {
        return false;
    }
    code.clear();
    for (uint32_t i = 0; i < length; ++i) {
        // The cast to uint8_t makes the shifted value wrap modulo 256.
        code.push_back(static_cast<char>(static_cast<uint8_t>(head[i] + kPackageCodeShift)));
    }
    return true;
}

bool UpgradeSender::prepare(const std::string& path, const std::string& expectedCode, int32_t infoLength,
                            bool littleEndian) {
    reset();
    try {
        _file.open(path, File::OpenRead);
        std::string code;
        // A short file or a different code is an ordinary false, whereas a missing session throws.
        if (!readCode(littleEndian, code) || code != expectedCode) {
            reset();
            return false;
        }
        requireSession();
        // readCode has consumed the head, which is part of what gets sent, so reading restarts at
        // the beginning.
        _file.seek(0);
        _size = _file.size();
        _remaining = _size;
        _chunkNumber = 0;
        _active = true;
        _client->sendUpgradePackageInfo(infoLength, static_cast<int32_t>(_size));
        return true;
    } catch (...) {
        reset();
        throw;
    }
}

void UpgradeSender::sendNext() {
    if (!_active || _remaining == 0) {
        return;
    }
    try {
        // Checked again for each chunk, since the session may have ended between calls.
        requireSession();
        const auto length = static_cast<uint32_t>(std::min<uint64_t>(_remaining, kChunkSize));
        if (!readFully(_file, _chunk.data(), length)) {
            // The package became shorter than it was when opened.
            throw SystemException(EXCEPTION_SITE(SystemException), EIO);
        }
        _client->sendUpgradePackage(_chunkNumber, reinterpret_cast<const char*>(_chunk.data()),
                                    static_cast<int32_t>(length));
        _remaining -= length;
        // The number advances only if more follows, so the completion message carries the last
        // chunk's number. A package of two and a half chunks sends 0, 1 and 2, then completes with
        // 2.
        if (_remaining != 0) {
            ++_chunkNumber;
            return;
        }
        _client->sendUpgradePackageDone(_chunkNumber, static_cast<int32_t>(_size));
        reset();
    } catch (...) {
        reset();
        throw;
    }
}

// Also runs at the start of prepare, so the file may not be open when it is closed here.
void UpgradeSender::reset() {
    _file.close();
    _active = false;
    _remaining = 0;
    _chunkNumber = 0;
    _size = 0;
}
