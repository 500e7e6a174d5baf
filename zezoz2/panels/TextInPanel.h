#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "uikit/ListBox.h"
#include "uikit/PaintableWnd.h"
#include "zezoz2/LiveSiteInfo.h"

// The right panel's text-in page: the lines that a recorder sends with the video of the camera in focus,
// grouped into transactions framed by dashes. At most 1000 rows; new lines go to the bottom or the top,
// the list follows the newest line unless a row is selected, and while one is selected new lines wait in
// a queue instead of scrolling it away.
class TextInPanel : public PaintableWnd {
public:
    static constexpr uint32_t kControlId = 2314;
    static constexpr uint32_t kListId = 4096;
    static constexpr uint32_t kEnableTimer = 256;
    static constexpr int32_t kMaxRows = 1000;
    static constexpr size_t kLongLine = 31;
    static constexpr int32_t kColumnWidth = 287;
    static constexpr int32_t kWideColumn = 490;
    static constexpr int32_t kListHeight = 336;

    struct QueuedLine {
        std::wstring text;
        bool start;
        bool end;
    };

    TextInPanel();
    ~TextInPanel() override;

    void create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent);
    bool isCreated() const { return _created; }

    // The site name, address, description and camera title of the heading.
    void setSiteInfo(const LiveSiteInfo& info);
    const LiveSiteInfo& siteInfo() const { return _info; }
    void clearSiteInfo();
    void clear();
    void setNewestAtBottom(bool atBottom);
    void addLine(const std::wstring& text, bool start, bool end);
    // Enables or disables the panel once its timer fires.
    void requestEnabled(bool enabled);

    void setHold(bool hold) { _hold = hold; }
    void setJump(bool jump) { _jump = jump; }
    // The playback transport's ignore flag and play direction; the panel's playback rules come with its issue.
    void setIgnore(bool) {}
    void setPlayDirection(bool) {}
    bool isHolding() const { return _hold; }
    bool isJumping() const { return _jump; }
    bool isFollowing() const { return _follow; }
    bool isNewestAtBottom() const { return _newestAtBottom; }
    const std::deque<QueuedLine>& queue() const { return _queue; }
    const std::wstring& separator() const { return _separator; }
    ListBox& list() { return _list; }

    // The address as the heading shows it: a recorder disk as "Disk " and its device.
    static std::wstring shownAddress(const std::wstring& address);

    void paint(CDC* dc) override;
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    void addEntry(const QueuedLine& line);
    void insertRow(const std::wstring& text);
    void scroll();
    void releaseSelection();
    void addQueued();
    void onListClick();
    int32_t narrowColumn() const;

    LiveSiteInfo _info;
    ListBox _list;
    int32_t _inserted = 0;
    bool _newestAtBottom = true;
    std::wstring _separator;
    bool _follow = true;
    bool _hold = false;
    bool _jump = false;
    std::deque<QueuedLine> _queue;
    bool _requestedEnabled = true;
    bool _created = false;
};
