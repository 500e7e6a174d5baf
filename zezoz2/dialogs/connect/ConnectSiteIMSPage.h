#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Ruzovure.h"
#include "platform/ui/Edit.h"
#include "zezoz2/dialogs/connect/ConnectPage.h"

// The integration server's recorders (page key 0 in modes 3 to 5): fetched at each reload, narrowed by a
// name search over the last reload, and opened as a site made on the fly with the server's account
// (0x509). Nothing is stored.
class ConnectSiteIMSPage : public ConnectPage {
public:
    static constexpr uint32_t kTemplateId = 229;
    static constexpr uint32_t kNotice = 0x600;
    static constexpr uint32_t kSearchEdit = 1605;
    static constexpr uint32_t kSearchButton = 1606;
    // Appends the server's devices; their number, 0 or less for none.
    using DeviceSource = std::function<int32_t(std::vector<IMSIPDevice>&)>;

    // Without a source, the main window's integration-server client.
    explicit ConnectSiteIMSPage(DeviceSource source = {});
    ~ConnectSiteIMSPage() override;

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;
    void onConnect(int32_t mode) override;

private:
    void onReload();
    void onSearch();
    void clearRows();
    void appendRow(const IMSIPDevice& device);

    DeviceSource _source;
    platform::ui::CEdit _search;
    std::vector<IMSIPDevice> _devices;
};
