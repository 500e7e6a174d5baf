/*
 * Keeps option pointers in the order they were pushed and writes them out as consecutive code,
 * size and body entries. Ownership is fixed at construction and decides whether clear, which the
 * destructor also runs, deletes the options.
 */
#include "protocol/SyncOptionList.h"

#include "basekit/ByteBuffer.h"

SyncOptionList::SyncOptionList(bool ownsEntries) : _ownsEntries(ownsEntries) {}

SyncOptionList::~SyncOptionList() {
    clear();
}

void SyncOptionList::read(ByteBuffer&) {}

void SyncOptionList::write(ByteBuffer& buffer) const {
    for (const ISyncOption* option : _options) {
        buffer.put(static_cast<uint8_t>(option->optionId()));
        // The size goes out before the body, so each option's size() must equal the bytes its body
        // takes.
        buffer.putShort(static_cast<int16_t>(option->size()));
        option->writeTo(buffer);
    }
}

// After false the option is still the caller's to delete, even for an owning list.
bool SyncOptionList::push(ISyncOption* option) {
    if (count() >= kCapacity) {
        return false;
    }
    _options.push_back(option);
    return true;
}

ISyncOption* SyncOptionList::find(int32_t code) const {
    for (ISyncOption* option : _options) {
        if (option->optionId() == code) {
            return option;
        }
    }
    return nullptr;
}

void SyncOptionList::clear() {
    // An owning list must hold each pointer once, or the same object would be deleted twice.
    if (_ownsEntries) {
        for (ISyncOption* option : _options) {
            delete option;
        }
    }
    _options.clear();
}
