#pragma once

class Page;

// Runs on a freshly created page before the page is handed out.
class IPageInitializer {
public:
    virtual ~IPageInitializer() = default;
    virtual void initialize(Page& page) = 0;
};
