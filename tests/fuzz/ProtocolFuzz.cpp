// A recorder's byte stream: fed in chunks into a client session that has just connected (hello,
// options, login reply), then cut into packets for the live, playback and setup analyzers through their
// facades.
#include <algorithm>
#include <exception>
#include <vector>

#include "FuzzTarget.h"
#include "basekit/Exception.h"
#include "basekit/socket/SocketAddress.h"
#include "live/RecordingLiveFacade.h"
#include "protocol/LoginCredentials.h"
#include "protocol/Packet.h"
#include "protocol/playback/PlaybackClientFacade.h"
#include "protocol/playback/PlaybackClientPacketAnalyzer.h"
#include "protocol/session/ClientSession.h"
#include "protocol/session/CloseReason.h"
#include "protocol/session/ReceiveBuffer.h"
#include "protocol/session/SelectDispatcher.h"
#include "protocol/setup/SetupClientFacade.h"
#include "protocol/setup/SetupClientPacketAnalyzer.h"
#include "session/FakeContext.h"
#include "session/ScriptedChannel.h"
#include "session/TestFacade.h"

namespace {
// One handle serves both halves of the target: the session attaches under it, and the analyzers
// get it with packets that no session delivered.
constexpr int32_t kHandle = 1042;

// The callbacks are empty, so a playback packet is decoded in full and its result dropped. The
// analyzer is a plain member whose address createPacketAnalyzer() hands out: whoever receives it
// must neither delete it nor use it after the facade is gone.
class QuietPlaybackFacade : public PlaybackClientFacade {
public:
    explicit QuietPlaybackFacade(Dispatcher& dispatcher) : PlaybackClientFacade(4, dispatcher) {}
    // close() has to run in this body, while the analyzer member and the overrides still exist. In
    // the base destructor a virtual call such as closed() would no longer reach this class.
    ~QuietPlaybackFacade() override { close(); }
    ClientPacketAnalyzer* createPacketAnalyzer() override { return &analyzer; }
    void connected(int32_t, void*) override {}
    void loggedIn(int32_t, const LoginResult&) override {}
    void loginRejected(int32_t, const LoginResult&) override {}
    void closed(int32_t, int32_t, void*) override {}
    void finReceived(int32_t, const FinOption&) override {}
    void unknownPacketReceived(int32_t, Packet&) override {}
    void recordingCalendarReceived(int32_t, DateSet&) override {}
    void recordingTimeTableReceived(int32_t, TimeTable&) override {}
    void sectionListReceived(int32_t, const BitMask32&, const Interval&, const SectionIds&) override {}
    void mediaReceived(int32_t, const MediaFrame&, bool, const MediaPosition&) override {}
    void pauseReceived(int32_t, uint32_t) override {}
    void eventCalendarReceived(int32_t, DateSet&) override {}
    void eventListReceived(int32_t, const EventList&) override {}
    void textInReceived(int32_t, const TextInFrame&, bool, const MediaPosition&) override {}
    void textInListReceived(int32_t, const TextInList&) override {}
    void storageListReceived(int32_t, const StorageList&) override {}
    void storageChanged(int32_t) override {}

    PlaybackClientPacketAnalyzer analyzer;
};

// Follows the playback facade's pattern for the setup protocol: empty callbacks, an analyzer owned
// by value, and a close() in the destructor before that analyzer goes away.
class QuietSetupFacade : public SetupClientFacade {
public:
    explicit QuietSetupFacade(Dispatcher& dispatcher) : SetupClientFacade(4, dispatcher) {}
    ~QuietSetupFacade() override { close(); }
    ClientPacketAnalyzer* createPacketAnalyzer() override { return &analyzer; }
    void connected(int32_t, void*) override {}
    void loggedIn(int32_t, const LoginResult&) override {}
    void loginRejected(int32_t, const LoginResult&) override {}
    void closed(int32_t, int32_t, void*) override {}
    void finReceived(int32_t, const FinOption&) override {}
    void unknownPacketReceived(int32_t, Packet&) override {}
    void message303Received(int32_t) override {}
    void message304Received(int32_t) override {}
    void screenInfoReceived(int32_t, const ScreenInfo&) override {}
    void screenImageReceived(int32_t, const ScreenImage&) override {}
    void upgradeReadyReceived(int32_t, const UpgradeReady&) override {}
    void upgradeResultReceived(int32_t, const UpgradeResult&) override {}
    void titleInfoReceived(int32_t, const TitleInfo&) override {}

    SetupClientPacketAnalyzer analyzer;
};

// The member order matters. Each facade is constructed with a reference to the dispatcher, so the
// dispatcher comes first; members are destroyed in reverse, so it is still there when the facades
// close themselves.
struct Facades {
    SelectDispatcher dispatcher{4, "Fuzz Dispatcher", 1, 2};
    RecordingLiveFacade live{dispatcher};
    QuietPlaybackFacade playback{dispatcher};
    QuietSetupFacade setup{dispatcher};
};

// Built on the first call and kept until the process ends, so dispatcher and facades are not set
// up again for each input. The price is that state kept in them carries over from one input to the
// next unless feedAnalyzers() clears it.
Facades& facades() {
    static Facades made;
    return made;
}

// Reads a big-endian number of up to four bytes: 00 00 01 02 gives 0x0102, or 258. It checks no
// bounds, so the caller must know that the bytes are there.
uint32_t be(const uint8_t* at, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = value << 8 | at[i];
    }
    return value;
}

// The login: the stream arrives in chunks of a size its length chooses.
void feedSession(const uint8_t* data, size_t size) {
    TestFacade facade;
    FakeContext context;
    // The session keeps working with the facade and the context through pointers, so both are
    // declared before it and destroyed after it.
    ClientSession session(&facade);
    session.setContext(&context);
    session.attach(kHandle);
    session.connect(SocketAddress("127.0.0.1", 9), LoginCredentials("admin", "1234", 0));
    session.connectCompleted();
    // Between 1 and 97 bytes, and the same for the same input, so a failure repeats. An input of
    // 200 bytes gives 200 % 97 = 6 and chunks of 7: 28 full ones and a last one of 4, which the
    // min() below cuts to size.
    const size_t chunk = 1 + size % 97;
    ScriptedChannel channel;
    for (size_t at = 0; at < size; at += chunk) {
        channel.push(std::vector<uint8_t>(data + at, data + std::min(size, at + chunk)));
    }
    ReceiveBuffer buffer;
    // Stops when the script is used up, when the session has disconnected over what it read, or
    // when a fill brings nothing.
    while (!channel.empty() && session.getState() != ConnectionState::DISCONNECTED) {
        const int32_t n = buffer.fillFrom(channel);
        if (n <= 0) {
            break;
        }
        session.dataReceived(buffer, n);
    }
    // The worker's end of the connection.
    session.connectionClosed(CLOSE_PEER_CLOSED);
}

// Every packet the stream frames (8-byte header: sync word, type, body length), to each analyzer.
void feedAnalyzers(const uint8_t* data, size_t size) {
    // The facades here are not connected to anything; handing packets straight to their analyzers
    // reaches the decoders even for input that would have ended the session early.
    Facades& all = facades();
    // The live facade outlives the input, so what it recorded for earlier ones is dropped before
    // this one starts.
    all.live.calls.clear();
    // A tail shorter than a header is ignored. The sync word is skipped unchecked, so any 8 bytes
    // count as a header.
    for (size_t at = 0; at + 8 <= size;) {
        const auto type = static_cast<uint16_t>(be(data + at + 2, 2));
        // A body length beyond the input is cut to what is left, so the last packet is shortened,
        // not dropped: with 20 bytes in all and 1000 announced, the body is 12. The subtraction
        // cannot wrap, since the loop condition guarantees 8 bytes from here.
        const size_t length = std::min<size_t>(be(data + at + 4, 4), size - at - 8);
        for (int analyzer = 0; analyzer < 3; ++analyzer) {
            // A packet of its own for each analyzer, so how far one has read does not change what
            // the next one sees.
            Packet packet;
            packet.begin(type);
            if (length > 0) {
                packet.putBytes(data + at + 8, static_cast<int32_t>(length));
            }
            packet.end(true);
            // As the session does: a packet its analyzer cannot read ends the session, nothing more.
            try {
                // The try block covers a single analyzer, so a packet that one refuses still goes
                // to the others.
                switch (analyzer) {
                case 0:
                    all.live.analyzer.analyze(kHandle, packet, all.live);
                    break;
                case 1:
                    all.playback.analyzer.analyze(kHandle, packet, all.playback);
                    break;
                default:
                    all.setup.analyzer.analyze(kHandle, packet, all.setup);
                    break;
                }
            } catch (const Exception&) {
            } catch (const std::exception&) {
            }
        }
        // Moves on by at least the header, so the loop ends even when the body lengths are zero,
        // and never past the end, because the length was cut above.
        at += 8 + length;
    }
}
} // namespace

DVR_FUZZ_TARGET(fuzzProtocol) {
    fuzz::quietDebugOutput();
    feedSession(data, size);
    feedAnalyzers(data, size);
    return 0;
}
