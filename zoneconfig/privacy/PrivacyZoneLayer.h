#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "zoneconfig/ZoneLayer.h"

namespace zoneconfig {

class IPrivacyZoneHandler : public IZoneHandler {};

// One privacy zone: where the layer shows it, and its rectangle in picture pixels as it goes to the
// recorder (a zone received and kept goes back exactly as it came).
struct PrivacyZone {
    platform::gfx::CRect shown;
    std::array<uint16_t, 4> picture{};
};

// The privacy layer: the recorder's cells as a grid, the zones in green, and a rubber band that adds a
// zone snapped outward to whole cells or removes the zones it meets.
class PrivacyZoneLayer : public ZoneLayer, public IPrivacyZoneHandler {
public:
    enum Mode : int32_t { Removing = 0, Adding = 1 };
    static constexpr int32_t kMaxCells = 64000;

    // Whether the layer can take information of this picture and cell size (a grid of at most 64000 cells,
    // no negative picture size).
    static bool acceptsGrid(int32_t pictureWidth, int32_t pictureHeight, int32_t cellWidth, int32_t cellHeight);

    void setGrid(int32_t pictureWidth, int32_t pictureHeight, int32_t cellWidth, int32_t cellHeight, int32_t maximum);
    // The zones in picture pixels, shown at 1 / divisor; at most the maximum of them, the first ones.
    void setZones(const std::vector<std::array<uint16_t, 4>>& zones, int32_t divisor);
    // The zones in picture pixels, oldest first.
    std::vector<std::array<uint16_t, 4>> getZones();
    std::vector<PrivacyZone> zones();
    std::vector<platform::gfx::CRect> cells();

    std::atomic<int32_t> mode{Adding};

    void mouseDown(platform::ui::WPARAM flags, platform::gfx::CPoint point) override;
    void mouseUp(platform::ui::WPARAM flags, platform::gfx::CPoint point) override;
    void mouseMove(platform::ui::WPARAM flags, platform::gfx::CPoint point) override;

protected:
    IZoneHandler& handler() override { return *this; }
    void paintZones(platform::gfx::CDC& dc) override;
    void layout() override;

private:
    void addZone(const platform::gfx::CRect& band);
    void removeZones(const platform::gfx::CRect& band);

    int32_t _maximum = 0;
    int32_t _cellWidth = 0;
    int32_t _cellHeight = 0;
    int32_t _pictureWidth = 0;
    int32_t _pictureHeight = 0;
    int32_t _columns = 0;
    int32_t _rows = 0;
    std::vector<PrivacyZone> _zones;
    std::vector<platform::gfx::CRect> _cells;
};

} // namespace zoneconfig
