/*
 * Lets an observer follow a storage through callbacks that hand over the storage concerned, so one
 * listener can tell several storages apart.
 */
#pragma once

#include <cstdint>

class Page;
class PageType;
class Storage;

// Observer of a storage's space, formatting, sections, page saves and removed tracks.
class IStorageListener {
public:
    virtual ~IStorageListener() = default;
    virtual void onSpaceChanged(Storage& storage, uint32_t freePages, uint32_t pageCount) = 0;
    virtual void onFormatStarted(Storage& storage) = 0;
    virtual void onFormatFinished(Storage& storage) = 0;
    virtual void onRecordingSectionChanged(Storage& storage, uint32_t sectionID) = 0;
    // The callbacks from here on have empty bodies, so a listener overrides only those it needs.
    virtual void onPageSaving(Storage&, Page*, bool) {}
    virtual void onPageSaved(Storage&, Page*, bool) {}
    virtual void onTrackRemoved(Storage&, const PageType&) {}
};
