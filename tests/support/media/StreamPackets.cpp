/*
 * Splits a raw stream file into frames with libavformat, holding back m4v packets that carry no
 * picture and putting their bytes before the next one that does.
 */
#include "StreamPackets.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

extern "C" {
#include <libavformat/avformat.h>
}

std::vector<std::vector<uint8_t>> readPackets(const std::filesystem::path& file, const char* format) {
    using Bytes = std::vector<uint8_t>;
    std::vector<Bytes> packets;
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, file.c_str(), av_find_input_format(format), nullptr) < 0)
        throw std::runtime_error("cannot open " + file.string());
    AVPacket* packet = av_packet_alloc();
    Bytes headers;
    while (av_read_frame(context, packet) >= 0) {
        Bytes frame = headers;
        frame.insert(frame.end(), packet->data, packet->data + packet->size);
        av_packet_unref(packet);
        static const uint8_t kVopStartCode[] = {0, 0, 1, 0xB6};
        // Without a VOP start code the packet has headers only. Several in a row add up, because
        // frame begins with the headers kept so far; headers with no picture after them are
        // dropped.
        if (std::string_view(format) == "m4v" &&
            std::search(frame.begin(), frame.end(), std::begin(kVopStartCode), std::end(kVopStartCode)) ==
                frame.end()) {
            headers = std::move(frame);
            continue;
        }
        headers.clear();
        packets.push_back(std::move(frame));
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
    return packets;
}
