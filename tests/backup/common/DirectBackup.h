#pragma once

#include <string>

#include "BackupTestSupport.h"
#include "LoggingClient.h"
#include "PlaybackFixtures.h"
#include "backup/BackupAgent.h"

// An agent brought to Recording over a playback client whose transport only logs: the test hands it the
// frames itself, on its own thread, and ends the playback with a stop reason. The client outlives the
// agent (and its stop requests): declare the agent after this.
class DirectBackup {
public:
    static const Interval kInterval;

    DirectBackup();
    ~DirectBackup();

    // Starts the agent's backup into the path and answers the jump: the agent records.
    bool begin(BackupAgent& backupAgent, const std::string& path);
    void video(const OwnedFrame& frame);
    void audio(const OwnedFrame& frame);
    // The playback's stop; answers the backup's result (0 success, else the reason).
    int32_t end(uint32_t stopReason = 10);

    BackupAgent* agent = nullptr;
    LoggingClient client;
    RecordingListener control;
    RecordingBackupListener listener;
};
