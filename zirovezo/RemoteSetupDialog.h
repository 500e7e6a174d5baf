#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QImage>

#include "basekit/thread/Mutex.h"
#include "platform/ui/Dialog.h"
#include "protocol/setup/SetupRecords.h"

class SetupClient;

// The recorder's own setup screen, put together from the JPEG pieces it sends, with the operator's keys
// and mouse forwarded to the recorder as input records while input is enabled. Made hidden by Init, sized,
// drawn and shown by the setup road, translucent through the window alpha blender with its magenta key.
// A framed window with the title the setup road gives it: Escape and its close end the session. What the
// recorder has not drawn yet shows the filled background, not the live wall behind.
class RemoteSetupDialog : public platform::ui::CDialog {
public:
    static constexpr uint32_t kTemplateId = 204;
    static constexpr uint32_t kKeyColor = 0xFFFF00FFu;
    static constexpr uint32_t kOpaqueBackground = 0xFF282828u;
    static constexpr uint8_t kAlpha = 229;
    // The largest screen a recorder may announce.
    static constexpr uint32_t kMaxScreenSide = 4096;

    RemoteSetupDialog();
    ~RemoteSetupDialog() override;

    // Makes the dialog, hidden, owned by the control's window.
    bool createOver(platform::ui::CWnd& owner, SetupClient* client);
    // What Escape and the window's close do: end the session.
    void onEnd(std::function<void()> end) { _end = std::move(end); }
    // A screen above 4096 x 4096, or one whose picture cannot be made, is refused (false) and the old
    // picture kept. A picture at least as large as the size is kept, else replaced; either way it is
    // filled with the opaque background until the recorder draws.
    bool setScreenSize(uint32_t width, uint32_t height);
    // Draws a JPEG piece at (x, y); false when there is no picture yet or the piece is no picture.
    bool drawScreenPiece(int32_t x, int32_t y, const uint8_t* data, size_t length);
    // Shows the window through the blender and enables input.
    void showScreen();
    void hideScreen();
    void enableInput(bool enable) { _inputEnabled = enable; }
    bool isInputEnabled() const { return _inputEnabled; }
    int32_t screenWidth() const { return _width; }
    int32_t screenHeight() const { return _height; }
    // A copy of the screen picture (null when there is none).
    QImage screenPicture();

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;
    void onOK() override {}
    void onCancel() override;

private:
    // Answers true when the key was forwarded.
    bool onKey(uint32_t key, bool down);
    void onMouse(uint8_t action, uint8_t button, platform::ui::LPARAM position, bool pressedAfter);
    void send(const NetworkInput& input);
    void paint();
    uint32_t backgroundColor() const;
    void placeAfterParent();

    std::function<void()> _end;
    SetupClient* _client = nullptr;
    platform::ui::CWnd* _owner = nullptr;
    Mutex _pictureMutex;
    QImage _picture;
    int32_t _width = 0;
    int32_t _height = 0;
    bool _pressed = false;
    NetworkInput _lastMouse;
    bool _inputEnabled = false;
};
