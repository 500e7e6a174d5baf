// Frames from a recorder as the backup writers get them: the input is a run of media packet bodies (the
// wire header, then the payload and the extension it announces), each video and audio frame handed to an
// AVI and an MP4 backup that is then finished.
#include <filesystem>
#include <memory>
#include <vector>

#include "DirectBackup.h"
#include "FuzzTarget.h"
#include "backup/AVIBackupAgent.h"
#include "backup/MP4BackupAgent.h"
#include "basekit/ByteBuffer.h"
#include "basekit/Exception.h"
#include "codec/MediaFrameWire.h"
#include "protocol/Packet.h"

namespace {
constexpr size_t kMostFrames = 64;

std::vector<OwnedFrame> framesOf(const uint8_t* data, size_t size) {
    std::vector<OwnedFrame> frames;
    std::vector<uint8_t> rest;
    for (size_t at = 0; at < size && frames.size() < kMostFrames;) {
        rest.assign(data + at, data + size);
        OwnedFrame owned;
        try {
            ByteBuffer packet(rest.data(), 0, static_cast<int32_t>(rest.size()));
            packet.setOrder(Packet::kOrder);
            readWireMediaHeader(packet, owned.frame);
            const uint64_t dataSize = uint64_t{owned.frame.payloadSize()} + owned.frame.extensionLength();
            const auto start = static_cast<size_t>(packet.position());
            // As the analyzers do: a frame whose data runs past the packet ends the input.
            if (dataSize > rest.size() - start) {
                break;
            }
            owned.bytes.assign(rest.begin() + static_cast<std::ptrdiff_t>(start),
                               rest.begin() + static_cast<std::ptrdiff_t>(start + dataSize));
            owned.frame.setData(owned.bytes.data());
            at += start + static_cast<size_t>(dataSize);
        } catch (const Exception&) {
            break;
        }
        frames.push_back(owned);
    }
    return frames;
}

// One playback client for the whole run: its dispatcher threads and queues are made once, not for
// every input (made per input, they took most of a run's time).
DirectBackup& directBackup() {
    static DirectBackup backup;
    return backup;
}

void backUp(BackupAgent& agent, const std::vector<OwnedFrame>& frames, const std::string& path) {
    DirectBackup& backup = directBackup();
    backup.listener.clear();
    backup.client.clearSent();
    if (!backup.begin(agent, path)) {
        return;
    }
    for (const OwnedFrame& frame : frames) {
        if (frame.frame.mediaType() == VideoMedia) {
            backup.video(frame);
        } else if (frame.frame.mediaType() == AudioMedia) {
            backup.audio(frame);
        }
    }
    backup.end();
}
} // namespace

DVR_FUZZ_TARGET(fuzzBackup) {
    fuzz::quietDebugOutput();
    const std::vector<OwnedFrame> frames = framesOf(data, size);
    const std::filesystem::path folder = fuzz::scratchFolder();
    {
        AVIBackupAgent avi;
        backUp(avi, frames, (folder / "backup.avi").string());
    }
    {
        MP4BackupAgent mp4;
        backUp(mp4, frames, (folder / "backup.mp4").string());
    }
    // The files and the further files of splits.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        if (entry.path().filename().string().rfind("backup", 0) == 0) {
            std::filesystem::remove(entry.path(), ignored);
        }
    }
    return 0;
}
