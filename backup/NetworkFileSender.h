#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "basekit/File.h"

class INetworkFileSenderListener;
class SetupClient;

// Uploads files to a recorder over the setup session, one chunk each time the session reports its sends
// complete (sendNext on the control's window message 0x13A6). Each file goes as a transfer start with the
// recorder's transfer code and the file's name, then its chunks, the last one flagged; the transfer ends
// with feedback 0, or 2 when a read or a send fails (the session down included). Runs on the control's
// user-interface thread.
class NetworkFileSender {
public:
    // checkSize's answers.
    enum SizeCheck : int32_t {
        SizeExceedsLimit = 0, // not queued
        SizeQueued = 1,
        SizeUnreadable = 2, // not queued: the file's size cannot be read
    };
    static constexpr uint32_t kChunkSize = 262144;
    // The longest file name sent, in bytes of UTF-8.
    static constexpr size_t kNameLimit = 511;

    NetworkFileSender();
    NetworkFileSender(const NetworkFileSender&) = delete;
    NetworkFileSender& operator=(const NetworkFileSender&) = delete;

    void setListener(INetworkFileSenderListener* listener) { _listener = listener; }
    void setSetupClient(SetupClient* client) { _client = client; }

    // Queues the file when its size keeps the total within the limit (0: no limit).
    SizeCheck checkSize(const std::wstring& path, uint64_t limit);
    // Starts sending the queued files as a transfer of the host's type (a zrvFileTransferType) under the
    // host's handle; false with nothing queued or when the start could not be sent (then reported failed).
    bool start(int32_t type, int16_t handle);
    // The next chunk, or the next file.
    void sendNext();
    // The host's cancel of a running transfer: feedback 3 to the recorder, reported as cancelled, idle.
    void cancel();
    // Idle: the file closed, the totals zero, the queue empty.
    void reset();

    bool isActive() const { return _active; }
    size_t queuedCount() const { return _files.size(); }
    uint64_t totalSize() const { return _totalSize; }
    int16_t handle() const { return _handle; }
    int32_t type() const { return _type; }

    // The recorder's transfer code of a host's transfer type: type - 1 for types 1 to 4, else by name.
    static int32_t transferCodeOf(int32_t type);
    // The part after the last separator, as UTF-8 of at most kNameLimit bytes (whole characters).
    static std::string fileNameOf(const std::wstring& path);

private:
    // Opens the next queued file and announces it to the recorder.
    void beginFile();
    void sendFile();
    // The session's handle; InvalidSessionHandleException when the session is not logged in.
    int32_t liveSession() const;
    void fail();

    INetworkFileSenderListener* _listener = nullptr;
    SetupClient* _client = nullptr;
    std::deque<std::wstring> _files;
    int32_t _fileCount = 0;
    uint64_t _totalSize = 0;
    std::string _name;
    int16_t _handle = -1;
    int32_t _type = 0;
    bool _active = false;
    uint64_t _remaining = 0;
    File _file;
    std::vector<uint8_t> _chunk;
};
