/*
 * Keeps a log of what a dialog's controls send it, so that a test can act on a control and then
 * check what its parent was told. windowProc copies command and notification messages into two
 * vectors in order of arrival, and the query methods scan those vectors. The test sets vetoCode
 * and listViews before it acts, because they decide how a notification is answered and how it is
 * decoded.
 */
#pragma once

#include <cstring>
#include <vector>

#include "platform/ui/ControlNotify.h"
#include "platform/ui/Dialog.h"

// A dialog that keeps every command and notification its controls send.
class RecordingDialog : public platform::ui::CDialog {
public:
    struct Command {
        uint16_t id;
        uint16_t code;
    };
    // Holds copies, so it stays readable after the sender's structure behind lParam is gone. At
    // most one of the four payloads is filled, chosen by code; the others stay zeroed.
    struct Notice {
        uintptr_t id;
        int32_t code;
        platform::ui::NMLISTVIEW list{};
        platform::ui::NMITEMACTIVATE click{};
        platform::ui::NMTREEVIEW tree{};
        platform::ui::NMDATETIMECHANGE date{};
    };

    using CDialog::CDialog;

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override {
        using namespace platform::ui;
        if (message == WM_COMMAND) {
            commands.push_back({loWord(wParam), hiWord(wParam)});
        } else if (message == WM_NOTIFY) {
            // A notification is answered here and never reaches CDialog, whereas a command is
            // recorded and then handled as usual.
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            Notice notice{header->idFrom, header->code};
            switch (header->code) {
            case LVN_ITEMCHANGED:
            case LVN_COLUMNCLICK:
                notice.list = *reinterpret_cast<const NMLISTVIEW*>(lParam);
                break;
            case TVN_SELCHANGED:
            case TVN_ITEMEXPANDING:
            case TVN_ITEMEXPANDED:
                notice.tree = *reinterpret_cast<const NMTREEVIEW*>(lParam);
                break;
            case DTN_DATETIMECHANGE:
                notice.date = *reinterpret_cast<const NMDATETIMECHANGE*>(lParam);
                break;
            case NM_CLICK:
            case NM_DBLCLK:
            case NM_RCLICK:
                // Different kinds of control send these click codes. Reading NMITEMACTIVATE from a
                // sender that passed a bare NMHDR would run past its end, so an id not in
                // listViews leaves click zeroed.
                if (isListView(header->idFrom)) {
                    notice.click = *reinterpret_cast<const NMITEMACTIVATE*>(lParam);
                }
                break;
            default:
                break;
            }
            notices.push_back(notice);
            // The notice is already stored, so a vetoed one is logged too. Zero in vetoCode means
            // no veto.
            return vetoCode != 0 && header->code == vetoCode ? 1 : 0;
        }
        return CDialog::windowProc(message, wParam, lParam);
    }

    size_t countCommands(uint16_t id, uint16_t code) const {
        size_t n = 0;
        for (const Command& c : commands) {
            n += c.id == id && c.code == code;
        }
        return n;
    }
    std::vector<Notice> noticesFrom(uintptr_t id) const {
        std::vector<Notice> found;
        for (const Notice& n : notices) {
            if (n.id == id) {
                found.push_back(n);
            }
        }
        return found;
    }
    // Empties the logs only: vetoCode and listViews stay in force.
    void clear() {
        commands.clear();
        notices.clear();
    }

    std::vector<Command> commands;
    std::vector<Notice> notices;
    // A notification code answered with 1 (a veto).
    int32_t vetoCode = 0;
    // Identifiers of list views, whose clicks carry NMITEMACTIVATE.
    std::vector<uintptr_t> listViews;

private:
    bool isListView(uintptr_t id) const {
        for (uintptr_t v : listViews) {
            if (v == id) {
                return true;
            }
        }
        return false;
    }
};
