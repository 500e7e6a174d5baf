#pragma once

#include <cstdint>
#include <memory>

#include "appdata/ISetupListener.h"
#include "platform/ui/Dialog.h"

class ImageButton;
class VerticalLevelBar;
namespace platform::ui {
class CToolTipCtrl;
}

// Told of every change of the live volume or the mute state.
class IAudioVolumeListener {
public:
    virtual ~IAudioVolumeListener() = default;
    virtual void volumeChanged(int16_t volume, bool muted) = 0;
};

// The volume pop-up below the toolbar's volume button: a level bar 0 to 100 and a mute or unmute button.
// It tells its listener of each change and neither reads nor writes settings; losing activation hides it.
class AudioVolumeController : public platform::ui::CDialog, public ISetupListener {
public:
    static constexpr uint32_t kTemplateId = 201;
    static constexpr uint32_t kUnmuteButton = 288;
    static constexpr uint32_t kMuteButton = 289;
    static constexpr uint32_t kLevelBar = 4096;

    // The listener may be null.
    explicit AudioVolumeController(IAudioVolumeListener* listener);
    ~AudioVolumeController() override;

    // Creates the hidden pop-up.
    bool create(platform::ui::CWnd* parent);
    // Shows the pop-up with its top-left corner at the screen point.
    void show(int32_t volume, bool muted, int32_t x, int32_t y);

    bool isMuted() const { return _muted; }
    VerticalLevelBar* levelBar() const { return _level.get(); }
    ImageButton* muteButton() const { return _mute.get(); }
    ImageButton* unmuteButton() const { return _unmute.get(); }

    void onSetupChanged(int32_t groups) override;
    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;
    void onOK() override {}
    void onCancel() override;

private:
    void setMuted(bool muted);
    void report();
    void updateTips();

    IAudioVolumeListener* _listener;
    bool _muted = false;
    std::unique_ptr<ImageButton> _unmute;
    std::unique_ptr<ImageButton> _mute;
    std::unique_ptr<VerticalLevelBar> _level;
    std::unique_ptr<platform::ui::CToolTipCtrl> _tips;
};
