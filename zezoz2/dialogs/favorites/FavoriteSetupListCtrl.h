#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "basekit/UniqueID.h"
#include "platform/gfx/ImageList.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListCtrl.h"

class Favorite;

// The 64 camera slots of a favorite as a report list (number, site, camera) whose site and camera cells are
// edited in place with two drop-down lists. A choice is written into the favorite at once.
class FavoriteSetupListCtrl : public platform::ui::CListCtrl {
public:
    static constexpr uint32_t kSiteBoxId = 256;
    static constexpr uint32_t kCameraBoxId = 257;
    static constexpr int32_t kNumberColumn = 1;
    static constexpr int32_t kSiteColumn = 2;
    static constexpr int32_t kCameraColumn = 3;

    explicit FavoriteSetupListCtrl(Favorite& favorite);
    ~FavoriteSetupListCtrl() override;

    // Creates the list as a window and sets it up.
    bool create(uint32_t style, const platform::gfx::CRect& rect, platform::ui::CWnd* parent, uint32_t id);
    // Columns, the two boxes and the 64 rows; a list bound to a dialog's control calls it once bound.
    void setupList();

    platform::ui::CComboBox& siteBox() { return _siteBox; }
    platform::ui::CComboBox& cameraBox() { return _cameraBox; }
    // The site of each entry of the site box; entry 0 names none.
    const std::vector<UniqueID>& siteIds() const { return _siteIds; }
    int32_t currentRow() const { return _row; }

    void showSiteCombo(int32_t row);
    void showCameraCombo(int32_t row);

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

private:
    void fillSiteCombo();
    void placeBox(platform::ui::CComboBox& box, int32_t row, int32_t column);
    void hideBoxes();
    void onSiteSelected();
    void onCameraSelected();
    bool onLeftButtonDown(platform::gfx::CPoint point);

    Favorite& _favorite;
    platform::ui::CComboBox _siteBox;
    platform::ui::CComboBox _cameraBox;
    std::vector<UniqueID> _siteIds;
    // Only there to make each row as tall as a box.
    std::unique_ptr<platform::gfx::ImageList> _rowHeight;
    int32_t _row = -1;
};
