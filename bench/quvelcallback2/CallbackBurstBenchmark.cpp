// A burst of 50,000 event datagrams, sent by one thread as fast as it can, received and stored as the main
// window does it: CallbackServer's batches written by the window's event log writer into CallbackLogger on
// a file of the working folder (until the last commit), beside a plain blocking recvfrom loop over the same
// burst with the same receive buffer, which only receives (an upper bound of any receiving path). Prints
// sent (and its bytes), received, stored and lost for both sides, the ratio of the medians of their rates
// (events stored per second by ours, datagrams received per second by the plain loop; target 0.8, none
// lost) and the machine's load.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <span>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "basekit/socket/SocketApiWrapper.h"
#include "basekit/socket/SocketException.h"
#include "quvelcallback2/CallbackListener.h"
#include "quvelcallback2/CallbackServer.h"
#include "quvelcallback2/logging/CallbackLogger.h"
#include "quvelcallback2/logging/EventLogWriter.h"
#include "bench/support/LoadAverage.h"
#include "support/recorder/EventSender.h"

namespace {
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int32_t kBurst = 50000;
// The burst is over once nothing arrived for this long after the last send.
constexpr auto kQuiet = 500ms;

struct Tally {
    int64_t sent = 0;
    int64_t received = 0;
    int64_t stored = 0;
    int64_t bytes = 0;
    // Events per second of each burst: stored ones for ours, received ones for the plain loop.
    std::vector<double> rates;
    // Seconds of each burst the sender took, and from its last send to the side's end.
    std::vector<double> sending;
    std::vector<double> tails;
    // Ours only: the log's transactions of each burst and the seconds spent in them.
    std::vector<double> batches;
    std::vector<double> writing;
    static double medianOf(std::vector<double> sorted) {
        std::sort(sorted.begin(), sorted.end());
        if (sorted.empty()) return 0;
        const size_t middle = sorted.size() / 2;
        return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    }
    double median() const { return medianOf(rates); }
};
Tally ours;
Tally plain;

std::string eventDatagram(int32_t number) {
    return EventSender::datagram({"Gate " + std::to_string(number), std::to_string(number % 20),
                                  std::to_string(number), "x", "Door open", "2", "132252181", "661770",
                                  "10.0.0.20", "10101", "00:11:22:33:44:55"});
}

// Sends the burst on a thread of its own; answers when the last datagram left and how many did.
struct Burst {
    explicit Burst(uint16_t port) {
        for (int32_t i = 0; i < kBurst; ++i) {
            datagrams.push_back(eventDatagram(i));
        }
        start = Clock::now();
        sender = std::thread([this, port] {
            EventSender events;
            for (const std::string& datagram : datagrams) {
                sent += events.send(port, datagram) ? 1 : 0;
            }
            end = Clock::now();
            done = true;
        });
    }
    ~Burst() { sender.join(); }
    std::vector<std::string> datagrams;
    Clock::time_point start;
    std::atomic<int64_t> sent{0};
    Clock::time_point end;
    std::atomic<bool> done{false};
    std::thread sender;
};

// Stands for the main window on the receiver's side: each batch the receiver delivers is copied as the
// window copies the rows it shows, and written by the window's event log writer in one transaction. The
// list's update runs on the window's thread, off this path, and is not measured.
class WindowListener : public CallbackListener {
public:
    void callbackReceived(const CallbackLog& record) override { callbacksReceived({&record, 1}); }
    void callbacksReceived(std::span<const CallbackLog> records) override {
        std::vector<CallbackLog> shown(records.begin(), records.end());
        received += static_cast<int64_t>(records.size());
        const Clock::time_point writing = Clock::now();
        if (_log.write(shown)) {
            stored += static_cast<int64_t>(shown.size());
        }
        const Clock::time_point written = Clock::now();
        ++batches;
        writeSeconds += std::chrono::duration<double>(written - writing).count();
        lastArrival = lastCommit = written.time_since_epoch().count();
    }
    void socketExceptionOccurred(const SocketException&) override {}

    std::atomic<int64_t> received{0};
    std::atomic<int64_t> stored{0};
    std::atomic<Clock::rep> lastArrival{0};
    std::atomic<Clock::rep> lastCommit{0};
    // Written by the receiver's delivery thread only, read once the burst is over.
    int64_t batches = 0;
    double writeSeconds = 0;

private:
    EventLogWriter _log;
};

uint16_t portOf(int socket) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

double secondsSince(Clock::time_point start, Clock::rep end) {
    return std::chrono::duration<double>(Clock::time_point(Clock::duration(end)) - start).count();
}

// One burst through CallbackServer into the logger; the seconds from the first send to the last commit.
double ourBurst() {
    WindowListener listener;
    CallbackServer server;
    server.setListener(&listener);
    server.open(0);
    server.start();
    while (server.getState() != LoopingThread::Running) {
        std::this_thread::yield();
    }
    double seconds = 0;
    {
        Burst burst(portOf(server.getSocket().getSocket()));
        while (!burst.done ||
               Clock::now() - Clock::time_point(Clock::duration(listener.lastArrival.load())) < kQuiet) {
            std::this_thread::sleep_for(10ms);
        }
        seconds = secondsSince(burst.start, listener.lastCommit.load());
        ours.sending.push_back(std::chrono::duration<double>(burst.end - burst.start).count());
        ours.tails.push_back(seconds - ours.sending.back());
        ours.sent += burst.sent;
        for (const std::string& datagram : burst.datagrams) ours.bytes += static_cast<int64_t>(datagram.size());
    }
    server.stop();
    server.join();
    ours.batches.push_back(static_cast<double>(listener.batches));
    ours.writing.push_back(listener.writeSeconds);
    ours.received += listener.received;
    ours.stored += listener.stored;
    ours.rates.push_back(seconds > 0 ? static_cast<double>(listener.stored) / seconds : 0);
    return seconds;
}

// The same burst into a plain blocking recvfrom loop; the seconds from the first send to the last datagram.
double plainBurst() {
    const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // The receive buffer ours asks for.
    constexpr int kReceiveBufferBytes = 4 * 1024 * 1024;
    ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &kReceiveBufferBytes, sizeof kReceiveBufferBytes);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    ::bind(socket, reinterpret_cast<const sockaddr*>(&any), sizeof any);
    int64_t received = 0;
    int64_t bytes = 0;
    double seconds = 0;
    {
        Burst burst(portOf(socket));
        Clock::time_point last = burst.start;
        char buffer[1024];
        // Blocking reads, one call a datagram; the timeout only ends the burst.
        timeval wait{0, 100000};
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        for (;;) {
            if (::recvfrom(socket, buffer, sizeof buffer, 0, nullptr, nullptr) >= 0) {
                ++received;
                last = Clock::now();
            } else if (burst.done && Clock::now() - last >= kQuiet) {
                break;
            }
        }
        seconds = std::chrono::duration<double>(last - burst.start).count();
        plain.sending.push_back(std::chrono::duration<double>(burst.end - burst.start).count());
        plain.tails.push_back(seconds - plain.sending.back());
        plain.sent += burst.sent;
        for (const std::string& datagram : burst.datagrams) bytes += static_cast<int64_t>(datagram.size());
    }
    ::close(socket);
    plain.received += received;
    plain.bytes += bytes;
    plain.rates.push_back(seconds > 0 ? static_cast<double>(received) / seconds : 0);
    return seconds;
}

// The two sides take turns, each going first every other time, so both meet the same machine load.
void BM_BurstBesidePlainLoop(benchmark::State& state) {
    const std::string path = (std::filesystem::current_path() / "callback_bench.log").string();
    std::filesystem::remove(path);
    CallbackLogger& logger = *CallbackLogger::getInstance();
    logger.close();
    logger.open(path);
    bool oursFirst = true;
    for (auto _ : state) {
        double seconds = 0;
        if (oursFirst) {
            seconds = ourBurst();
            plainBurst();
        } else {
            plainBurst();
            seconds = ourBurst();
        }
        oursFirst = !oursFirst;
        state.SetIterationTime(seconds);
    }
    logger.close();
    std::filesystem::remove(path);
    state.counters["ours/s"] = ours.median();
    state.counters["plain/s"] = plain.median();
}

BENCHMARK(BM_BurstBesidePlainLoop)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto line = [](const char* side, const Tally& tally, const char* unit) {
        std::printf("%-34s sent %lld (%lld bytes), received %lld, stored %lld, lost %lld, median %.0f %s/s "
                    "(sending %.0f ms, then %.1f ms to the end)\n",
                    side, static_cast<long long>(tally.sent), static_cast<long long>(tally.bytes),
                    static_cast<long long>(tally.received), static_cast<long long>(tally.stored),
                    static_cast<long long>(tally.sent - tally.received), tally.median(), unit,
                    1000 * Tally::medianOf(tally.sending), 1000 * Tally::medianOf(tally.tails));
    };
    line("CallbackServer into CallbackLogger", ours, "events stored");
    line("plain recvfrom loop", plain, "datagrams received");
    std::printf("ours per burst: %.0f transactions, %.0f ms in them (medians)\n", Tally::medianOf(ours.batches),
                1000 * Tally::medianOf(ours.writing));
    if (ours.median() > 0 && plain.median() > 0) {
        std::printf("ratio %.3f (target 0.8, none lost); load %s\n", ours.median() / plain.median(),
                    benchsupport::loadAverage().c_str());
    }
    return 0;
}
