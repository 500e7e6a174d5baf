/*
 * Hosts the viewer control in the main window and links it with drag and drop. The drop target
 * reports drags to this object as its listener, and the calls are passed on to the control, whose
 * answers go back to the target.
 */
#include "zezoz2/HostedZirovezo.h"

namespace zezoz2 {

const std::vector<DISPID>& Zirovezo::eventIds() {
    static const std::vector<DISPID> ids = {
        0x1,   0x2,   0x3,   0x4,   0x5,   0x6,   0x10,  0x11,  0x12,  0x13,  0x14,  0x15,  0x16,  0x17,
        0x18,  0x19,  0x1A,  0x1B,  0x1C,  0x1D,  0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107,
        0x108, 0x109, 0x10A, 0x10B, 0x10C, 0x10D, 0x10E, 0x10F, 0x110, 0x111, 0x112, 0x300, 0x301, 0x302,
        0x303, 0x304, 0x305, 0x306, 0x307, 0x308, 0x309, 0x310, 0x311, 0x312, 0x313, 0x314, 0x315, 0x316};
    return ids;
}

Zirovezo::Zirovezo(platform::ui::HWND mainWindow, std::function<int32_t()> mode)
    : _dropTarget(mainWindow, std::move(mode)) {}

Zirovezo::~Zirovezo() {
    // Inside a destructor this runs this class's release, while _dropTarget still exists.
    release();
}

bool Zirovezo::create(platform::ui::HWND parent, const platform::gfx::CRect& rect,
                      std::function<void(DISPID, const platform::com::ControlSite::EventArgs&)> handler) {
    return zirovezo::host::Zirovezo::create(kClassId, kControlId, parent, rect, eventIds(), std::move(handler));
}

void Zirovezo::release() {
    // Revoked first, while the control's window is still there. The destructor comes through here
    // too, so this can follow an explicit release.
    revokeDropTarget();
    zirovezo::host::Zirovezo::release();
}

void Zirovezo::registerDropTarget() {
    // The listener is set before registration so that the first drag already finds it.
    _dropTarget.setListener(this);
    _dropTarget.registerOn(window());
}

void Zirovezo::revokeDropTarget() {
    _dropTarget.revoke();
}

void Zirovezo::siteDragging(platform::gfx::CPoint point) {
    SiteDragging(point.x, point.y);
}

int16_t Zirovezo::cameraDragging(int32_t, platform::gfx::CPoint point) {
    return CameraDragging(point.x, point.y);
}

int16_t Zirovezo::dragStopped(bool dropped, platform::gfx::CPoint point) {
    return DragStopped(dropped, point.x, point.y);
}

} // namespace zezoz2
