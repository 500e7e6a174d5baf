#pragma once

#include <cstdint>

// The messages the live client posts (or sends) to the viewer control's window. wParam is the connection
// handle unless said otherwise; a cell holds a heap copy of the record, which the window procedure
// deletes together with the cell.
enum LiveWindowMessage : uint32_t {
    WM_LIVE_LOGGED_IN = 0x2B75,       // lParam 0
    WM_LIVE_CLOSED = 0x2B76,          // lParam the close reason (301 after a requested disconnect)
    WM_LIVE_FIN = 0x2B77,             // cell of a FinOption
    WM_LIVE_SYSTEM_INFO = 0x2B78,     // cell of a RemoteSystemInfo
    WM_LIVE_CAMERA_INFO = 0x2B79,     // cell of an ICameraInfo
    WM_LIVE_EVENT_INFO = 0x2B7A,      // cell of an INetEventInfo; sent for types 2, 3, 8 and 9
    WM_LIVE_PTZ_PRESET_LIST = 0x2B7B, // cell of a CameraPtzPresetListCommand
    WM_LIVE_ALARM = 0x2B7C,           // cell of an IAlarmCommand
    WM_LIVE_VOICE_READY = 0x2B7D,     // cell of a VoiceReadyCommand
    WM_LIVE_VOICE_STOPPED = 0x2B7E,   // cell of a VoiceStoppedCommand
    WM_LIVE_TEXT_IN = 0x2B7F,         // cell of a TextInFrame, posted by the control's live listener
    WM_LIVE_DATA = 0x2B80,            // cell of a DataFrame, posted by the control's live listener
    WM_LIVE_FEATURES = 0x2B81,        // cell of a BitMask32 of feature bits (27, 30, 31)
};
