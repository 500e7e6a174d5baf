#pragma once

#include <cstdint>

// The messages of the playback and backup range at the viewer control's window. wParam is the session
// handle unless said otherwise; a cell holds a heap object that the window procedure deletes with it.
enum PlaybackWindowMessage : uint32_t {
    WM_PLAYBACK_SESSION_OPENED = 0x2BD9,     // lParam 0
    WM_PLAYBACK_SESSION_CLOSED = 0x2BDA,     // lParam the close code (301 after a requested disconnect)
    WM_PLAYBACK_FIN = 0x2BDB,                // cell of a FinOption
    WM_PLAYBACK_SYSTEM_INFO = 0x2BDC,        // cell of a RemoteSystemInfo
    WM_PLAYBACK_PRODUCT_INFO = 0x2BDD,       // cell of a ProductInfo
    WM_PLAYBACK_RECORDING_CALENDAR = 0x2BDE, // cell of a DateSet
    WM_PLAYBACK_TIME_TABLE = 0x2BDF,         // cell of a TimeTable
    WM_PLAYBACK_SECTION_LIST = 0x2BE0,       // posted by the control's listener
    WM_PLAYBACK_EVENT_CALENDAR = 0x2BE1,     // cell of a DateSet
    WM_PLAYBACK_EVENT_LIST = 0x2BE2,         // cell of an EventList
    WM_PLAYBACK_TEXT_IN_CALENDAR = 0x2BE3,   // cell of a DateSet
    WM_PLAYBACK_TEXT_IN_LIST = 0x2BE4,       // cell of a TextInList
    WM_PLAYBACK_TEXT_IN = 0x2BE5,            // posted by the control's listener
    WM_PLAYBACK_STORAGE_LIST = 0x2BE6,       // cell of a StorageList
    WM_PLAYBACK_STORAGE_CHANGED = 0x2BE7,    // lParam 0
    WM_PLAYBACK_STOPPED = 0x2BE8,            // posted by the control's listener
    WM_BACKUP_DONE = 0x2BE9,                 // posted by the control's backup listener
    WM_BACKUP_PASSWORD = 0x2BEA,             // sent by the local playback client
    WM_BACKUP_SECTION_LIST = 0x2BEB,         // posted by the control's backup listener
};
