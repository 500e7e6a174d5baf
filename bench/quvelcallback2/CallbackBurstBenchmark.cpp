// A burst of 50,000 event datagrams, sent by one thread as fast as it can, received and stored as the main
// window does it: CallbackServer's batches written by the window's event log writer into CallbackLogger on
// a file of the working folder, beside a reference doing the same work in the plainest way: the same
// sender, a blocking recvfrom loop with the same receive buffer that splits each datagram at its commas,
// and a writer thread that inserts each batch it drains into the same "logs" table in one transaction.
// Both sides run with the debug output going nowhere, as the program runs without a debugger listening,
// and each burst starts on an empty log, so that both write the same rows (checked after every burst).
// Prints sent (and its bytes), received, stored and lost for both sides, the ratio of the medians of their
// rates (events stored per second, from the first send to the last commit; goal 0.9, none lost) and the
// machine's load, and fails when the goal is missed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <span>
#include <sqlite3.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "basekit/socket/SocketApiWrapper.h"
#include "basekit/socket/SocketException.h"
#include "quvelcallback2/CallbackListener.h"
#include "quvelcallback2/CallbackServer.h"
#include "quvelcallback2/logging/CallbackLogger.h"
#include "quvelcallback2/logging/EventLogWriter.h"
#include "bench/support/LoadAverage.h"
#include "support/StderrTo.h"
#include "support/recorder/EventSender.h"

namespace {
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int32_t kBurst = 50000;
// Ours stores at least this share of the reference's rate.
constexpr double kGoal = 0.9;
// The burst is over once nothing arrived for this long after the last send.
constexpr auto kQuiet = 500ms;

struct Tally {
    int64_t sent = 0;
    int64_t received = 0;
    int64_t stored = 0;
    int64_t bytes = 0;
    // Events stored per second of each burst.
    std::vector<double> rates;
    // Seconds of each burst the sender took, and from its last send to the side's end.
    std::vector<double> sending;
    std::vector<double> tails;
    // The log's transactions of each burst and the seconds spent in them.
    std::vector<double> batches;
    std::vector<double> writing;
    // Processor seconds of the whole process (the sender's thread too) over each burst.
    std::vector<double> processor;
    static double medianOf(std::vector<double> sorted) {
        std::sort(sorted.begin(), sorted.end());
        if (sorted.empty()) return 0;
        const size_t middle = sorted.size() / 2;
        return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    }
    double median() const { return medianOf(rates); }
};
Tally ours;
Tally reference;
// Rows of ours and the reference's logs that differ, over all bursts.
int64_t differingTotal = 0;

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

// Stands for the main window on the receiver's side: each batch the receiver delivers is moved as the
// window moves the rows it shows, and written by the window's event log writer in one transaction. The
// list's update runs on the window's thread, off this path, and is not measured.
class WindowListener : public CallbackListener {
public:
    // The receiver hands over batches only.
    void callbackReceived(const CallbackLog&) override {}
    void callbacksReceived(std::span<CallbackLog> records) override {
        std::vector<CallbackLog> shown(std::make_move_iterator(records.begin()),
                                       std::make_move_iterator(records.end()));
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
double processorSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double ourBurst() {
    const double processorAtStart = processorSeconds();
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
    ours.processor.push_back(processorSeconds() - processorAtStart);
    return seconds;
}

// The reference: the same burst into a plain blocking recvfrom loop with the same receive buffer, which
// splits each datagram at its commas into the row and queues it; a writer thread inserts each batch it
// drains from the queue into the same "logs" table in one transaction. The seconds from the first send
// to the last commit.
struct Row {
    std::string dvrName, fromIP, title, siteAddress, siteMAC;
    int32_t type = 0, number = 0, channel = 0, date = 0, sitePort = 0;
    int64_t time = 0;
};

int32_t number32(std::string_view field) {
    int32_t value = 0;
    std::from_chars(field.data(), field.data() + field.size(), value);
    return value;
}

Row splitRow(std::string_view text, std::string fromIP) {
    std::array<std::string_view, 11> fields;
    size_t count = 0;
    for (size_t at = 0; count < fields.size();) {
        at = text.find_first_not_of(',', at);
        if (at == std::string_view::npos)
            break;
        const size_t end = std::min(text.find(',', at), text.size());
        fields[count++] = text.substr(at, end - at);
        at = end;
    }
    Row row;
    row.dvrName = fields[0];
    row.type = number32(fields[1]);
    row.number = number32(fields[2]) + 1;
    row.title = fields[4];
    row.channel = number32(fields[5]);
    row.date = number32(fields[6]);
    std::from_chars(fields[7].data(), fields[7].data() + fields[7].size(), row.time);
    row.siteAddress = fields[8];
    row.sitePort = number32(fields[9]);
    row.siteMAC = fields[10];
    row.fromIP = std::move(fromIP);
    return row;
}

class ReferenceWriter {
public:
    explicit ReferenceWriter(const std::string& path) {
        sqlite3_open(path.c_str(), &_database);
        sqlite3_exec(_database, kCreateLogs, nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(_database, kInsert, -1, &_insert, nullptr);
        _writer = std::thread([this] { drain(); });
    }
    ~ReferenceWriter() {
        finish();
        sqlite3_finalize(_insert);
        sqlite3_close(_database);
    }
    // Writes what is queued and ends the writer.
    void finish() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _receiving = false;
        }
        _queued.notify_one();
        if (_writer.joinable())
            _writer.join();
    }
    void push(Row row) {
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            wake = _queue.empty();
            _queue.push_back(std::move(row));
        }
        if (wake)
            _queued.notify_one();
    }
    // Read once the writer has finished.
    int64_t stored = 0;
    Clock::time_point lastCommit;
    int64_t batches = 0;
    double writeSeconds = 0;

private:
    void drain() {
        std::unique_lock<std::mutex> lock(_mutex);
        for (;;) {
            _queued.wait(lock, [&] { return !_queue.empty() || !_receiving; });
            if (_queue.empty())
                return;
            std::vector<Row> batch;
            batch.swap(_queue);
            lock.unlock();
            write(batch);
            lock.lock();
        }
    }
    void write(const std::vector<Row>& batch) {
        const Clock::time_point writing = Clock::now();
        sqlite3_exec(_database, "BEGIN;", nullptr, nullptr, nullptr);
        for (const Row& row : batch) {
            sqlite3_reset(_insert);
            sqlite3_bind_text(_insert, 1, row.dvrName.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(_insert, 2, row.fromIP.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int(_insert, 3, row.date);
            sqlite3_bind_int(_insert, 4, static_cast<int32_t>(row.time & 0xFFFFFF));
            sqlite3_bind_int(_insert, 5, row.type);
            sqlite3_bind_int(_insert, 6, row.number);
            sqlite3_bind_text(_insert, 7, "", -1, SQLITE_STATIC);
            sqlite3_bind_text(_insert, 8, row.title.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int(_insert, 9, row.channel);
            sqlite3_bind_text(_insert, 10, row.siteAddress.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int(_insert, 11, row.sitePort);
            sqlite3_bind_text(_insert, 12, row.siteMAC.c_str(), -1, SQLITE_STATIC);
            if (sqlite3_step(_insert) == SQLITE_DONE)
                ++stored;
        }
        sqlite3_exec(_database, "COMMIT;", nullptr, nullptr, nullptr);
        lastCommit = Clock::now();
        ++batches;
        writeSeconds += std::chrono::duration<double>(lastCommit - writing).count();
    }

    static constexpr const char* kCreateLogs =
        "CREATE TABLE logs (id INTEGER PRIMARY KEY AUTOINCREMENT,dvrName TEXT,fromIP TEXT,date INTEGER NOT "
        "NULL,time INTEGER NOT NULL,eventType INTEGER NOT NULL,eventID INTEGER NOT NULL,eventName "
        "TEXT,eventTitle TEXT,channel INTEGER NOT NULL,siteAddress TEXT,sitePort INTEGER NO "
        "NULL,siteMACAddress "
        "TEXT);CREATE UNIQUE INDEX logs_idx ON logs(id);";
    static constexpr const char* kInsert =
        "INSERT INTO logs (dvrName, fromIP, date, time, eventType, eventID, eventName, eventTitle, channel, "
        "siteAddress, sitePort, siteMACAddress) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);";

    sqlite3* _database = nullptr;
    sqlite3_stmt* _insert = nullptr;
    std::mutex _mutex;
    std::condition_variable _queued;
    std::vector<Row> _queue;
    bool _receiving = true;
    std::thread _writer;
};

double referenceBurst(const std::string& path) {
    const double processorAtStart = processorSeconds();
    const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // The receive buffer ours asks for.
    constexpr int kReceiveBufferBytes = 4 * 1024 * 1024;
    ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &kReceiveBufferBytes, sizeof kReceiveBufferBytes);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    ::bind(socket, reinterpret_cast<const sockaddr*>(&any), sizeof any);
    int64_t received = 0;
    ReferenceWriter writer(path);
    Clock::time_point start;
    {
        Burst burst(portOf(socket));
        start = burst.start;
        Clock::time_point last = burst.start;
        char buffer[1024];
        // Blocking reads, one call a datagram; the timeout only ends the burst.
        timeval wait{0, 100000};
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        for (;;) {
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t length =
                ::recvfrom(socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (length >= 0) {
                char address[INET_ADDRSTRLEN] = "";
                ::inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
                writer.push(splitRow({buffer, static_cast<size_t>(length)}, address));
                ++received;
                last = Clock::now();
            } else if (burst.done && Clock::now() - last >= kQuiet) {
                break;
            }
        }
        reference.sending.push_back(std::chrono::duration<double>(burst.end - burst.start).count());
        reference.sent += burst.sent;
        for (const std::string& datagram : burst.datagrams)
            reference.bytes += static_cast<int64_t>(datagram.size());
    }
    ::close(socket);
    writer.finish();
    const int64_t stored = writer.stored;
    const double seconds = std::chrono::duration<double>(writer.lastCommit - start).count();
    reference.tails.push_back(seconds - reference.sending.back());
    reference.received += received;
    reference.stored += stored;
    reference.batches.push_back(static_cast<double>(writer.batches));
    reference.writing.push_back(writer.writeSeconds);
    reference.rates.push_back(seconds > 0 ? static_cast<double>(stored) / seconds : 0);
    reference.processor.push_back(processorSeconds() - processorAtStart);
    return seconds;
}

// The rows of the one log that the other lacks, both ways, compared by every column but the id.
int64_t differingRows(const std::string& oursPath, const std::string& referencePath) {
    constexpr const char* kColumns =
        "dvrName, fromIP, date, time, eventType, eventID, eventName, eventTitle, "
        "channel, siteAddress, sitePort, siteMACAddress";
    sqlite3* database = nullptr;
    sqlite3_open_v2(oursPath.c_str(), &database, SQLITE_OPEN_READONLY, nullptr);
    const std::string attach = "ATTACH '" + referencePath + "' AS reference;";
    sqlite3_exec(database, attach.c_str(), nullptr, nullptr, nullptr);
    const std::string oneWay = std::string("SELECT ") + kColumns + " FROM main.logs EXCEPT SELECT " +
                               kColumns + " FROM reference.logs";
    const std::string otherWay = std::string("SELECT ") + kColumns + " FROM reference.logs EXCEPT SELECT " +
                                 kColumns + " FROM main.logs";
    const std::string count =
        "SELECT (SELECT COUNT(*) FROM (" + oneWay + ")) + (SELECT COUNT(*) FROM (" + otherWay + "));";
    sqlite3_stmt* query = nullptr;
    int64_t differing = -1;
    if (sqlite3_prepare_v2(database, count.c_str(), -1, &query, nullptr) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW)
        differing = sqlite3_column_int64(query, 0);
    sqlite3_finalize(query);
    sqlite3_close(database);
    return differing;
}

// The two sides take turns, each going first every other time, so both meet the same machine load. Each
// burst starts on an empty log of its own, so that both write the same rows.
void BM_BurstBesideReference(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::current_path();
    const std::string oursPath = (folder / "callback_bench.log").string();
    const std::string referencePath = (folder / "callback_bench_reference.log").string();
    CallbackLogger& logger = *CallbackLogger::getInstance();
    const auto ourSide = [&] {
        logger.close();
        std::filesystem::remove(oursPath);
        logger.open(oursPath);
        return ourBurst();
    };
    const auto referenceSide = [&] {
        std::filesystem::remove(referencePath);
        return referenceBurst(referencePath);
    };
    bool oursFirst = true;
    for (auto _ : state) {
        double seconds = 0;
        if (oursFirst) {
            seconds = ourSide();
            referenceSide();
        } else {
            referenceSide();
            seconds = ourSide();
        }
        oursFirst = !oursFirst;
        const int64_t differing = differingRows(oursPath, referencePath);
        differingTotal += differing < 0 ? kBurst : differing;
        state.SetIterationTime(seconds);
    }
    logger.close();
    std::filesystem::remove(oursPath);
    std::filesystem::remove(referencePath);
    state.counters["ours/s"] = ours.median();
    state.counters["reference/s"] = reference.median();
}

BENCHMARK(BM_BurstBesideReference)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    {
        // The debug output goes nowhere while the bursts run, as with no debugger listening.
        StderrTo quiet("/dev/null");
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    const auto line = [](const char* side, const Tally& tally) {
        std::printf("%-34s sent %lld (%lld bytes), received %lld, stored %lld, lost %lld, median %.0f events "
                    "stored/s (sending %.0f ms, then %.1f ms to the last commit)\n",
                    side, static_cast<long long>(tally.sent), static_cast<long long>(tally.bytes),
                    static_cast<long long>(tally.received), static_cast<long long>(tally.stored),
                    static_cast<long long>(tally.sent - tally.stored), tally.median(),
                    1000 * Tally::medianOf(tally.sending), 1000 * Tally::medianOf(tally.tails));
    };
    line("CallbackServer into CallbackLogger", ours);
    line("reference recvfrom, split, insert", reference);
    std::printf(
        "per burst (medians): ours %.0f transactions, %.0f ms in them, %.0f processor ms; the reference "
        "%.0f, %.0f ms, %.0f processor ms; rows differing: %lld\n",
        Tally::medianOf(ours.batches), 1000 * Tally::medianOf(ours.writing),
        1000 * Tally::medianOf(ours.processor), Tally::medianOf(reference.batches),
        1000 * Tally::medianOf(reference.writing), 1000 * Tally::medianOf(reference.processor),
        static_cast<long long>(differingTotal));
    const double ratio = reference.median() > 0 ? ours.median() / reference.median() : 0;
    const bool held = ratio >= kGoal && ours.sent == ours.stored && differingTotal == 0;
    std::printf("ratio %.3f (goal %.2f, none lost): %s; load %s\n", ratio, kGoal, held ? "met" : "MISSED",
                benchsupport::loadAverage().c_str());
    return held ? 0 : 1;
}
