#pragma once

#include "platform/ui/Wnd.h"

namespace platform::ui {

// Sends the parent WM_NOTIFY with a notification record that begins with an NMHDR (filled here).
template <class Record> LRESULT notifyParentWith(CWnd& from, int32_t code, Record& record) {
    CWnd* parent = from.getParent();
    if (!parent) {
        return 0;
    }
    record.hdr = NMHDR{from.handle(), from.getDlgCtrlID(), code};
    return sendMessage(parent->handle(), WM_NOTIFY, from.getDlgCtrlID(), reinterpret_cast<LPARAM>(&record));
}

} // namespace platform::ui
