#pragma once

#include <cstdint>

#include "protocol/util/PagePosition.h"
#include "vazava/IRecordable.h"
#include "vazava/pager/Page.h"
#include "vazava/pager/PageType.h"

class Storage;

// Walks the elements of one track through a page of its own: first() (or last()), then read() and
// next() (or previous()) while isValid().
class TrackIterator {
public:
    TrackIterator(Storage* storage, const PageType& type);
    TrackIterator(const TrackIterator&) = delete;
    TrackIterator& operator=(const TrackIterator&) = delete;
    virtual ~TrackIterator();

    virtual uint32_t previousItemSize() { return _page.itemSize(); }
    virtual uint32_t currentItemSize() { return _page.itemSize(); }
    virtual void first();
    virtual void last();
    virtual void seek(const PagePosition& position);
    // Neighbour pages are loaded with link checks; a broken link raises VazavaException.
    virtual void previous();
    virtual void next();
    virtual bool isValid();
    // The element at the position; false when its record does not lie in the page.
    virtual bool read(IRecordable& element);

    const PagePosition& position() const { return _position; }

protected:
    Page& page() { return _page; }

private:
    void invalidate() { _position.clear(); }
    // Counts a page crossing; false once the walk went round in a circle.
    bool crossPage(int32_t direction);

    Storage* _storage;
    Page _page;
    PageType _type;
    PagePosition _position;
    int64_t _crossings = 0;
};

// A TrackIterator over media records, which differ in size: a step forward moves over the record and
// its payload.
class MediaTrackIterator : public TrackIterator {
public:
    using TrackIterator::TrackIterator;

    uint32_t currentItemSize() override;
    void seek(const PagePosition& position) override {
        TrackIterator::seek(position);
        _currentSize = 0;
    }
    void next() override {
        TrackIterator::next();
        _currentSize = 0;
    }
    bool read(IRecordable& element) override;

private:
    uint32_t _currentSize = 0;
};
