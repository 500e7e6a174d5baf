#pragma once

#include <atomic>

#include "zoneconfig/ZoneConfigDlg.h"
#include "zoneconfig/privacy/PrivacyZoneLayer.h"

namespace zoneconfig {

// The privacy-zone tool's dialog: the zones over the picture, shown at half size and less for pictures
// wider than 1000 pixels.
class DovazoredoDlg : public ZoneConfigDlg {
public:
    enum : uint32_t { kAdd = 1001, kRemove = 1002, kReload = 1003, kUpdate = 1004 };

    explicit DovazoredoDlg(CommandLineInfo& info);
    ~DovazoredoDlg() override;

    PrivacyZoneLayer& privacyLayer() { return static_cast<PrivacyZoneLayer&>(layer()); }
    int32_t divisor() const { return _divisor; }

    void OnPrivacyZoneInfo(int32_t handle, const PrivacyZoneInfoCommand& info) override;

protected:
    std::unique_ptr<ZoneLayer> makeLayer() override { return std::make_unique<PrivacyZoneLayer>(); }
    void initTools() override;
    void onTool(uint32_t id) override;
    void sendZoneQuery() override;
    void writeZones(int32_t handle) override;

private:
    std::atomic<int32_t> _divisor{1};
};

} // namespace zoneconfig
