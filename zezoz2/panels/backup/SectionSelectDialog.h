#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/ListBox.h"
#include "uikit/AbstractSetupDialog.h"

// Asks which of a backup's recording sections to take: the texts of the map in its order; OK chooses the
// section of the selected line (the first one when none is selected).
class SectionSelectDialog : public AbstractSetupDialog {
public:
    static constexpr uint32_t kTemplateId = 230;
    static constexpr uint32_t kListId = 1013;

    // Section value to the text shown for it.
    explicit SectionSelectDialog(const std::map<int32_t, std::wstring>& sections, platform::ui::CWnd* parent = nullptr);
    // The map of a list of section values: the i-th value (from 1) shows as "i".
    static std::map<int32_t, std::wstring> numbered(const std::vector<int32_t>& values);

    int32_t chosenSection() const { return _chosen; }
    platform::ui::CListBox& list() { return _list; }

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    std::map<int32_t, std::wstring> _sections;
    int32_t _chosen = 0;
    platform::ui::CListBox _list;
};
