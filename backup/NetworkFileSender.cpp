/*
 * Sends queued files to a recorder, one at a time and in chunks. checkSize fills the queue, start
 * opens and announces the first file, and each sendNext then sends one chunk or moves on to the
 * next file. An error in any step ends the whole transfer through fail, not just the current file.
 * Completion, failure and cancelling all reset the sender before the listener hears of it, so the
 * listener finds it idle.
 */
#include "backup/NetworkFileSender.h"

#include <algorithm>
#include <cerrno>

#include "backup/INetworkFileSenderListener.h"
#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "platform/sys/CodePage.h"
#include "protocol/facade/FacadeExceptions.h"
#include "protocol/setup/SetupClient.h"

namespace {
constexpr const char* kSendFileFunction = "int __thiscall NetworkFileSender::sendFile(void)";

} // namespace

NetworkFileSender::NetworkFileSender() : _chunk(kChunkSize) {}

int32_t NetworkFileSender::transferCodeOf(int32_t type) {
    // Types 1 to 4 become 0 to 3; any other gives -1, which beginFile passes on unchanged.
    return type >= 1 && type <= 4 ? type - 1 : -1;
}

std::string NetworkFileSender::fileNameOf(const std::wstring& path) {
    // Both kinds of slash separate, so "a\b/c.avi" gives "c.avi"; a path that ends in a separator
    // gives an empty name.
    const size_t separator = path.find_last_of(L"\\/");
    const std::wstring name = separator == std::wstring::npos ? path : path.substr(separator + 1);
    return platform::sys::cutUtf8(platform::sys::wideToUtf8(name), kNameLimit);
}

NetworkFileSender::SizeCheck NetworkFileSender::checkSize(const std::wstring& path, uint64_t limit) {
    uint64_t size = 0;
    try {
        size = File::sizew(path);
    } catch (const SystemException& exception) {
        debugPrintExceptionln(exception);
        return SizeUnreadable;
    }
    // Reaching the limit exactly is allowed: with 60 queued and a limit of 100, a file of 40 is
    // queued and one of 41 is not. A refused file leaves the total as it was.
    if (limit != 0 && _totalSize + size > limit) {
        return SizeExceedsLimit;
    }
    _totalSize += size;
    _files.push_back(path);
    return SizeQueued;
}

int32_t NetworkFileSender::liveSession() const {
    if (_client == nullptr || !_client->isLoggedIn() || _client->sessionHandle() == -1) {
        throw InvalidSessionHandleException(__LINE__, __PRETTY_FUNCTION__);
    }
    // This is the handle given to start; the client's own handle is only tested.
    return _handle;
}

bool NetworkFileSender::start(int32_t type, int16_t handle) {
    // Taken before beginFile shortens the queue, because the progress reports need the full
    // number.
    _fileCount = static_cast<int32_t>(_files.size());
    if (_fileCount == 0) {
        return false;
    }
    _active = true;
    _handle = handle;
    _type = type;
    try {
        beginFile();
        if (_listener != nullptr) {
            _listener->sendStarted(_handle, _type, _fileCount);
        }
        return true;
    } catch (const Exception& exception) {
        debugPrintExceptionln(exception);
    } catch (...) {
        debugPrintln("NetworkFileSender::start exception");
    }
    // The listener gets sendFailed here as well, in addition to the false result.
    fail();
    return false;
}

void NetworkFileSender::beginFile() {
    const std::wstring path = _files.front();
    // Removed before opening, so the queue holds only the files after the current one; sendFile
    // relies on that to tell whether more follow.
    _files.pop_front();
    _name = fileNameOf(path);
    _file.openw(path, File::OpenRead);
    // Read from the opened file, as its size may have changed since it was queued.
    _remaining = _file.size();
    const int32_t session = liveSession();
    _client->SetupClientFacade::sendFileTransferStart(session, transferCodeOf(_type), _name.c_str());
}

void NetworkFileSender::sendNext() {
    if (!_active) {
        return;
    }
    try {
        // A handle of -1 means that the previous file is finished and closed. The next one is then
        // announced and its first chunk sent in the same call.
        if (_file.getHandle() != -1) {
            sendFile();
        } else if (!_files.empty()) {
            beginFile();
            sendFile();
        }
    } catch (const Exception& exception) {
        debugPrintExceptionln(exception);
        fail();
    } catch (...) {
        debugPrintln("NetworkFileSender::sendNext exception");
        fail();
    }
}

void NetworkFileSender::sendFile() {
    // A file of 600000 bytes goes as 262144, 262144 and 75712. An empty file still sends one chunk
    // of length 0, flagged as last.
    const auto length = static_cast<uint32_t>(std::min<uint64_t>(_remaining, kChunkSize));
    uint32_t read = 0;
    // A read may return less than asked, so it repeats until the chunk is full.
    while (read < length) {
        uint32_t n = 0;
        try {
            n = _file.read(_chunk.data() + read, length - read);
        } catch (const SystemException& exception) {
            // Thrown again with this function's place but the original error code.
            throw SystemException("SystemException", __FILE__, __LINE__, kSendFileFunction,
                                  exception.getCode());
        }
        if (n == 0) {
            // The file became shorter than it was when opened.
            throw SystemException("SystemException", __FILE__, __LINE__, kSendFileFunction, EIO);
        }
        read += n;
    }
    FileTransferData data;
    data.length = length;
    data.last = length == _remaining ? 1 : 0;
    data.data = _chunk.data();
    const int32_t session = liveSession();
    _client->SetupClientFacade::sendFileTransferContinue(session, &data);
    // Reached only when the send did not throw.
    _remaining -= length;
    if (_remaining != 0) {
        return;
    }
    _file.close();
    if (!_files.empty()) {
        if (_listener != nullptr) {
            // With three files, finishing the first leaves two queued and reports 1.
            _listener->sendProgress(_handle, _type, _name, _fileCount,
                                    _fileCount - static_cast<int32_t>(_files.size()));
        }
        return;
    }
    _client->sendFileTransferFeedBack(session, FILE_TRANSFER_COMPLETED);
    const int16_t handle = _handle;
    const int32_t type = _type;
    reset();
    if (_listener != nullptr) {
        _listener->sendCompleted(handle, type);
    }
}

void NetworkFileSender::fail() {
    const int16_t handle = _handle;
    const int32_t type = _type;
    if (_client != nullptr) {
        // An error while sending the feedback is only logged, so that the reset and the report
        // still follow.
        try {
            _client->sendFileTransferFeedBack(handle, FILE_TRANSFER_SEND_FAILED);
        } catch (const Exception& exception) {
            debugPrintExceptionln(exception);
        }
    }
    reset();
    if (_listener != nullptr) {
        _listener->sendFailed(handle, type, false);
    }
}

void NetworkFileSender::cancel() {
    if (!_active) {
        return;
    }
    const int16_t handle = _handle;
    const int32_t type = _type;
    try {
        _client->sendFileTransferFeedBack(handle, FILE_TRANSFER_CANCELLED);
    } catch (const Exception& exception) {
        debugPrintExceptionln(exception);
    }
    reset();
    if (_listener != nullptr) {
        _listener->sendFailed(handle, type, true);
    }
}

// Handle, type and name keep their last values, so handle() and type() still answer for the ended
// transfer.
void NetworkFileSender::reset() {
    _active = false;
    _file.close();
    _remaining = 0;
    _totalSize = 0;
    _files.clear();
}
