/*
 * Fixes the base backup dialog to MP4 output, taking the cameras from listedCameraMask().
 */
#pragma once

#include "zezoz2/panels/backup/SaveBackupDialog.h"

// The backup of one camera as an MP4 file.
class SaveMP4Dialog : public SaveBackupDialog {
public:
    static constexpr uint32_t kTemplateId = 218;

    // The template id is fixed here, so callers pass only the count, time and parent.
    SaveMP4Dialog(uint32_t cameraCount, const DateTime& referenceTime, platform::ui::CWnd* parent = nullptr)
        : SaveBackupDialog(kTemplateId, cameraCount, referenceTime, parent) {}

    std::wstring fileFilter() const override;
    std::wstring extension() const override { return L"mp4"; }
    BitMask32 cameraMask() const override { return listedCameraMask(); }

protected:
    bool onInitDialog() override;
};
