/*
 * Records what the sessions report so that a test thread can wait for it and check it. The
 * callbacks append to lists under one mutex and then signal a condition variable; waitUntil()
 * sleeps on that variable and tests its predicate against the same lists. The checks for profile,
 * product and edition just return the flags the test set beforehand.
 */
#include "TestFacade.h"

#include "basekit/thread/Thread.h"
#include "protocol/FeatureSwitchOption.h"
#include "protocol/Packet.h"
#include "protocol/RemoteSystemInfo.h"
#include "protocol/session/ClientSession.h"

TestFacade::TestFacade() {
    // This list is what syncOptions() hands out, and LoginTest checks the resulting hello byte by
    // byte.
    _options.push(&sharedNewAliveCheckOption());
}

void TestFacade::changed() {
    _changed.notify_all();
}

void TestFacade::sessionConnected(ClientSession& session) {
    std::lock_guard<std::mutex> guard(_mutex);
    connected.push_back(&session);
    changed();
}

bool TestFacade::checkProfile(const IProfileList&) {
    return acceptProfile;
}

bool TestFacade::checkProduct(const ProductInfo&) {
    return acceptProduct;
}

bool TestFacade::checkOem(const RemoteOemInfo&) {
    return acceptOem;
}

void TestFacade::optionsReceived(ClientSession& session, SyncOptionList& options) {
    std::lock_guard<std::mutex> guard(_mutex);
    std::vector<int32_t> codes;
    for (int32_t i = 0; i < options.count(); ++i) {
        codes.push_back(options.at(i)->optionId());
    }
    optionCodes.push_back(codes);
    // Kept as it is at this moment, since the state can move on before a test looks.
    loginStateAtOptions.push_back(session.getLoginState());
    // The cast is unchecked and relies on id 5 belonging to RemoteSystemInfo. If the option is
    // absent, the earlier counts stay.
    if (auto* info = static_cast<RemoteSystemInfo*>(options.find(5))) {
        systemInfoCounts = {info->cameraCount(), info->audioCount(), info->thirdCount(), info->sensorCount(),
                            info->alarmCount()};
    }
    changed();
}

void TestFacade::loginSucceeded(ClientSession& session) {
    std::lock_guard<std::mutex> guard(_mutex);
    loggedIn.push_back(&session);
    changed();
}

void TestFacade::loginFailed(ClientSession& session) {
    std::lock_guard<std::mutex> guard(_mutex);
    refused.push_back(&session);
    changed();
}

void TestFacade::sessionClosed(CommonSession& session, int32_t reason) {
    {
        std::lock_guard<std::mutex> guard(_mutex);
        // The name of the calling thread is kept so that a test can check where the close was
        // reported.
        closed.push_back({&session, reason, Thread::currentThread().getName()});
    }
    // Called after the lock has been released: the mutex is not recursive, so a callback into the
    // facade from here would otherwise block on it.
    session.detach();
    changed();
}

void TestFacade::dispatchPacket(ClientSession& session, Packet& packet) {
    ++packetCount;
    // Counts the 8 header bytes too, so a 4-byte body adds 12.
    byteCount += 8 + packet.bodyLength();
    // Without bodies nothing is added to dispatched, so waitForPackets() would not see these
    // packets; only the atomic counters move.
    if (!keepBodies) {
        changed();
        return;
    }
    packet.prepareBody();
    std::lock_guard<std::mutex> guard(_mutex);
    dispatched.push_back(
        {&session, packet.type(),
         std::vector<uint8_t>(packet.positionPointer(), packet.positionPointer() + packet.remaining())});
    changed();
}

void TestFacade::sessionSendCompleted(ClientSession&) {
    ++sendsCompleted;
}

void TestFacade::unknownPacketReceived(int32_t, Packet&) {}

void TestFacade::finReceived(int32_t, const FinOption&) {}

bool TestFacade::waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> guard(_mutex);
    // The predicate runs with the mutex held, so it must not call reasonsOf() or take mutex()
    // itself. On timeout the result is the predicate's last answer.
    return _changed.wait_for(guard, timeout, predicate);
}

std::vector<int32_t> TestFacade::reasonsOf(CommonSession& session) {
    std::lock_guard<std::mutex> guard(_mutex);
    std::vector<int32_t> reasons;
    for (const Closed& entry : closed) {
        // Sessions are told apart by address, so entries of other sessions on the same facade are
        // skipped.
        if (entry.session == &session) {
            reasons.push_back(entry.reason);
        }
    }
    return reasons;
}
