/*
 * Reads several waiting datagrams with one recvmmsg call into storage set aside by the
 * constructor. readFrom points one header at each slot and makes the call; data, length, tooLarge
 * and sender then read that slot by index. Their results hold until the next readFrom, which
 * reuses the same storage.
 */
#include "quvelcallback2/networkkit/socket/DatagramBatch.h"

#include <algorithm>

#include "basekit/socket/SocketAddress.h"
#include "basekit/socket/SocketException.h"
#include "platform/sys/SocketError.h"

DatagramBatch::DatagramBatch(int32_t capacity, int32_t size)
    : _size(size), _bytes(static_cast<size_t>(capacity) * static_cast<size_t>(size)),
      _senders(static_cast<size_t>(capacity)), _pieces(static_cast<size_t>(capacity)),
      _headers(static_cast<size_t>(capacity)) {}

bool DatagramBatch::readFrom(SocketHandle socket) {
    // The kernel writes sender length, flags and message length back into the headers, so each
    // read sets them up afresh.
    for (size_t i = 0; i < _headers.size(); ++i) {
        _pieces[i] = {_bytes.data() + i * static_cast<size_t>(_size), static_cast<size_t>(_size)};
        _headers[i] = {};
        _headers[i].msg_hdr.msg_name = &_senders[i];
        _headers[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
        _headers[i].msg_hdr.msg_iov = &_pieces[i];
        _headers[i].msg_hdr.msg_iovlen = 1;
    }
    // Zeroed before the call, so an empty or failed read leaves no earlier datagrams counted.
    _count = 0;
    const int read = ::recvmmsg(socket, _headers.data(), static_cast<unsigned int>(_headers.size()), MSG_DONTWAIT,
                                nullptr);
    if (read < 0) {
        const int32_t code = platform::sys::lastSocketError();
        if (code == platform::sys::WSAEWOULDBLOCK) {
            return false;
        }
        throw SocketException(EXCEPTION_SITE(SocketException), code, nullptr);
    }
    _count = read;
    return read > 0;
}

const char* DatagramBatch::data(int32_t index) const {
    // Slots lie end to end: with a size of 1500, index 2 starts at byte 3000.
    return _bytes.data() + static_cast<size_t>(index) * static_cast<size_t>(_size);
}

int32_t DatagramBatch::length(int32_t index) const {
    return std::min(static_cast<int32_t>(_headers[static_cast<size_t>(index)].msg_len), _size);
}

bool DatagramBatch::tooLarge(int32_t index) const {
    return (_headers[static_cast<size_t>(index)].msg_hdr.msg_flags & MSG_TRUNC) != 0;
}

SocketAddress DatagramBatch::sender(int32_t index) const {
    return SocketAddress(_senders[static_cast<size_t>(index)]);
}
