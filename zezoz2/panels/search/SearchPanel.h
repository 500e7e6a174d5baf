#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "appdata/ISetupListener.h"
#include "basekit/DateTime.h"
#include "uikit/ImageBox.h"
#include "uikit/PaintableWnd.h"

namespace platform::ui {
class CToolTipCtrl;
}

// The common part of the playback search panels that share one area of the main window: the window, a
// tooltip control, the preview box of the last playback start, the painted children and the needs-request
// flag; the main window drives whichever panel is shown through the operations below.
class SearchPanel : public PaintableWnd, public ISetupListener {
public:
    static constexpr uint32_t kPreviewId = 4352;

    SearchPanel();
    ~SearchPanel() override;

    virtual void create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id);
    // Drops the preview picture.
    virtual void clearPreview();
    virtual void enableSearch() = 0;
    virtual void clearResults(bool enableRequest) = 0;
    virtual Date& getSelectedDate(Date& out) = 0;
    virtual void selectDate(const Date&) {}
    virtual void setSelectedTime(const Time&) {}
    virtual DateTime& getSelectedDateTime(DateTime& out) = 0;

    // Shows the panel above its siblings and paints it at once.
    void bringToTop();
    ImageBox* preview() const { return _preview.get(); }
    platform::ui::CToolTipCtrl* toolTip() const { return _toolTip.get(); }
    bool needsRequest() const { return _needsRequest; }

    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

protected:
    std::unique_ptr<platform::ui::CToolTipCtrl> _toolTip;
    std::unique_ptr<ImageBox> _preview;
    CRect _previewRect;
    std::vector<PaintableWnd*> _children;
    bool _created = false;
    bool _needsRequest = true;

private:
    void destroyPreview();
};

