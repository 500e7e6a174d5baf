#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "basekit/Interval.h"
#include "platform/ui/ListBox.h"
#include "uikit/AbstractSetupDialog.h"

// Asks which of a backup's recording sections to take: the texts of the map in its order; OK chooses the
// section of the selected line (the first one when none is selected). The dialog grows wider where its
// lines or its caption need it.
class SectionSelectDialog : public AbstractSetupDialog {
public:
    static constexpr uint32_t kTemplateId = 230;
    static constexpr uint32_t kListId = 1013;

    // Section value to the text shown for it.
    explicit SectionSelectDialog(const std::map<int32_t, std::wstring>& sections, platform::ui::CWnd* parent = nullptr);
    // The map of a list of section values: the i-th value (from 1) shows as "i", followed by where its
    // recording starts and ends (in the settings' time format) when the spans tell it.
    static std::map<int32_t, std::wstring> numbered(const std::vector<int32_t>& values,
                                                    const std::map<int32_t, Interval>& spans = {});

    int32_t chosenSection() const { return _chosen; }
    platform::ui::CListBox& list() { return _list; }

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    // Widens the list and the dialog so that the longest line and the caption show whole.
    void fitTexts();

    std::map<int32_t, std::wstring> _sections;
    int32_t _chosen = 0;
    platform::ui::CListBox _list;
};
