#pragma once

#include <cstdint>

// The messages the setup client posts (or sends, where marked) to the viewer control's window. wParam is
// the session handle unless said otherwise; a cell holds a heap copy that the window procedure deletes
// together with the cell. A sent message's pointer is valid for the call only.
enum SetupWindowMessage : uint32_t {
    WM_SETUP_LOGGED_IN = 0x13A1,         // lParam 0
    WM_SETUP_CLOSED = 0x13A2,            // lParam the close code
    WM_SETUP_MESSAGE_303 = 0x13A4,       // lParam 0
    WM_SETUP_MESSAGE_304 = 0x13A5,       // lParam 0
    WM_SETUP_SEND_COMPLETED = 0x13A6,    // lParam 0: a packet has gone out; the senders send their next chunk
    WM_SETUP_SCREEN_IMAGE = 0x13A7,      // sent; lParam points at the ScreenImage
    WM_SETUP_SCREEN_INFO = 0x13A8,       // sent; lParam points at the ScreenInfo
    WM_SETUP_FIN = 0x13A9,               // wParam and lParam 0
    WM_SETUP_UPGRADE_READY = 0x13AA,     // cell of an UpgradeReady
    WM_SETUP_UPGRADE_SUCCEEDED = 0x13AB, // lParam error * 65536 + result
    WM_SETUP_UPGRADE_FAILED = 0x13AC,    // lParam error * 65536 + (result & 0xFFFF)
    WM_SETUP_SYSTEM_INFO = 0x13AD,       // cell of a RemoteSystemInfo
    WM_SETUP_SIGNAGE_IMPORT = 0x13AE,    // cell of a DigitalSignageImportOption
    WM_SETUP_TITLE_INFO = 0x13B0,        // cell of a TitleInfo
    WM_SETUP_EXPORT_REQUEST = 0x13B1,    // sent; lParam the value (101 setup file, 102 system log)
    WM_SETUP_FILE_TRANSFER_GET = 0x13B2, // sent; lParam the FileTransferType
    WM_SETUP_FILE_TRANSFER_START = 0x13B3,    // sent; lParam the value
    WM_SETUP_FILE_TRANSFER_DATA = 0x13B4,     // sent; lParam points at the FileTransferData
    WM_SETUP_FILE_TRANSFER_FEEDBACK = 0x13B5, // sent; lParam the value
    WM_SETUP_MOTION_ZONE_READY = 0x13B6,      // cell of a MotionZoneReady
    WM_SETUP_PRIVACY_ZONE_READY = 0x13B7,     // cell of a PrivacyZoneReady
    WM_SETUP_WEB_SETUP = 0x13B8,              // lParam 0; the text is SetupClient::webSetupText
};
