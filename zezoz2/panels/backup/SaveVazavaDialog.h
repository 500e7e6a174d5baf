#pragma once

#include "zezoz2/panels/backup/CameraMaskSelector.h"
#include "zezoz2/panels/backup/SaveBackupDialog.h"

// The backup of any cameras in the recorders' storage format, optionally protected by a password. The
// cameras are ticked in a drop-down check list under the camera button, which reads the choice back.
class SaveVazavaDialog : public SaveBackupDialog {
public:
    static constexpr uint32_t kTemplateId = 219;

    SaveVazavaDialog(uint32_t cameraCount, const DateTime& referenceTime, platform::ui::CWnd* parent = nullptr);

    // Valid as the base has it, and with authentication ticked only once a password is chosen.
    bool validate() override;
    std::wstring fileFilter() const override;
    std::wstring extension() const override;
    BitMask32 cameraMask() const override;

    CameraMaskSelector& selector() { return _selector; }

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;
    bool onCommand(uint32_t id, uint16_t code) override;

private:
    void onCameras();
    void onSelectionChanged();
    void onAuthentication();
    void onPassword();

    CameraMaskSelector _selector;
    platform::ui::CButton _authenticationBox;
};
