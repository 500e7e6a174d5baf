#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Ruzovure.h"
#include "appdata/Site.h"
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
    static constexpr int32_t kMostChannels = 16;
    // The live port: the playback and setup ports follow it.
    static constexpr int32_t kHighestPort = 65533;
    // Appends the server's devices; their number, 0 or less for none.
    using DeviceSource = std::function<int32_t(std::vector<IMSIPDevice>&)>;

    // Without a source, the main window's integration-server client.
    explicit ConnectSiteIMSPage(DeviceSource source = {});
    ~ConnectSiteIMSPage() override;

    // The site a device opens as; false when its port leaves no room for the playback and setup ports.
    static bool siteOf(const IMSIPDevice& device, Site& site);
    // A text field of a device record, up to its first zero or the field's end.
    template <size_t N> static std::wstring fieldText(const char16_t (&field)[N]) {
        size_t length = 0;
        while (length < N && field[length] != 0) {
            ++length;
        }
        return textOf(field, length);
    }

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;
    void onConnect(int32_t mode) override;

private:
    static std::wstring textOf(const char16_t* text, size_t length);
    void onReload();
    void onSearch();
    void clearRows();
    void appendRow(const IMSIPDevice& device);

    DeviceSource _source;
    platform::ui::CEdit _search;
    std::vector<IMSIPDevice> _devices;
};
