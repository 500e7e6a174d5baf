/*
 * Plays the part of the playback client towards a backup agent, with every callback made on the
 * caller's thread. The constructor opens session 1007, and the callbacks name that same session.
 * begin() has to come first, since it sets the agent that the frame methods and end() use.
 */
#include "DirectBackup.h"

const Interval DirectBackup::kInterval{DateTime(2024, 3, 5, 10, 0, 0, 0), DateTime(2024, 3, 5, 11, 0, 0, 0)};

DirectBackup::DirectBackup() {
    client.start(0, &control);
    client.sessionOpened(1007);
    client.storageKnown();
}

DirectBackup::~DirectBackup() = default;

bool DirectBackup::begin(BackupAgent& backupAgent, const std::string& path) {
    agent = &backupAgent;
    if (!agent->start(path, kInterval, &listener, &client, BitMask32(1), false, false, "")) {
        return false;
    }
    agent->playbackSectionList(1007, BitMask32(1), kInterval, {1});
    agent->playbackStopped(1007, 4);
    return agent->state() == BackupAgent::Recording;
}

void DirectBackup::video(const OwnedFrame& frame) {
    agent->playbackVideoFrame(1007, true, 1, frame.frame);
}

void DirectBackup::audio(const OwnedFrame& frame) {
    agent->playbackAudioFrame(1007, frame.frame);
}

int32_t DirectBackup::end(uint32_t stopReason) {
    // An agent that is already idle gets no second stop; its earlier result is still fetched
    // below.
    if (agent->state() != BackupAgent::Idle) {
        agent->playbackStopped(1007, stopReason);
    }
    int32_t result = -1;
    // With no time to wait, the result must have been reported before playbackStopped returns.
    listener.waitForEnd(result, std::chrono::milliseconds(0));
    return result;
}
