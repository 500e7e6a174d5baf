#pragma once

#include <cstdint>

#include <QPixmap>

#include "platform/gfx/Geometry.h"
#include "platform/ui/Dialog.h"

// A borderless cover that shows a still copy of the screen beneath it, so that the windows being
// rearranged under it are not seen. Created hidden with the main window.
class ReplicaDialog : public platform::ui::CDialog {
public:
    static constexpr uint32_t kTemplateId = 201;

    ReplicaDialog();
    ~ReplicaDialog() override;

    bool create(platform::ui::CWnd* parent);
    // Takes the picture of the screen area and shows it there; false, showing nothing, where the platform
    // does not hand out the screen's picture.
    bool cover(const platform::gfx::CRect& area);
    void uncover();
    const QPixmap& picture() const { return _picture; }

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

private:
    QPixmap _picture;
};
