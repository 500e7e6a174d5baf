/*
 * Keeps a storage's log as fixed 64-byte records in a single ring page. init attaches the page and
 * picks up the line numbering; log splits a line into parts that share a number and time, and
 * appends them under the ring's lock. When the ring is full, the oldest records give way. A track
 * without a page gets one at the first line written.
 */
#include "vazava/LogTrack.h"

#include <cstring>
#include <mutex>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "basekit/FormatableBuffer.h"
#include "vazava/Storage.h"
#include "vazava/pager/StoredDateTime.h"
#include "vazava/util/StorageUtility.h"

LogElement::LogElement(uint32_t number, const DateTime& time, uint16_t lineLevel, uint16_t linePart,
                       const std::string& slice)
    : sequence(number), dateTime(time), level(lineLevel), part(linePart) {
    // The array starts zeroed and at most 47 characters are copied, so the last byte remains a
    // terminator.
    std::strncpy(text, slice.c_str(), TextSize - 1);
}

// The layout is number at 0, time at 4, level at 12, part at 14 and text at 16, and serialize must
// write the same order. The buffer's position is not moved.
void LogElement::deserializeAt(Buffer& buffer, int32_t offset) {
    sequence = static_cast<uint32_t>(buffer.getInt32At(offset));
    dateTime = readStoredDateTime(buffer, offset + 4);
    level = static_cast<uint16_t>(buffer.getInt16At(offset + 12));
    part = static_cast<uint16_t>(buffer.getInt16At(offset + 14));
    std::memcpy(text, buffer.pointerAt(offset + 16), TextSize);
    text[TextSize - 1] = '\0';
}

void LogElement::deserialize(Buffer& buffer) {
    deserializeAt(buffer, buffer.position());
    buffer.setPosition(buffer.position() + static_cast<int32_t>(RecordSize));
}

void LogElement::serialize(Buffer& buffer) const {
    buffer.putInt32(static_cast<int32_t>(sequence));
    putStoredDateTime(buffer, dateTime);
    buffer.putInt16(static_cast<int16_t>(level));
    buffer.putInt16(static_cast<int16_t>(part));
    buffer.write(text, TextSize);
}

void LogElement::serializeAt(Buffer& buffer, int32_t offset) const {
    const int32_t position = buffer.position();
    buffer.setPosition(offset);
    serialize(buffer);
    buffer.setPosition(position);
}

void LogTrack::init(Storage* storage, bool write, uint32_t pageNumber) {
    _ring.setContext(storage->superBlock());
    _ring.setCache(storage->pageCache());
    _storage = storage;
    _writable = write;
    _currentPage = &_ring;
    _sequence = 0;
    if (pageNumber == 0) {
        return;
    }
    try {
        _ring.attach(pageNumber, !write);
    } catch (const SystemException& e) {
        // An unreadable page is replaced by an empty one and attached again. A failure of this
        // second attach reaches the caller.
        _ring.unload();
        TrackListItem item;
        storage->findTrackInfo(PageType::Log, item);
        StorageUtility(storage).writeEmptyPage(PageType::Log, pageNumber, LogElement::RecordSize,
                                               item.lastPageChecksum());
        _ring.attach(pageNumber, !write);
        if (write) {
            FormatableBuffer<64> line("page %u header load fail", pageNumber);
            log(e, line.getString());
        }
    }
    // Numbering continues from the newest stored record. With an empty or inconsistent ring it
    // does not, as there is no usable last record.
    if (_ring.hasImage() && !_ring.isEmpty() && _ring.hasSaneRing()) {
        LogElement last;
        last.deserializeAt(_ring.buffer(), static_cast<int32_t>(_ring.itemOffset(_ring.itemCount() - 1)));
        _sequence = last.sequence;
    }
}

bool LogTrack::close(bool flush) {
    const bool closed = Track::close(flush);
    _ring.unload();
    return closed;
}

void LogTrack::flush() {
    const std::lock_guard<CircularPage> hold(_ring);
    Track::flush();
}

// Does nothing on a read-only track, before init, or when called again from within its own page
// request, which _logging marks.
void LogTrack::log(uint16_t level, const std::string& text) {
    if (!_storage || !_writable || _logging) {
        return;
    }
    const DateTime now = DateTime::now();
    if (!_ring.hasImage()) {
        // The page may cost the oldest recording, whose removal logs lines of its own.
        _logging = true;
        uint32_t number = 0;
        try {
            number = _storage->allocatePage(PageType::Log);
        } catch (...) {
            // Cleared before rethrowing, or every later line would be dropped.
            _logging = false;
            throw;
        }
        _logging = false;
        _ring.create(PageType::Log, number, LogElement::RecordSize, 0, Page::InvalidPageChecksum, nullptr);
        _storage->noteTrackLastPage(_ring);
    }
    // Writers and readers of the storage log from their own threads: the ring's lock orders the lines.
    _ring.lock();
    const uint32_t sequence = ++_sequence;
    uint16_t part = 0;
    // PartLength leaves one byte of TextSize for the terminator. A line of 100 characters gives
    // parts 0, 1 and 2 with 47, 47 and 6 characters. An empty line uses up a number but stores no
    // record.
    for (size_t at = 0; at < text.size(); at += PartLength, ++part) {
        const LogElement element(sequence, now, level, part, text.substr(at, PartLength));
        if (_ring.itemCount() >= _ring.itemCapacity()) {
            // Makes room by record, not by line, so the oldest line left may lack its first parts.
            _ring.removeFirst();
        }
        _ring.append(element);
    }
    _ring.unlock();
}

void LogTrack::log(const Exception& exception, const std::string& text) {
    FormatableBuffer<512> line("[%s] %s %s", exception.getClassName(), exception.getMessage(), text.c_str());
    log(2, line.getString());
}
