#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "vazava/playback/Player.h"

// A player listener that keeps the reason of every pause for the test to wait on; its mutex and
// condition also guard and announce what a subclass records.
class PauseRecordingListener : public IPlayerListener {
public:
    void onRequest(PlaybackMessage&) override {}
    void onPaused(const PlaybackMessage&, int32_t reason) override {
        std::lock_guard<std::mutex> lock(_mutex);
        reasons.push_back(reason);
        _changed.notify_all();
    }
    bool waitFor(size_t pauses) {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, std::chrono::seconds(60), [&] { return reasons.size() >= pauses; });
    }
    size_t pauses() {
        std::lock_guard<std::mutex> lock(_mutex);
        return reasons.size();
    }

    std::vector<int32_t> reasons;

protected:
    std::mutex _mutex;
    std::condition_variable _changed;
};
