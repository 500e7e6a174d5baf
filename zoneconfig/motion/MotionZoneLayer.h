#pragma once

#include <cstdint>
#include <vector>

#include "zoneconfig/ZoneLayer.h"

namespace zoneconfig {

class IMotionZoneHandler : public IZoneHandler {};

// The motion layer: the recorder's grid of blocks, those that are on drawn as white squares. The operator
// switches blocks to the value one by one (block mode), by rubber band (rectangle mode) or all at once.
class MotionZoneLayer : public ZoneLayer, public IMotionZoneHandler {
public:
    enum Mode : int32_t { Block = 0, Rectangle = 2, All = 3 };
    static constexpr int32_t kCapacity = 64000;

    struct Cell {
        platform::gfx::CRect rect;
        bool on = false;
    };

    MotionZoneLayer();

    // Takes a grid of columns x rows bytes (non-zero is on); false, changing nothing, above 64000 blocks.
    bool setCells(int32_t columns, int32_t rows, const uint8_t* cells);
    // Writes one byte per block, 0xFF on and 0x00 off, row by row.
    void getCells(uint8_t* cells, int32_t& columns, int32_t& rows);
    std::vector<Cell> cells();

    std::atomic<int32_t> mode{Block};
    std::atomic<bool> value{true};

    void mouseDown(platform::ui::WPARAM flags, platform::gfx::CPoint point) override;
    void mouseUp(platform::ui::WPARAM flags, platform::gfx::CPoint point) override;
    void mouseMove(platform::ui::WPARAM flags, platform::gfx::CPoint point) override;

protected:
    IZoneHandler& handler() override { return *this; }
    void paintZones(platform::gfx::CDC& dc) override;
    void layout() override;

private:
    int32_t count() const { return _columns * _rows; }
    // Gives the cell under the point the value; repaints it when it changed.
    void setCellAt(platform::gfx::CPoint point);

    int32_t _columns = 0;
    int32_t _rows = 0;
    std::vector<Cell> _cells;
};

} // namespace zoneconfig
