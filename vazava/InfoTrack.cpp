/*
 * Stores key/value texts as fixed-size records and answers lookups from a map in memory. init
 * fills the map by walking the page chain, and setValue changes both the stored record and the
 * map, while value and values read the map alone. One mutex guards the map in all of these.
 */
#include "vazava/InfoTrack.h"

#include <cstring>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "vazava/Storage.h"
#include "vazava/util/StorageUtility.h"

InfoElement::InfoElement(const std::string& key, const std::string& value) {
    // At most 31 characters are copied into a zeroed array, so the last byte stays zero and ends
    // the text. A key of 40 characters is cut to its first 31.
    std::strncpy(_key, key.c_str(), TextSize - 1);
    std::strncpy(_value, value.c_str(), TextSize - 1);
}

void InfoElement::deserializeAt(Buffer& buffer, int32_t offset) {
    std::memcpy(_key, buffer.pointerAt(offset), TextSize);
    std::memcpy(_value, buffer.pointerAt(offset + static_cast<int32_t>(TextSize)), TextSize);
    // Stored bytes may lack an end mark; forcing one keeps keyText and valueText from reading past
    // the arrays.
    _key[TextSize - 1] = '\0';
    _value[TextSize - 1] = '\0';
}

void InfoElement::deserialize(Buffer& buffer) {
    deserializeAt(buffer, buffer.position());
    buffer.setPosition(buffer.position() + static_cast<int32_t>(RecordSize));
}

void InfoElement::serializeAt(Buffer& buffer, int32_t offset) const {
    // writeRecord moves the position, so it is restored for callers that write by offset.
    const int32_t position = buffer.position();
    buffer.setPosition(offset);
    writeRecord(buffer);
    buffer.setPosition(position);
}

void InfoElement::writeRecord(Buffer& buffer) const {
    buffer.write(_key, TextSize);
    buffer.write(_value, TextSize);
}

void InfoTrack::init(Storage* storage, bool write, uint32_t lastPage) {
    Track::init(storage, write, lastPage);
    MutexLock lock(_mutex);
    _values.clear();
    if (lastPage == 0 || isEmpty()) {
        return;
    }
    // Every page from the first on: a key stored on an earlier page is still a key.
    Page page(storage->superBlock(), storage->pageCache());
    StorageUtility utility(storage);
    try {
        utility.loadFirstPage(page, PageType::Info);
        const uint32_t limit = storage->chainLimit();
        for (uint32_t crossed = 0;; ++crossed) {
            InfoElement element;
            for (uint32_t i = 0; i < page.itemCount(); ++i) {
                if (readElement(page, page.itemOffset(i), element)) {
                    // Pages are read from first to last, so a later record of the same key
                    // replaces an earlier one.
                    _values[element.keyText()] = element.valueText();
                }
            }
            // The count of crossed pages ends the walk even if the links form a loop.
            if (page.next() == 0 || page.pageNumber() == lastPage || crossed >= limit) {
                break;
            }
            utility.loadNextPage(page);
        }
    } catch (const Exception& e) {
        // After a failed load the map keeps what was read up to then.
        debugPrintExceptionln(e);
    }
}

bool InfoTrack::close(bool flush) {
    {
        MutexLock lock(_mutex);
        _values.clear();
    }
    return Track::close(flush);
}

bool InfoTrack::rewriteOn(Page& page, const InfoElement& element) {
    InfoElement stored;
    for (uint32_t i = 0; i < page.itemCount(); ++i) {
        const uint32_t offset = page.itemOffset(i);
        if (readElement(page, offset, stored) && stored.keyText() == element.keyText()) {
            page.lock();
            element.serializeAt(page.buffer(), static_cast<int32_t>(offset));
            page.unlock();
            return true;
        }
    }
    return false;
}

void InfoTrack::setValue(const std::string& key, const std::string& value) {
    const InfoElement element(key, value);
    MutexLock lock(_mutex);
    // The lookup uses the element's text, not the argument, so an overlong key is compared in the
    // cut form in which it is stored.
    if (_values.count(element.keyText()) != 0) {
        Page* current = currentPage();
        // The current page is tried first, which spares a walk through the chain.
        if (!current || !rewriteOn(*current, element)) {
            // The key lies on an earlier page: that page is changed and written.
            StorageUtility utility(_storage);
            Page& page = overwritePage();
            try {
                utility.loadFirstPage(page, PageType::Info, false);
                const uint32_t limit = _storage->chainLimit();
                // Each page is tried before the next is loaded. The walk stops short of the
                // current page, which has already been searched.
                for (uint32_t crossed = 0; !rewriteOn(page, element); ++crossed) {
                    if (page.next() == 0 || crossed >= limit || (current && page.next() == current->pageNumber())) {
                        break;
                    }
                    utility.loadNextPage(page);
                }
                if (page.isDirty()) {
                    _storage->flushPage(&page);
                }
            } catch (const Exception& e) {
                debugPrintExceptionln(e);
            }
            page.unload();
        }
        _values[element.keyText()] = element.valueText();
        return;
    }
    // The base method is named explicitly because this class's own write stores nothing.
    Track::write(element);
    _values[element.keyText()] = element.valueText();
}

bool InfoTrack::value(const std::string& key, std::string& out) {
    MutexLock lock(_mutex);
    auto found = _values.find(key);
    if (found == _values.end()) {
        return false;
    }
    out = found->second;
    return true;
}

void InfoTrack::values(std::map<std::string, std::string>& out) {
    MutexLock lock(_mutex);
    // insert leaves existing entries alone, so keys already in out keep their values.
    out.insert(_values.begin(), _values.end());
}
