/*
 * Declares two modal dialogs that hold their result in a member, so that it can be read through a
 * getter once the dialog has closed with OK.
 */
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"

// The label of a preset, edited before the preset is stored: at most 16 characters.
class PtzPresetLabelDialog : public platform::ui::CDialog {
public:
    // Templates are registered by id, so this must differ from the id of the other dialog.
    static constexpr uint32_t kTemplateId = 216;
    static constexpr uint32_t kLabelEdit = 2000;
    static constexpr int32_t kMaxLength = 16;

    PtzPresetLabelDialog(platform::ui::CWnd* panel, int32_t index, const std::wstring& label);
    const std::wstring& getLabel() const { return _label; }

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    platform::ui::CWnd* _panel;
    // Counts from 0; the title shows it plus one.
    int32_t _index;
    std::wstring _label;
    platform::ui::CEdit _edit;
};

// The presets 17 to 255, chosen from a list.
class CGotoPresetDialog : public platform::ui::CDialog {
public:
    static constexpr uint32_t kTemplateId = 231;
    static constexpr uint32_t kPresetList = 1014;
    static constexpr int32_t kFirstPreset = 17;
    static constexpr int32_t kLastPreset = 255;

    CGotoPresetDialog(platform::ui::CWnd* panel, bool setMode);
    int32_t getPreset() const { return _preset; }

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    // Serves as the parent and as the window to centre over; the dialog does not delete it.
    platform::ui::CWnd* _panel;
    bool _setMode;
    // Starts in range, so getPreset gives 17 even when OK was never pressed.
    int32_t _preset = kFirstPreset;
    platform::ui::CComboBox _list;
};
