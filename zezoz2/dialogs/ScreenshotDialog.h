#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/Geometry.h"
#include "platform/ui/Dialog.h"

class QImage;

// Shows a picture taken from the viewer control at its own size and saves it as BMP, JPEG or PNG. The
// caller keeps the picture (null when none was taken).
class ScreenshotDialog : public platform::ui::CDialog {
public:
    static constexpr uint32_t kTemplateId = 223;
    static constexpr uint32_t kSaveButton = 1007;
    static constexpr uint32_t kPrintButton = 2500;
    static constexpr uint32_t kPictureFrame = 2501;

    ScreenshotDialog(platform::ui::CWnd* parent, const platform::gfx::CRect& pictureRect, const QImage* picture);

    // The picture area, in client coordinates.
    platform::gfx::CRect pictureArea() const;
    // Saves the picture by the path's ending: ".bmp", ".jpg" or ".jpeg", ".png" in any case. Another ending
    // gets a warning and writes nothing; a failed write gets an error box. True when the file was written.
    bool saveAs(const std::wstring& path);

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;

private:
    // Where a button sits: its left edge or its distance from the client area's right edge, its size and
    // its distance from the client area's bottom.
    struct Anchor {
        int32_t horizontal = 0;
        int32_t width = 0;
        int32_t height = 0;
        int32_t bottom = 0;
    };

    // true: keeps the buttons' anchors from their places; false: moves them to the anchors in the current
    // client area.
    void layoutButtons(bool record);
    void onSave();
    void paintPicture();

    platform::gfx::CRect _pictureRect;
    const QImage* _picture;
    Anchor _save;
    Anchor _print;
    Anchor _close;
};
