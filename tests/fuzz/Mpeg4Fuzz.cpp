// An MPEG-4 Visual bitstream through the codec plug-in's own decoder core. The first byte chooses the picture
// width and the second its height (in macroblocks, up to 720 x 576), both together the output writer; the rest
// is decoded piece by piece, one VOP with the headers before it, as the plug-in hands the core its frames.
#include <vector>

#include "FuzzTarget.h"
#include "marlin/MarlinCore.h"

namespace {
constexpr uint8_t kVopStart[4] = {0x00, 0x00, 0x01, 0xB6};

bool vopStartAt(const uint8_t* data, size_t size, size_t at) {
    return at + 4 <= size && data[at] == kVopStart[0] && data[at + 1] == kVopStart[1] &&
           data[at + 2] == kVopStart[2] && data[at + 3] == kVopStart[3];
}
} // namespace

DVR_FUZZ_TARGET(fuzzMpeg4) {
    if (size < 2) return 0;
    const marlin::Size picture{16 * (1 + data[0] % 45), 16 * (1 + data[1] % 36)};
    marlin::BlockSizes sizes{};
    if (marlinCommand(nullptr, marlin::kQuerySizes, &picture, &sizes) != 0) return 0;
    std::vector<uint8_t> planes[3] = {std::vector<uint8_t>(sizes.picture[0]), std::vector<uint8_t>(sizes.picture[1]),
                                      std::vector<uint8_t>(sizes.picture[2])};
    std::vector<uint8_t> output(sizes.output), state(sizes.state), tables(sizes.tables), reader(sizes.reader);
    marlin::Blocks blocks;
    blocks.width = picture.width;
    blocks.height = picture.height;
    blocks.writerType = 1 + (data[0] / 45 * 8 + data[1] / 36) % 12;
    for (int i = 0; i < 3; ++i) blocks.picture[i] = planes[i].data();
    blocks.output = output.data();
    blocks.state = state.data();
    blocks.tables = tables.data();
    blocks.reader = reader.data();
    auto* context = reinterpret_cast<MarlinContext*>(marlinCommand(nullptr, marlin::kCreate, &blocks, nullptr));
    if (!context) return 0;
    // Room for the widest writer (four bytes a pixel).
    std::vector<uint8_t> frame(static_cast<size_t>(picture.width) * picture.height * 4);
    for (size_t start = 2; start < size;) {
        // A piece holds one VOP and the headers before it.
        bool vop = vopStartAt(data, size, start);
        size_t end = start + 1;
        for (; end < size; ++end) {
            if (!vopStartAt(data, size, end)) continue;
            if (vop) break;
            vop = true;
        }
        marlin::DecodeInput input{frame.data(), data + start, static_cast<int>(end - start), 1, picture.width};
        marlinCommand(context, marlin::kDecode, &input, &blocks);
        start = end;
    }
    marlinCommand(context, marlin::kDestroy, nullptr, nullptr);
    return 0;
}
