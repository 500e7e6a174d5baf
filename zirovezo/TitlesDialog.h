#pragma once

#include <cstdint>

#include "platform/ui/Dialog.h"
#include "protocol/setup/SetupRecords.h"

// The modal dialog in which the operator edits the camera titles a recorder asks for: one edit per camera
// of the record (at most 16), the others disabled. After OK the record holds the edited titles, each cut
// at a character boundary to its 32 bytes of UTF-8.
class TitlesDialog : public platform::ui::CDialog {
public:
    static constexpr uint32_t kTemplateId = 205;
    static constexpr uint32_t kFirstEdit = 301;
    static constexpr int32_t kEditLimit = 16;

    TitlesDialog(uint32_t languageId, const TitleInfo& titles, platform::ui::CWnd* parent = nullptr);

    const TitleInfo& titles() const { return _titles; }
    // The record's camera count; a count above 16 reads as 16.
    int32_t cameraCount() const;

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    uint32_t _languageId;
    TitleInfo _titles;
};
