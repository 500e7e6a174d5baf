/*
 * Fills in what the shared backup dialog leaves open: template 220, whose drop-down list offers
 * one camera at a time, the AVI filter and extension, and a mask taken from that list.
 */
#pragma once

#include "zezoz2/panels/backup/SaveBackupDialog.h"

// The backup of one camera as an AVI file.
class SaveAVIDialog : public SaveBackupDialog {
public:
    static constexpr uint32_t kTemplateId = 220;

    SaveAVIDialog(uint32_t cameraCount, const DateTime& referenceTime, platform::ui::CWnd* parent = nullptr)
        : SaveBackupDialog(kTemplateId, cameraCount, referenceTime, parent) {}

    std::wstring fileFilter() const override;
    std::wstring extension() const override { return L"avi"; }
    BitMask32 cameraMask() const override { return listedCameraMask(); }

protected:
    bool onInitDialog() override;
};
