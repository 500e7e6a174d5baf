/*
 * Registers a dialog template that the control tests create by number and whose controls they then
 * fetch by id. addTemplate has to run before a dialog is created from kTemplate, because the
 * template is looked up among the registered ones.
 */
#pragma once

#include "RecordingDialog.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/DialogTemplate.h"

// A modeless dialog with one of each standard control, for the control tests.
namespace controls {
// The control ids must differ from one another, since the tests use them both to fetch a control
// and to tell whose command or notice was recorded.
constexpr uint32_t kTemplate = 9100;
constexpr uint32_t kLabel = 10;
constexpr uint32_t kName = 11;
constexpr uint32_t kPassword = 12;
constexpr uint32_t kDigits = 13;
constexpr uint32_t kNotes = 14;
constexpr uint32_t kApply = 15;
constexpr uint32_t kRemember = 16;
constexpr uint32_t kDay = 17;
constexpr uint32_t kNight = 18;
constexpr uint32_t kOther = 19;
constexpr uint32_t kChoice = 20;
constexpr uint32_t kList = 21;
constexpr uint32_t kReport = 22;
constexpr uint32_t kIcons = 23;
constexpr uint32_t kTree = 24;
constexpr uint32_t kTabs = 25;
constexpr uint32_t kProgress = 26;
constexpr uint32_t kDate = 27;
constexpr uint32_t kGroup = 28;

inline void addTemplate() {
    using namespace platform::ui;
    DialogTemplate dialog;
    dialog.caption = L"Controls";
    dialog.rect = CRect(0, 0, 640, 420);
    // WS_VISIBLE shows the dialog as soon as it is created, so a test can click and type without
    // calling showWindow.
    dialog.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    // A row holds window class, text, id, rectangle and style. Class and style together choose the
    // control: BUTTON gives a push button, check box, group box or radio button. Row order matters
    // for the radio buttons, because WS_GROUP starts a new group: Day opens one that Night joins,
    // and Other opens the next.
    dialog.items = {
        {L"STATIC", L"Name:", kLabel, CRect(10, 12, 70, 30), SS_LEFT | SS_NOTIFY},
        {L"EDIT", L"", kName, CRect(80, 10, 230, 32), WS_TABSTOP | WS_BORDER},
        {L"EDIT", L"", kPassword, CRect(80, 40, 230, 62), WS_TABSTOP | ES_PASSWORD},
        {L"EDIT", L"", kDigits, CRect(80, 70, 230, 92), WS_TABSTOP | ES_NUMBER},
        {L"EDIT", L"", kNotes, CRect(10, 100, 230, 160), WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN},
        {L"BUTTON", L"Apply", kApply, CRect(10, 170, 90, 196), WS_TABSTOP | BS_PUSHBUTTON},
        {L"BUTTON", L"Remember", kRemember, CRect(100, 170, 230, 196), WS_TABSTOP | BS_AUTOCHECKBOX},
        {L"BUTTON", L"Options", kGroup, CRect(10, 200, 230, 300), BS_GROUPBOX},
        {L"BUTTON", L"Day", kDay, CRect(20, 220, 120, 244), WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON},
        {L"BUTTON", L"Night", kNight, CRect(20, 246, 120, 270), BS_AUTORADIOBUTTON},
        {L"BUTTON", L"Other", kOther, CRect(130, 220, 225, 244), WS_GROUP | BS_AUTORADIOBUTTON},
        {L"COMBOBOX", L"", kChoice, CRect(10, 310, 230, 336), WS_TABSTOP | CBS_DROPDOWNLIST},
        {L"LISTBOX", L"", kList, CRect(10, 344, 230, 410), WS_TABSTOP | LBS_NOTIFY},
        {L"SysListView32", L"", kReport, CRect(240, 10, 630, 130), WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL},
        {L"SysListView32", L"", kIcons, CRect(240, 140, 430, 250), WS_TABSTOP | LVS_ICON},
        {L"SysTreeView32", L"", kTree, CRect(440, 140, 630, 250),
         WS_TABSTOP | TVS_HASLINES | TVS_LINESATROOT | TVS_HASBUTTONS},
        {L"SysTabControl32", L"", kTabs, CRect(240, 260, 630, 350), WS_TABSTOP},
        {L"msctls_progress32", L"", kProgress, CRect(240, 360, 630, 380), 0},
        {L"SysDateTimePick32", L"", kDate, CRect(240, 386, 430, 410), WS_TABSTOP | DTS_UPDOWN},
    };
    platform::ui::DialogTemplates::add(kTemplate, dialog);
}
} // namespace controls
