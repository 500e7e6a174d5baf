#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "appdata/LogRecord.h"
#include "platform/ui/ListCtrl.h"
#include "uikit/AbstractSetupDialog.h"

// The program's system log, newest first, a thousand entries to a page, with paging, reloading and the
// export of the whole log as a text or comma-separated file. It shows a copy of the log taken at its start
// and at each Reload.
class SystemLogDialog : public AbstractSetupDialog {
public:
    static constexpr uint32_t kTemplateId = 226;
    static constexpr int32_t kPageSize = 1000;
    // Controls.
    static constexpr uint32_t kList = 2600;
    static constexpr uint32_t kBeginButton = 2601;
    static constexpr uint32_t kForwardButton = 2602;
    static constexpr uint32_t kPageText = 2603;
    static constexpr uint32_t kBackwardButton = 2604;
    static constexpr uint32_t kEndButton = 2605;
    static constexpr uint32_t kExportButton = 2606;
    static constexpr uint32_t kReloadButton = 1604;

    explicit SystemLogDialog(platform::ui::CWnd* parent = nullptr);
    ~SystemLogDialog() override;

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

    int32_t pagesLeft() const { return _pagesLeft; }
    bool morePages() const { return _morePages; }
    // Writes the copy of the log by the extension ("txt" text, "csv" comma-separated, in any case); another
    // extension writes nothing and says so, and a failed write shows the system's text.
    void exportTo(const std::wstring& path, const std::wstring& extension);

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    void load();
    // The file the operator chooses in the save dialog, written by exportTo.
    void onExport();
    void onNext();
    void onPrevious();
    void onFirst();
    void onLast();
    int32_t pageCount() const;
    void showPage(int32_t page);
    void writeReadOut();
    void enablePaging(bool back, bool ahead);
    void fitContentsColumn();
    platform::ui::CListCtrl& list() const;

    std::vector<SystemLog> _records;
    int32_t _page = 1;
    int32_t _pagesLeft = 0;
    bool _morePages = false;
};
