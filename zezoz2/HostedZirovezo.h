#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "zezoz2/ConnectionDropTarget.h"
#include "zezoz2/IConnectionDropListener.h"
#include "zirovezo/host/Zirovezo.h"

namespace zezoz2 {

// The main program's hold on the viewer control: the shared wrapper made as child kControlId of the main
// window, with all of the control's events and the drop target on its window.
class Zirovezo : public zirovezo::host::Zirovezo, public IConnectionDropListener {
public:
    static constexpr const char* kClassId = "DBC0684C-77A5-41B6-A6F6-D2B4F5668654";
    static constexpr uint32_t kControlId = 1000;
    // The dispatch ids of the control's 56 events, in the order of its event interface.
    static const std::vector<DISPID>& eventIds();

    // The drop target sends to the main window and asks it for its mode.
    Zirovezo(platform::ui::HWND mainWindow, std::function<int32_t()> mode);
    ~Zirovezo() override;

    bool create(platform::ui::HWND parent, const platform::gfx::CRect& rect,
                std::function<void(DISPID, const platform::com::ControlSite::EventArgs&)> handler);
    // Revokes the drop target, then lets the control go.
    void release() override;

    void registerDropTarget();
    void revokeDropTarget();
    ConnectionDropTarget& dropTarget() { return _dropTarget; }

    void siteDragging(platform::gfx::CPoint point) override;
    int16_t cameraDragging(int32_t camera, platform::gfx::CPoint point) override;
    int16_t dragStopped(bool dropped, platform::gfx::CPoint point) override;

private:
    ConnectionDropTarget _dropTarget;
};

} // namespace zezoz2
