/*
 * Puts a function of its own in front of the library's avcodec_send_packet and records which
 * decoder contexts have a call inside them. Each call enters its context in a shared map, may be
 * held there, goes on to the library and leaves the map again. One mutex guards all of this state,
 * and DecodeWatch objects only switch the watching on and off and read the results.
 */
#include "DecodeWatch.h"

#include <condition_variable>
#include <dlfcn.h>
#include <map>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {
struct Watch {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<const AVCodecContext*, int> inside;
    bool watching = false;
    int overlaps = 0;
    bool holdNext = false;
    bool holding = false;
    std::chrono::milliseconds bound{0};
};

Watch& watch() {
    static Watch state;
    return state;
}

using SendPacket = int (*)(AVCodecContext*, const AVPacket*);

SendPacket librarySendPacket() {
    // RTLD_NEXT finds the definition that comes after this one in the search order; a plain call
    // by name would come back here without end.
    static const auto send = reinterpret_cast<SendPacket>(dlsym(RTLD_NEXT, "avcodec_send_packet"));
    return send;
}
} // namespace

DecodeWatch::DecodeWatch() {
    std::lock_guard<std::mutex> guard(watch().mutex);
    watch().watching = true;
    watch().overlaps = 0;
}

DecodeWatch::~DecodeWatch() {
    std::lock_guard<std::mutex> guard(watch().mutex);
    watch().watching = false;
    watch().holdNext = false;
    watch().changed.notify_all();
}

void DecodeWatch::holdNext(std::chrono::milliseconds bound) {
    std::lock_guard<std::mutex> guard(watch().mutex);
    watch().holdNext = true;
    watch().bound = bound;
}

bool DecodeWatch::released() const {
    std::lock_guard<std::mutex> guard(watch().mutex);
    return !watch().holdNext && !watch().holding;
}

int DecodeWatch::overlaps() const {
    std::lock_guard<std::mutex> guard(watch().mutex);
    return watch().overlaps;
}

extern "C" int avcodec_send_packet(AVCodecContext* context, const AVPacket* packet) {
    Watch& state = watch();
    {
        std::unique_lock<std::mutex> guard(state.mutex);
        // Calls are counted even when nothing is watching, so a watch that begins midway still
        // knows who is inside.
        if (++state.inside[context] > 1 && state.watching) {
            ++state.overlaps;
            state.changed.notify_all();
        }
        if (state.holdNext && state.watching) {
            state.holdNext = false;
            state.holding = true;
            // The wait gives up the mutex, which lets a second call enter and wake this one.
            state.changed.wait_for(guard, state.bound, [&] { return state.inside[context] > 1 || !state.watching; });
            state.holding = false;
        }
    }
    // Runs without the mutex; holding it would make the calls take turns and hide overlaps.
    const int answer = librarySendPacket()(context, packet);
    std::lock_guard<std::mutex> guard(state.mutex);
    if (--state.inside[context] == 0) {
        state.inside.erase(context);
    }
    return answer;
}
