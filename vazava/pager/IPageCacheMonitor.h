#pragma once

class Page;

// Told before and after every page save.
class IPageCacheMonitor {
public:
    virtual ~IPageCacheMonitor() = default;
    virtual void pageSaving(Page* page, bool headerOnly) = 0;
    virtual void pageSaved(Page* page, bool headerOnly) = 0;
};
