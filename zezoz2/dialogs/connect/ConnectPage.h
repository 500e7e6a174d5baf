#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uikit/AbstractTabPage.h"
#include "uikit/SortableListCtrl.h"

// What every page of the connection dialog shares: list 1601 in report view, its list-state notice to the
// dialog when shown and when a row's selection changes, a double click that connects, and the connect
// request 0x508 from the dialog, which the page answers by handing its selected row to the main window.
class ConnectPage : public AbstractTabPage {
public:
    static constexpr uint32_t WM_CONNECT_SELECTED = 0x508;
    static constexpr uint32_t kList = 1601;
    static constexpr uint32_t kReloadButton = 1604;
    // The template of the pages that hold the list alone.
    static constexpr uint32_t kListTemplateId = 210;
    // Rows from which the list shows its scroll bar, on the record pages and on the file pages.
    static constexpr int32_t kRecordBarRows = 29;
    static constexpr int32_t kFileBarRows = 27;

    struct Column {
        const char* key;
        int32_t width; // the last column's is ignored: it takes the rest
        int32_t format;
    };

    ConnectPage(uint32_t notice, int32_t barRows);
    ~ConnectPage() override;

    SortableListCtrl& list() { return _list; }
    uint32_t notice() const { return _notice; }
    // The last column takes the header's width left by the others, less the scroll bar's from the
    // threshold's number of rows on.
    void fitLastColumn();
    // The list-state notice: the row count and the first selected row or -1.
    void sendNotice();
    int32_t selectedRow() const;

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

    // The list's place in the page templates, in dialog units.
    static platform::ui::DialogTemplate pageTemplate(std::vector<platform::ui::DialogItem> above);

protected:
    bool onInitDialog() override;
    // The columns; the last fills the list when no scroll bar shows.
    void insertColumns(const std::vector<Column>& columns);
    // Hands the selected row to the main window for the connection mode.
    virtual void onConnect(int32_t mode) = 0;
    // After the notice of an item change.
    virtual void onItemChanged(bool /*selectionChanged*/) {}
    // After the notice of a show.
    virtual void onShown() {}
    virtual void onDestroy() {}
    // Hides the dialog, the page's parent, before a request: a zero-size move with the hide flag.
    void hideDialog();
    // A request to the window that opened the dialog (the main window), answered before it returns; 0
    // without one.
    platform::ui::LRESULT sendToMainWindow(uint32_t message, platform::ui::WPARAM wParam, platform::ui::LPARAM lParam);

private:
    SortableListCtrl _list;
    uint32_t _notice;
    int32_t _barRows;
};
