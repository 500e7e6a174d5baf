/*
 * Declares the motion tool's dialog, which plugs its own layer, tools and zone commands into the
 * common zone dialog through overrides. The grid itself lives in the layer; the dialog keeps only
 * a send buffer and a first-frame flag.
 */
#pragma once

#include <atomic>
#include <vector>

#include "zoneconfig/ZoneConfigDlg.h"
#include "zoneconfig/motion/MotionZoneLayer.h"

namespace zoneconfig {

// The motion-zone tool's dialog: the recorder's grid of blocks over the picture; the window takes the
// first picture's size.
class ZezavovozuDlg : public ZoneConfigDlg {
public:
    enum : uint32_t { kOn = 1000, kOff = 1001, kBlock = 1002, kRectangle = 1003, kAll = 1004, kUpdate = 1005, kReload = 1006 };

    explicit ZezavovozuDlg(CommandLineInfo& info);
    ~ZezavovozuDlg() override;

    // The cast is valid because makeLayer creates a MotionZoneLayer.
    MotionZoneLayer& motionLayer() { return static_cast<MotionZoneLayer&>(layer()); }

    void OnSessionOpened(int32_t handle) override;
    void OnMotionZoneInfo(int32_t handle, const MotionZoneInfoCommand& info) override;
    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    std::unique_ptr<ZoneLayer> makeLayer() override { return std::make_unique<MotionZoneLayer>(); }
    void initTools() override;
    void onTool(uint32_t id) override;
    void sendZoneQuery() override;
    void writeZones(int32_t handle) override;
    void sizeForFirstFrame(const MediaFrame& frame) override;

private:
    // Never set back, so the window takes a picture's size once per dialog.
    std::atomic<bool> _firstFrame{false};
    // Scratch space for writeZones, kCapacity bytes long so that getCells always has room.
    std::vector<uint8_t> _cells;
};

} // namespace zoneconfig
