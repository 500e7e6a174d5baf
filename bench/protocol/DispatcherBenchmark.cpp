// 64 sessions on one dispatcher worker, each receiving a steady stream of 64 KiB packets from the recorder
// simulator, beside plain readers of the same streams: blocking sockets with a thread per stream, and a
// poll loop on one thread without the session machinery. Prints the ratio of the dispatcher's byte rate
// to each plain reader's.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "basekit/socket/SocketAddress.h"
#include "basekit/socket/SocketApiWrapper.h"
#include "protocol/ClientPacketAnalyzer.h"
#include "protocol/FeatureSwitchOption.h"
#include "protocol/ISessionFacade.h"
#include "protocol/LoginCredentials.h"
#include "protocol/Packet.h"
#include "protocol/PacketType.h"
#include "protocol/SyncOptionList.h"
#include "protocol/session/ClientSession.h"
#include "protocol/session/SelectDispatcher.h"
#include "support/recorder/RecorderSimulator.h"

namespace {
constexpr int32_t kSessions = 64;
constexpr int32_t kBodySize = 65536;
// Eight bytes of header precede each body, so a packet takes 65544 bytes on the wire. The readers
// frame by the same eight bytes.
constexpr int32_t kPacketSize = kBodySize + 8;
constexpr int64_t kPacketsPerRound = 32; // per session and round: 128 MiB a round in all
constexpr uint16_t kStreamType = 0x0107;

const LoginCredentials kAccount("admin", "1234", 0);
// The plain readers pass this straight to buildLogin instead of taking a salt from the hello
// reply, so it has to match what the simulator uses.
const uint8_t kSalt[4] = {0x5A, 0x17, 0xC3, 0x9E}; // the simulator's default salt

// Polls from the calling thread and has no time limit: it returns only once the condition holds.
// When it ends a timed round, the sleep adds its granularity, 200 microseconds or somewhat more,
// to the measured time.
void waitFor(const std::function<bool()>& done) {
    while (!done()) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// Counts what the logged-in sessions receive.
class CountingFacade : public ISessionFacade {
public:
    CountingFacade() { _options.push(&sharedNewAliveCheckOption()); }
    void sessionConnected(ClientSession&) override {}
    ClientPacketAnalyzer* createPacketAnalyzer() override { return &_analyzer; }
    const SyncOptionList& syncOptions() override { return _options; }
    bool checkProfile(const IProfileList&) override { return true; }
    bool checkProduct(const ProductInfo&) override { return true; }
    bool checkOem(const RemoteOemInfo&) override { return true; }
    void optionsReceived(ClientSession&, SyncOptionList&) override {}
    void loginSucceeded(ClientSession&) override { ++loggedIn; }
    void loginFailed(ClientSession&) override {}
    void sessionClosed(CommonSession&, int32_t) override { ++closed; }
    void dispatchPacket(ClientSession&, Packet& packet) override {
        // A separate load and store is enough, and cheaper than an atomic increment, only because
        // a single dispatcher worker writes these counters. With more workers, updates would be
        // lost. Relaxed order suffices, as the benchmark thread reads nothing but the number
        // itself.
        packets.store(packets.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        bytes.store(bytes.load(std::memory_order_relaxed) + 8 + packet.bodyLength(),
                    std::memory_order_relaxed);
    }
    void sessionSendCompleted(ClientSession&) override {}
    void unknownPacketReceived(int32_t, Packet&) override {}
    void finReceived(int32_t, const FinOption&) override {}

    std::atomic<int32_t> loggedIn{0};
    std::atomic<int32_t> closed{0};
    std::atomic<int64_t> packets{0};
    std::atomic<int64_t> bytes{0};

private:
    ClientPacketAnalyzer _analyzer;
    SyncOptionList _options{false};
};

// The streams of one round: every recorder connection sends its packets, and the round ends when the
// readers have counted them all.
void streamRound(RecorderSimulator& recorder, const std::function<int64_t()>& received, int64_t target) {
    // All streams are started before any waiting, so that the 64 connections send at the same
    // time.
    for (size_t i = 0; i < kSessions; ++i) {
        recorder.connection(i)->startStream(kStreamType, kBodySize, kPacketsPerRound);
    }
    // The counters behind received() are never reset, so target has to be the running total: 64 *
    // 32 = 2048 packets for the first round, 4096 for the second.
    waitFor([&] { return received() >= target; });
    // Each sender's stream is waited out before returning, so a round never starts on a connection
    // whose previous stream is still ending.
    for (size_t i = 0; i < kSessions; ++i) {
        recorder.connection(i)->waitStreamEnd();
    }
}

// 64 client sessions on one "Live Dispatcher" worker.
struct DispatcherSide {
    // The sessions keep a pointer to the facade, which is why it is declared before them and
    // destroyed after them. The dispatcher is started first, then each session is registered,
    // attached and connected.
    DispatcherSide() : dispatcher(kSessions, "Live Dispatcher", 1, 2) {
        for (int32_t i = 0; i < kSessions; ++i) {
            sessions.push_back(std::make_unique<ClientSession>(&facade));
        }
        dispatcher.start();
        for (int32_t i = 0; i < kSessions; ++i) {
            dispatcher.registerSession(*sessions[static_cast<size_t>(i)]);
            sessions[static_cast<size_t>(i)]->attach(i);
            sessions[static_cast<size_t>(i)]->connect(SocketAddress("127.0.0.1", recorder.port()), kAccount);
        }
        // Waiting for all logins here keeps the handshakes out of the timed rounds.
        waitFor([&] { return facade.loggedIn.load() == kSessions; });
    }
    // Stops the worker before any member goes. The sessions are declared last and so destroyed
    // first, and a running worker could otherwise still be using them.
    ~DispatcherSide() { dispatcher.stop(); }

    RecorderSimulator recorder;
    CountingFacade facade;
    SelectDispatcher dispatcher;
    std::vector<std::unique_ptr<ClientSession>> sessions;
};

// The plain reader with a thread of its own per stream: one blocking socket each, framing packets as they
// come.
class PerStreamReader {
public:
    explicit PerStreamReader(uint16_t port) {
        _socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        ::connect(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // Started last, because run() uses _socket as soon as the thread begins.
        _thread = std::thread([this] { run(); });
    }
    // The shutdown makes a blocked recv return, which ends run() and lets the join finish. The
    // descriptor is closed only after the join, so its number cannot be reused while the thread
    // may still read from it.
    ~PerStreamReader() {
        ::shutdown(_socket, SHUT_RDWR);
        _thread.join();
        ::close(_socket);
    }
    // The thread holds this object's address, so a reader must stay where it was built;
    // PerStreamSide keeps each one behind a unique_ptr.
    PerStreamReader(const PerStreamReader&) = delete;

    std::atomic<bool> loggedIn{false};
    std::atomic<int64_t> packets{0};

private:
    // Sends the hello, answers the hello reply with the login, sets loggedIn on the login reply,
    // and from then on counts packets. It returns when recv reports an end or an error.
    void run() {
        ClientPacketAnalyzer analyzer;
        SyncOptionList own(false);
        own.push(&sharedNewAliveCheckOption());
        Packet request;
        analyzer.buildHello(request, own);
        ::send(_socket, request.positionPointer(), static_cast<size_t>(request.remaining()), MSG_NOSIGNAL);
        // Room for two packets, 131088 bytes. What is left after framing is less than one packet,
        // so recv always has space to fill. A packet larger than the buffer would break this: recv
        // would be given a length of 0, return 0, and end the thread.
        std::vector<uint8_t> buffer(2 * kPacketSize);
        size_t have = 0;
        for (;;) {
            const ssize_t n = ::recv(_socket, buffer.data() + have, buffer.size() - have, 0);
            if (n <= 0) {
                return;
            }
            have += static_cast<size_t>(n);
            size_t at = 0;
            int64_t counted = 0;
            while (have - at >= 8) {
                Packet packet{Packet::Wrapping{}};
                // Wraps the header alone first, just to learn the body length; the whole packet is
                // wrapped again below once all its bytes are there.
                packet.wrap(buffer.data() + at, 8, Packet::kOrder);
                const size_t total = 8 + static_cast<size_t>(packet.bodyLength());
                // An incomplete packet stays for the next receive. With 70000 bytes in the buffer,
                // the first 65544 form one packet and the remaining 4456 hold a header but not its
                // body, so the loop stops.
                if (have - at < total) {
                    break;
                }
                packet.wrap(buffer.data() + at, static_cast<int32_t>(total), Packet::kOrder);
                if (packet.type() == COMMON_MESSAGE_HELLO) {
                    SyncOptionList received(true);
                    PacketAnalyzer::readSyncOptions(packet, received);
                    analyzer.buildLogin(request, kAccount, kSalt, 0, false);
                    ::send(_socket, request.positionPointer(), static_cast<size_t>(request.remaining()),
                           MSG_NOSIGNAL);
                } else if (packet.type() == COMMON_MESSAGE_RESPONSE_LOGIN) {
                    loggedIn = true;
                } else {
                    // Every type other than the two handshake replies counts as a stream packet.
                    ++counted;
                }
                at += total;
            }
            // Moves the unfinished tail to the front, so that the next packet again has the whole
            // buffer. The ranges can overlap, hence memmove.
            std::memmove(buffer.data(), buffer.data() + at, have - at);
            have -= at;
            if (counted > 0) {
                // Only this thread writes the counter, so load and store need no atomic increment.
                // One store covers all packets of a receive.
                packets.store(packets.load(std::memory_order_relaxed) + counted, std::memory_order_relaxed);
            }
        }
    }

    int _socket = -1;
    std::thread _thread;
};

// The recorder is declared before the readers because they need its port and have to be destroyed,
// threads joined, while it still exists.
struct PerStreamSide {
    PerStreamSide() {
        for (int32_t i = 0; i < kSessions; ++i) {
            readers.push_back(std::make_unique<PerStreamReader>(recorder.port()));
        }
        for (auto& reader : readers) {
            waitFor([&] { return reader->loggedIn.load(); });
        }
    }
    // The sum is no snapshot, since the readers go on counting meanwhile. But each counter only
    // grows, so the total never exceeds what has arrived, and reaching the target means that many
    // packets were really counted.
    int64_t packets() const {
        int64_t total = 0;
        for (const auto& reader : readers) {
            total += reader->packets.load(std::memory_order_relaxed);
        }
        return total;
    }

    RecorderSimulator recorder;
    std::vector<std::unique_ptr<PerStreamReader>> readers;
};

// The same thread budget as the dispatcher without its machinery: one thread, the 64 sockets switched to
// non-blocking, poll over all of them, one receive per readable socket, packets framed in place.
class OneThreadReader {
public:
    explicit OneThreadReader(uint16_t port) {
        ClientPacketAnalyzer analyzer;
        SyncOptionList own(false);
        own.push(&sharedNewAliveCheckOption());
        // Connects the streams one after the other and sends hello and login back to back, without
        // waiting for the hello reply; the known salt makes that possible.
        for (int32_t i = 0; i < kSessions; ++i) {
            Stream stream;
            stream.socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(port);
            ::connect(stream.socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
            Packet request;
            analyzer.buildHello(request, own);
            sendPacket(stream, request);
            analyzer.buildLogin(request, kAccount, kSalt, 0, false);
            sendPacket(stream, request);
            stream.buffer.resize(2 * kPacketSize);
            // Stream has no destructor that closes its socket, so moving it here, or again when
            // the vector grows, leaves the descriptor open. Closing is left to the reader's
            // destructor.
            _streams.push_back(std::move(stream));
        }
        // The hello and the login reply come first on every stream.
        for (Stream& stream : _streams) {
            // The sockets are still blocking here, so readOnce sleeps until data comes instead of
            // spinning. They are switched to non-blocking only after both replies are in.
            while (stream.replies < 2) {
                readOnce(stream);
            }
            SocketApiWrapper::configureBlocking(stream.socket, false);
        }
    }
    ~OneThreadReader() {
        for (Stream& stream : _streams) {
            ::close(stream.socket);
        }
    }
    OneThreadReader(const OneThreadReader&) = delete;

    // Reads until the streams have delivered count more packets in all.
    int64_t readRound(int64_t count) {
        std::vector<pollfd> polls(_streams.size());
        int64_t total = 0;
        // The total restarts at 0 with each call, unlike the running targets that streamRound
        // compares with. If nothing becomes readable within 100 ms, poll returns and the loop
        // simply tries again.
        while (total < count) {
            for (size_t i = 0; i < _streams.size(); ++i) {
                polls[i] = {_streams[i].socket, POLLIN, 0};
            }
            ::poll(polls.data(), polls.size(), 100);
            for (size_t i = 0; i < _streams.size(); ++i) {
                // One receive per socket and pass keeps a busy stream from holding up the others.
                // Data left behind makes the next poll report the socket again, so nothing is
                // missed.
                if (polls[i].revents & POLLIN) {
                    total += readOnce(_streams[i]);
                }
            }
        }
        return total;
    }

private:
    struct Stream {
        int socket = -1;
        std::vector<uint8_t> buffer;
        // Bytes at the front of the buffer that belong to a packet not yet complete; they carry
        // over between receives.
        size_t have = 0;
        // Counts packets of any type but kStreamType; the constructor takes two of them as the
        // finished handshake.
        int32_t replies = 0;
    };

    static void sendPacket(Stream& stream, Packet& packet) {
        ::send(stream.socket, packet.positionPointer(), static_cast<size_t>(packet.remaining()),
               MSG_NOSIGNAL);
    }

    // One receive, then every whole packet in the buffer; answers the stream packets among them.
    static int64_t readOnce(Stream& stream) {
        const ssize_t n =
            ::recv(stream.socket, stream.buffer.data() + stream.have, stream.buffer.size() - stream.have, 0);
        if (n <= 0) {
            return 0;
        }
        stream.have += static_cast<size_t>(n);
        size_t at = 0;
        int64_t counted = 0;
        // The same framing as in PerStreamReader::run: the header gives the length, and a packet
        // counts only once it is there in full.
        while (stream.have - at >= 8) {
            Packet packet{Packet::Wrapping{}};
            packet.wrap(stream.buffer.data() + at, 8, Packet::kOrder);
            const size_t total = 8 + static_cast<size_t>(packet.bodyLength());
            if (stream.have - at < total) {
                break;
            }
            if (packet.type() == kStreamType) {
                ++counted;
            } else {
                ++stream.replies;
            }
            at += total;
        }
        std::memmove(stream.buffer.data(), stream.buffer.data() + at, stream.have - at);
        stream.have -= at;
        return counted;
    }

    std::vector<Stream> _streams;
};

// The member order matters: readers is built from the recorder's port and completes its handshakes
// in its constructor, so the recorder has to exist first.
struct OneThreadSide {
    OneThreadSide() : readers(recorder.port()) {}
    RecorderSimulator recorder;
    OneThreadReader readers;
};

// These rates stay 0 for a benchmark that did not run, which main uses to leave out its ratio.
// Each call of a benchmark function overwrites its value, so the last run is the one compared.
double dispatcherBytesPerSecond = 0;
double perStreamBytesPerSecond = 0;
double oneThreadBytesPerSecond = 0;

// Rates include the eight header bytes: 2048 packets are 2048 * 65544 = 134234112 bytes, and over
// 0.5 s that gives 268468224 bytes per second. Seconds has to be the sum of the times passed to
// SetIterationTime, so that both reports agree.
void recordRate(benchmark::State& state, int64_t packets, double seconds, double& bytesPerSecond) {
    state.SetItemsProcessed(packets);
    state.SetBytesProcessed(packets * kPacketSize);
    state.counters["packets/s"] =
        benchmark::Counter(static_cast<double>(packets), benchmark::Counter::kIsRate);
    bytesPerSecond = static_cast<double>(packets) * kPacketSize / seconds;
}

void BM_SelectDispatcher(benchmark::State& state) {
    // Built once, outside the loop, so connecting and logging in are not timed; the sessions stay
    // open over all iterations.
    DispatcherSide side;
    int64_t target = 0;
    double seconds = 0;
    for (auto _ : state) {
        target += kSessions * kPacketsPerRound;
        const auto start = std::chrono::steady_clock::now();
        streamRound(
            side.recorder, [&] { return side.facade.packets.load(std::memory_order_relaxed); }, target);
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
    }
    // After the loop, target equals the packets of all rounds, so it serves as the count.
    recordRate(state, target, seconds, dispatcherBytesPerSecond);
    if (side.facade.closed.load() != 0) {
        state.SkipWithError("a session ended during the run");
    }
}

void BM_PlainReaderThreadPerStream(benchmark::State& state) {
    PerStreamSide side;
    int64_t target = 0;
    double seconds = 0;
    for (auto _ : state) {
        target += kSessions * kPacketsPerRound;
        const auto start = std::chrono::steady_clock::now();
        streamRound(
            side.recorder, [&] { return side.packets(); }, target);
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
    }
    recordRate(state, target, seconds, perStreamBytesPerSecond);
}

// Reading happens on this very thread, so streamRound, which waits for others to count, does not
// fit. The same steps are written out instead: start all streams, read the round, wait for the
// ends, all inside the timed span.
void BM_PollReaderOneThread(benchmark::State& state) {
    OneThreadSide side;
    int64_t total = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < kSessions; ++i) {
            side.recorder.connection(i)->startStream(kStreamType, kBodySize, kPacketsPerRound);
        }
        total += side.readers.readRound(kSessions * kPacketsPerRound);
        for (size_t i = 0; i < kSessions; ++i) {
            side.recorder.connection(i)->waitStreamEnd();
        }
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
    }
    recordRate(state, total, seconds, oneThreadBytesPerSecond);
}

BENCHMARK(BM_SelectDispatcher)->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReaderThreadPerStream)->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PollReaderOneThread)->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Prints nothing unless both rates are known, so a filtered run shows only the comparisons it
    // can make. A ratio above 1 means the dispatcher moved more bytes per second than the plain
    // reader.
    const auto ratio = [](const char* reader, double plain) {
        if (dispatcherBytesPerSecond > 0 && plain > 0) {
            std::printf("dispatcher %.1f MiB/s, plain reader (%s) %.1f MiB/s, ratio %.3f\n",
                        dispatcherBytesPerSecond / 1048576.0, reader, plain / 1048576.0,
                        dispatcherBytesPerSecond / plain);
        }
    };
    ratio("blocking sockets, a thread per stream", perStreamBytesPerSecond);
    ratio("poll on one thread, no sessions", oneThreadBytesPerSecond);
    return 0;
}
