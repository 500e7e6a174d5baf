#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "protocol/ISyncOption.h"

// An ordered list of at most 255 options. An owning list (the options received in a hello) deletes its
// entries when it is cleared or destroyed; a borrowing one (a facade's own options) never does.
class SyncOptionList : public INetStruct {
public:
    static constexpr int32_t kCapacity = 255;

    explicit SyncOptionList(bool ownsEntries);
    SyncOptionList(const SyncOptionList&) = delete;
    SyncOptionList& operator=(const SyncOptionList&) = delete;
    ~SyncOptionList() override;

    // Does nothing: lists are filled by the option reader.
    void read(ByteBuffer& buffer) override;
    // For each entry: u8 code, u16 size, the body.
    void write(ByteBuffer& buffer) const override;

    // Appends at the end; false (and nothing stored) when the list is full.
    bool push(ISyncOption* option);
    // The first entry of the code, in list order; null when none.
    ISyncOption* find(int32_t code) const;
    bool contains(int32_t code) const { return find(code) != nullptr; }
    void clear();

    int32_t count() const { return static_cast<int32_t>(_options.size()); }
    ISyncOption* at(int32_t index) const { return _options[static_cast<size_t>(index)]; }
    bool ownsEntries() const { return _ownsEntries; }

private:
    bool _ownsEntries;
    std::vector<ISyncOption*> _options;
};
