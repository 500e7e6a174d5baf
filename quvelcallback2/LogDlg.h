#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/ImageList.h"
#include "platform/ui/DateTimeCtrl.h"
#include "platform/ui/ListCtrl.h"
#include "quvelcallback2/logging/ArrayLogContainer.h"
#include "quvelcallback2/logging/CallbackLog.h"
#include "quvelcallback2/logging/LogReader.h"
#include "uikit/AbstractSetupDialog.h"

// The event log viewer: the events between two points in time (or from the first, or up to the last),
// newest first, 1000 to a page, and the page exported as text or CSV. The range of the last search that
// found events is kept for the next viewer of the process.
class LogDlg : public AbstractSetupDialog {
public:
    static constexpr uint32_t kTemplateId = 134;
    static constexpr int32_t kPageSize = 1000;
    // Controls.
    static constexpr uint32_t kFromLabel = 1024;
    static constexpr uint32_t kToLabel = 1025;
    static constexpr uint32_t kFirstCheck = 1023;
    static constexpr uint32_t kLastCheck = 1002;
    static constexpr uint32_t kFromDate = 1030;
    static constexpr uint32_t kFromTime = 1033;
    static constexpr uint32_t kToDate = 1031;
    static constexpr uint32_t kToTime = 1034;
    static constexpr uint32_t kSearchButton = 1013;
    static constexpr uint32_t kMoreButton = 1014;
    static constexpr uint32_t kList = 1008;
    static constexpr uint32_t kExportButton = 1026;
    static constexpr uint32_t kPrintButton = 1016;

    // The image list of the event types stays the caller's.
    explicit LogDlg(const platform::gfx::ImageList* eventImages, platform::ui::CWnd* parent = nullptr);
    ~LogDlg() override;

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;

private:
    struct Margins {
        int32_t listLeft = 0, listTop = 0, listRight = 0, listBottom = 0;
        int32_t exportLeft = 0, exportWidth = 0, buttonHeight = 0, exportBottom = 0;
        int32_t printLeft = 0;
        int32_t closeWidth = 0, closeRight = 0, closeBottom = 0;
    };

    void onFirstOrLast(uint32_t checkId);
    void onSearch();
    void onMore();
    void onExport();
    // The page shown, written by the file's extension ("txt" text, "csv" CSV, in any case).
    void exportTo(const std::wstring& path, const std::wstring& extension);
    void fill(int32_t count, bool more);
    void reportFailure(const char* what);
    void recordMargins();
    void layout(int32_t width, int32_t height);
    bool isChecked(uint32_t id) const;

    platform::ui::CDateTimeCtrl& picker(uint32_t id) const;
    platform::ui::CListCtrl& list() const;

    const platform::gfx::ImageList* _eventImages;
    std::unique_ptr<ArrayLogContainer<CallbackLog, kPageSize>> _page;
    LogReader _reader;
    int32_t _shown = 0;
    Margins _margins;
    bool _laidOut = false;
    platform::gfx::CSize _lastClientSize;
};
