/*
 * Gives the setup client tests a window that records what it is sent. For each message windowProc
 * first saves the data behind lParam into a field, then keeps the message itself, so a test
 * reacting to it finds the field filled. A field holds the latest message of its kind, except that
 * file chunks and their flags add up.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Window.h"
#include "protocol/DigitalSignageImportOption.h"
#include "protocol/RemoteSystemInfo.h"
#include "protocol/setup/SetupMessages.h"
#include "protocol/setup/SetupRecords.h"
#include "support/TestTickClocks.h"
#include "support/ui/MessageLog.h"

using platform::ui::LPARAM;
using platform::ui::LRESULT;
using platform::ui::WPARAM;

// The control's window as the setup client sees it: it copies what the sent messages point at, takes
// every cell back and lets the test act on each message as the control would.
class SetupWindow : public MessageLogWindow<WindowMessage> {
public:
    using Message = WindowMessage;

    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        case WM_SETUP_SCREEN_INFO:
            // Sent messages lend their data: the pointer is good for this call only, hence the
            // copy.
            screenInfo = *reinterpret_cast<const ScreenInfo*>(lParam);
            break;
        case WM_SETUP_SCREEN_IMAGE: {
            const auto& image = *reinterpret_cast<const ScreenImage*>(lParam);
            screenImage = image;
            // Copying the struct copies just its data pointer, so the picture's bytes are saved
            // here. After this call, use screenPicture and not screenImage.data.
            screenPicture.assign(image.data, image.data + image.length);
            break;
        }
        case WM_SETUP_FILE_TRANSFER_DATA: {
            const auto& data = *reinterpret_cast<const FileTransferData*>(lParam);
            // Appended, so a file arrives whole across its chunks; two transfers in one test would
            // run together.
            received.insert(received.end(), data.data, data.data + data.length);
            lastChunkFlags.push_back(data.last);
            break;
        }
        case WM_SETUP_UPGRADE_READY:
            // takeCell hands over ownership. The temporary frees the cell once its content is
            // copied, so a cell must be taken exactly once per message.
            upgradeReady = *platform::ui::takeCell<UpgradeReady>(lParam);
            break;
        case WM_SETUP_SYSTEM_INFO:
            systemInfo = platform::ui::takeCell<RemoteSystemInfo>(lParam);
            break;
        case WM_SETUP_SIGNAGE_IMPORT:
            signage = platform::ui::takeCell<DigitalSignageImportOption>(lParam);
            break;
        case WM_SETUP_TITLE_INFO:
            titles = *platform::ui::takeCell<TitleInfo>(lParam);
            break;
        case WM_SETUP_MOTION_ZONE_READY:
            motionZone = *platform::ui::takeCell<MotionZoneReady>(lParam);
            break;
        case WM_SETUP_PRIVACY_ZONE_READY:
            privacyZone = *platform::ui::takeCell<PrivacyZoneReady>(lParam);
            break;
        default:
            break;
        }
        // Kept after the switch, so that whoever sees the message also sees its data.
        keep({message, wParam, lParam});
        return 0;
    }

    ScreenInfo screenInfo;
    ScreenImage screenImage;
    std::vector<uint8_t> screenPicture;
    std::vector<uint8_t> received;
    std::vector<uint32_t> lastChunkFlags;
    UpgradeReady upgradeReady;
    // Null until its message arrives, so wait for the message before reading it.
    std::unique_ptr<RemoteSystemInfo> systemInfo;
    std::unique_ptr<DigitalSignageImportOption> signage;
    TitleInfo titles;
    MotionZoneReady motionZone;
    PrivacyZoneReady privacyZone;
};
