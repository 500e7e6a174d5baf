/*
 * Drives CIMSPProtocol against a ScriptedPeer, which takes the sent text, answers with chunks
 * chosen by a script, and counts sends and closes. A request returns the status of the reply, or
 * 600 when no usable answer came; the tests that count closes then expect the peer to have been
 * asked for one. They cover the request text, replies put together from arbitrary pieces, size and
 * time limits, Reset during a request, and the listener list. The last group covers the keep-alive
 * thread that a successful login starts and Reset ends.
 */
#include "CIMSPProtocol.h"
#include "AnsiText.h"
#include "CIMSPCommand.h"
#include "CIMSPEventInfo.h"
#include "CIMSPIPDevices.h"
#include "CIMSPLoginInfo.h"
#include "CIMSPPresetInfo.h"
#include "CIMSPServers.h"
#include "CIMSPTargetDevice.h"
#include "CXML.h"
#include "IMSPContent.h"
#include "ScriptedPeer.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A reply with a Base64 content of narrow text, as the server sends it.
std::string Reply(int status, const std::string& document = {}) {
    std::string text = "IMSP/1.0\r\n" + std::to_string(status) + " Status\r\n";
    if (document.empty())
        return text + "ContentEncoding: None\r\n\r\n";
    const std::string content =
        Base64Encode(reinterpret_cast<const uint8_t*>(document.data()), document.size());
    return text + "ContentEncoding: Base64\r\nContentLength: " + std::to_string(content.size()) +
           "\r\nContent: " + content + "\r\n\r\n";
}

// The second id is 2^33, which doesn't fit in 32 bits, and that server has no Address element.
const std::string kServersDocument =
    "<?xml version=\"1.0\"?>\r\n<Servers><Server><ServerID>7</ServerID>"
    "<Address>10.0.0.1</Address><Alived>true</Alived></Server>"
    "<Server><ServerID>8589934592</ServerID><Alived>false</Alived></Server></Servers>";

// The lambda holds its own copy of the chunks, so the script can outlive the argument, and it
// repeats the same answer for each request.
ScriptedPeer::Script Always(std::vector<std::string> chunks) {
    return [chunks](const std::string&) { return chunks; };
}

// Anything but a keep-alive gets 404, so a caller can tell its own answer from a keep-alive's 200.
std::string Answer(const std::string& request) {
    return request.find("KeepAlive") != std::string::npos ? Reply(200) : Reply(404);
}

// The ASSERT leaves only this helper, not the calling test; it keeps the indexing below within the
// list.
void ExpectServers(const CIMSPServers& servers, const std::string& label) {
    ASSERT_EQ(servers.Items().size(), 2u) << label;
    EXPECT_EQ(servers.Items()[0].GetServerID(), 7) << label;
    EXPECT_EQ(servers.Items()[0].GetAddress(), u"10.0.0.1") << label;
    EXPECT_TRUE(servers.Items()[0].GetAlived()) << label;
    EXPECT_EQ(servers.Items()[1].GetServerID(), 8589934592) << label;
}

// Members are built in order and destroyed in reverse, so the protocol exists for as long as the
// peer that is tied to it.
class CIMSPProtocolTest : public testing::Test {
protected:
    CIMSPProtocol protocol;
    ScriptedPeer peer{protocol};
};

} // namespace

TEST_F(CIMSPProtocolTest, RequestsCarryTheirDocumentsInTheEnginesForms) {
    peer.SetScript(Always({Reply(200)}));
    CIMSPLoginInfo login;
    login.SetName(u"user");
    login.SetPassword(u"secret");
    login.SetHostType(u"CMS");
    CIMSPEventInfo event;
    event.SetEventType(u"Motion");
    CIMSPPresetInfo preset;
    preset.SetNumber(3);
    CIMSPServers servers;
    CIMSPIPDevices devices;

    EXPECT_EQ(protocol.ReportEvent(event), 200);
    EXPECT_EQ(protocol.PresetMove(preset), 200);
    EXPECT_EQ(protocol.GetServers(servers), 200);
    // An empty filter is sent with no Content line at all, though the request still names Base64
    // as its encoding.
    EXPECT_EQ(protocol.GetIPDevices(u"", devices), 200);
    EXPECT_EQ(protocol.GetIPDevices(u"<Filter/>", devices), 200);
    // These settings apply to the next request: the login goes out with field type 1 and encoding
    // 1, where the earlier requests used 0 and 2.
    protocol.SetFieldType(1);
    protocol.SetContentEncoding(1);
    EXPECT_EQ(protocol.Login(login), 200);

    const std::vector<std::string> sent = peer.Sent();
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[0], CIMSPCommand(0, 3, 2, EncodeContent(CXML::ToXml(event), 2)).ToText());
    EXPECT_EQ(sent[1], CIMSPCommand(0, 0x20000, 2, EncodeContent(CXML::ToXml(preset), 2)).ToText());
    EXPECT_EQ(sent[2], "IMSP/1.0\r\nCommand: GetServers\r\nContentEncoding: Base64\r\n\r\n");
    EXPECT_EQ(sent[3], "IMSP/1.0\r\nCommand: GetIPDevices\r\nContentEncoding: Base64\r\n\r\n");
    EXPECT_EQ(sent[4], CIMSPCommand(0, 0x10000, 2, EncodeContent(u"<Filter/>", 2)).ToText());
    EXPECT_EQ(sent[5], CIMSPCommand(1, 2, 1, EncodeContent(CXML::ToXml(login), 1)).ToText());
}

TEST_F(CIMSPProtocolTest, AssemblesAResponseHoweverItIsSplit) {
    const std::string reply = Reply(200, kServersDocument);
    const size_t content = reply.find("Content: ");
    // The named cuts leave the parser holding half a token. For example, content + 12 falls three
    // characters into the Base64 text, after the nine of "Content: ".
    std::vector<std::pair<std::string, std::vector<std::string>>> splits = {
        {"whole", {reply}},
        {"inside the status line", ScriptedPeer::Split(reply, {12})},
        {"inside Content:", ScriptedPeer::Split(reply, {content + 4})},
        {"after the first content characters", ScriptedPeer::Split(reply, {content + 12})},
        {"between CR and LF", ScriptedPeer::Split(reply, {reply.find("\r\n", content) + 1})},
        {"before the empty line", ScriptedPeer::Split(reply, {reply.size() - 2})},
        {"between the last CR and LF", ScriptedPeer::Split(reply, {reply.size() - 1})},
        {"at every line end", ScriptedPeer::Split(reply, {10, 22, 47, 69})},
        {"single bytes", ScriptedPeer::Bytes(reply)},
    };
    // After the named cases, each possible split into two parts is tried, from behind the first
    // byte to before the last.
    for (size_t cut = 1; cut < reply.size(); ++cut)
        splits.push_back({"at " + std::to_string(cut), ScriptedPeer::Split(reply, {cut})});
    for (const auto& [label, chunks] : splits) {
        peer.SetScript(Always(chunks));
        CIMSPServers servers;
        ASSERT_EQ(protocol.GetServers(servers), 200) << label;
        ExpectServers(servers, label);
    }
    EXPECT_EQ(peer.CloseCount(), 0);
}

TEST_F(CIMSPProtocolTest, AssemblesRepliesWithTrailingBlanksAndBareLineFeeds) {
    const std::string content =
        Base64Encode(reinterpret_cast<const uint8_t*>(kServersDocument.data()), kServersDocument.size());
    const std::string length = std::to_string(content.size());
    // Blanks at line ends, bare line feeds, empty lines before the status and another order of
    // fields must all be accepted. In the third text Content comes before ContentLength and
    // ContentEncoding, so decoding has to wait for the fields behind it.
    const std::string replies[] = {
        "IMSP/1.0  \r\n200 OK \t\r\nContentEncoding: Base64  \r\nContentLength: " + length +
            "   \r\nContent: " + content + "    \r\n\r\n",
        "IMSP/1.0\n200 OK\nContentEncoding: Base64\nContentLength: " + length + "\nContent: " + content +
            "\n\r\n",
        "\n\nIMSP/1.0\r\n\n200 OK\r\nContent: " + content + "\r\nContentLength: " + length +
            "\r\nContentEncoding: Base64\r\n\r\n",
    };
    for (const std::string& reply : replies) {
        for (size_t cut = 1; cut < reply.size(); ++cut) {
            peer.SetScript(Always(ScriptedPeer::Split(reply, {cut})));
            CIMSPServers servers;
            ASSERT_EQ(protocol.GetServers(servers), 200) << reply << " cut at " << cut;
            ExpectServers(servers, std::to_string(cut));
        }
    }
}

// With no ContentLength or Content line, the empty line alone ends the response. The 405 comes
// back as the result, and a refused login must start no keep-alive thread.
TEST_F(CIMSPProtocolTest, AResponseWithoutContentCompletesOnItsEmptyLine) {
    const std::string reply = "IMSP/1.0\r\n405 Refused\r\n\r\n";
    for (size_t cut = 1; cut < reply.size(); ++cut) {
        peer.SetScript(Always(ScriptedPeer::Split(reply, {cut})));
        CIMSPLoginInfo login;
        ASSERT_EQ(protocol.Login(login), 405) << cut;
    }
    peer.SetScript(Always(ScriptedPeer::Bytes(reply)));
    CIMSPLoginInfo login;
    EXPECT_EQ(protocol.Login(login), 405);
    EXPECT_FALSE(protocol.HasKeepAliveThread());
}

TEST_F(CIMSPProtocolTest, StatusDecidesWhetherTheContentIsRead) {
    CIMSPServers servers;
    // A known entry, 42, shows whether a reply has touched the list.
    servers.Items().resize(1);
    servers.Items()[0].SetServerID(42);

    peer.SetScript(Always({Reply(404, kServersDocument)}));
    EXPECT_EQ(protocol.GetServers(servers), 404);
    ASSERT_EQ(servers.Items().size(), 1u);
    // The result is 200 even though the document is cut short, and the list keeps its old entry.
    // So 200 alone doesn't prove that the content was readable.
    peer.SetScript(Always({Reply(200, "<Servers><Server>")}));
    EXPECT_EQ(protocol.GetServers(servers), 200);
    ASSERT_EQ(servers.Items().size(), 1u);
    EXPECT_EQ(servers.Items()[0].GetServerID(), 42);

    // No status: no answer, and the connection is to be closed.
    peer.SetScript(Always({"IMSP/1.0\r\nOK\r\n\r\n"}));
    EXPECT_EQ(protocol.GetServers(servers), 600);
    EXPECT_EQ(peer.CloseCount(), 1);
}

TEST_F(CIMSPProtocolTest, ReadsDeviceDocuments) {
    const std::string device = "<Device><DeviceID>-5</DeviceID><DeviceName>cam \xc3\xa9</DeviceName>"
                               "<Port>9000</Port><Enabled>true</Enabled></Device>";
    peer.SetScript(Always({Reply(200, device)}));
    CIMSPTargetDevice target;
    target.SetAddress(u"10.0.0.9");
    CIMSPIPDevice found;
    EXPECT_EQ(protocol.GetIPDevice(target, found), 200);
    EXPECT_EQ(found.GetDeviceID(), -5);
    EXPECT_EQ(found.GetDeviceName(), u"cam \u00e9");
    EXPECT_EQ(found.GetPort(), 9000);
    EXPECT_TRUE(found.GetEnabled());

    peer.SetScript(Always({Reply(200, "<IPDevices>" + device + device + "</IPDevices>")}));
    CIMSPIPDevices devices;
    EXPECT_EQ(protocol.GetIPDevices(u"", devices), 200);
    EXPECT_EQ(devices.Items().size(), 2u);

    // Plain content is narrow text as it stands.
    const std::string plain =
        "IMSP/1.0\r\n200 OK\r\nContentEncoding: None\r\nContentLength: " + std::to_string(device.size()) +
        "\r\nContent: " + device + "\r\n\r\n";
    // The cut at 40 parts the CR and LF after None, and the one at 80 falls ten characters into
    // the content.
    peer.SetScript(Always(ScriptedPeer::Split(plain, {40, 80})));
    CIMSPIPDevice plainFound;
    EXPECT_EQ(protocol.GetIPDevice(target, plainFound), 200);
    EXPECT_EQ(plainFound.GetDeviceName(), u"cam \u00e9");
}

// 16 MiB is 16777216 bytes, so the first length is one over the limit, and the second doesn't even
// fit in 32 bits. The refusal has to rest on the announced length, since only six characters of
// content follow. Each refusal asks for one close.
TEST_F(CIMSPProtocolTest, RefusesContentsAbove16MiB) {
    const std::string lengths[] = {"16777217", "99999999999"};
    for (const std::string& length : lengths) {
        peer.SetScript(
            Always({"IMSP/1.0\r\n200 OK\r\nContentLength: " + length + "\r\nContent: abc", "def\r\n\r\n"}));
        CIMSPServers servers;
        EXPECT_EQ(protocol.GetServers(servers), 600) << length;
    }
    EXPECT_EQ(peer.CloseCount(), 2);
    // The next request reads its own response.
    peer.SetScript(Always({Reply(200, kServersDocument)}));
    CIMSPServers servers;
    EXPECT_EQ(protocol.GetServers(servers), 200);
    ExpectServers(servers, "after refusal");
}

TEST_F(CIMSPProtocolTest, GivesUpAfterTheResponseTimeLimit) {
    protocol.SetResponseTimeLimit(200);
    // A status line and then nothing more: the response never completes.
    peer.SetScript(Always({"IMSP/1.0\r\n200 OK\r\nContentLength: 10\r\n"}));
    CIMSPServers servers;
    EXPECT_EQ(protocol.GetServers(servers), 600);
    EXPECT_EQ(peer.CloseCount(), 1);
    // The half-received reply must not linger: the same object then reads a full one as usual.
    peer.SetScript(Always({Reply(200, kServersDocument)}));
    EXPECT_EQ(protocol.GetServers(servers), 200);
    ExpectServers(servers, "after time-out");
}

TEST_F(CIMSPProtocolTest, ResetWakesAWaitingRequest) {
    peer.SetScript(Always({}));
    std::thread resetter([&] {
        // The reset must come after the send, and the extra 50 ms gives the caller time to reach
        // its wait. The script sends no answer that could end that wait.
        peer.WaitFor([&] { return peer.SentCount() == 1; });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        protocol.Reset();
    });
    CIMSPServers servers;
    EXPECT_EQ(protocol.GetServers(servers), 600);
    resetter.join();
    EXPECT_EQ(peer.CloseCount(), 1);
}

// The reply is cut after 60 bytes, just behind the word ContentLength, and Reset must discard what
// had come. If those bytes stayed, the next reply would be added to them. The limit of 60000 keeps
// a time-out from being the likely cause of the 600.
TEST_F(CIMSPProtocolTest, ACutResponseLeavesNothingForTheNextConnection) {
    protocol.SetResponseTimeLimit(60000);
    peer.SetScript([&](const std::string&) {
        const std::string half = Reply(200, kServersDocument).substr(0, 60);
        protocol.OnReceive(reinterpret_cast<const uint8_t*>(half.data()), static_cast<uint32_t>(half.size()));
        protocol.Reset();
        return std::vector<std::string>{};
    });
    CIMSPServers servers;
    EXPECT_EQ(protocol.GetServers(servers), 600);
    peer.SetScript(Always(ScriptedPeer::Split(Reply(200, kServersDocument), {30})));
    EXPECT_EQ(protocol.GetServers(servers), 200);
    ExpectServers(servers, "new connection");
}

// The stray 503 arrives in the same chunk as the finished reply. Kept for later, it would be taken
// for the answer to the second request, which must return its own 201.
TEST_F(CIMSPProtocolTest, BytesAfterAFinishedResponseAreDropped) {
    peer.SetScript(Always({Reply(200) + "IMSP/1.0\r\n503 Stray\r\n"}));
    CIMSPServers servers;
    EXPECT_EQ(protocol.GetServers(servers), 200);
    peer.SetScript(Always({Reply(201)}));
    EXPECT_EQ(protocol.GetServers(servers), 201);
}

TEST_F(CIMSPProtocolTest, OneRequestInFlightAtATime) {
    // The pause holds each request open for a moment, so that callers let in together would show
    // up as an overlap at the peer. Four callers with 25 requests each make the 100 expected
    // below.
    peer.SetScript([](const std::string&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return ScriptedPeer::Split(Reply(200), {5});
    });
    std::vector<std::thread> callers;
    std::atomic<int> ok{0};
    for (int t = 0; t < 4; ++t) {
        callers.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                CIMSPPresetInfo preset;
                if (protocol.PresetMove(preset) == 200)
                    ++ok;
            }
        });
    }
    for (auto& caller : callers)
        caller.join();
    EXPECT_EQ(ok, 100);
    EXPECT_FALSE(peer.Overlapped());
}

namespace {

struct ListenerLog {
    int sends = 0;
};

// The context is the ListenerLog given to AddListener, so the log has to live until the listener
// is removed.
void CountingListener(IClientProtocol*, int32_t event, void*, void* context) {
    if (event == PROTOCOL_EVENT_SEND)
        ++static_cast<ListenerLog*>(context)->sends;
}

void ThrowingListener(IClientProtocol*, int32_t, void*, void*) {
    throw std::runtime_error("listener failed");
}

} // namespace

// A listener is known by its function and context together: the second add of first has no effect,
// and neither has removing second again or removing with a null context. ThrowingListener is added
// before the others, so the one send counted for first shows that its exception stops neither the
// next listener nor the request.
TEST_F(CIMSPProtocolTest, ListenerListRules) {
    ListenerLog first;
    ListenerLog second;
    protocol.AddListener(&ThrowingListener, nullptr);
    protocol.AddListener(&CountingListener, &first);
    protocol.AddListener(&CountingListener, &first);
    protocol.AddListener(&CountingListener, &second);
    protocol.RemoveListener(&CountingListener, &second);
    protocol.RemoveListener(&CountingListener, &second);
    protocol.RemoveListener(&CountingListener, nullptr);
    peer.SetScript(Always({Reply(200)}));
    EXPECT_EQ(protocol.KeepAlive(), 200);
    EXPECT_EQ(first.sends, 1);
    EXPECT_EQ(second.sends, 0);
    EXPECT_EQ(peer.Sent().back(), "IMSP/1.0\r\nCommand: KeepAlive\r\nContentEncoding: \r\n\r\n");
    // The logs are locals of this test, while the protocol lives in the fixture and outlasts them.
    protocol.RemoveListener(&ThrowingListener, nullptr);
    protocol.RemoveListener(&CountingListener, &first);
}

TEST_F(CIMSPProtocolTest, EachLoginStartsOneKeepAliveThread) {
    protocol.SetKeepAliveInterval(20);
    peer.SetScript([](const std::string& request) {
        return std::vector<std::string>{request.find("Login") != std::string::npos ? Reply(200)
                                                                                   : Answer(request)};
    });
    CIMSPLoginInfo login;
    EXPECT_EQ(protocol.Login(login), 200);
    EXPECT_EQ(protocol.Login(login), 200);
    EXPECT_TRUE(protocol.HasKeepAliveThread());
    // Eight sends are the two logins and at least six keep-alives, which gives a second thread
    // time to show itself.
    ASSERT_TRUE(peer.WaitFor([&] { return peer.SentCount() >= 8; }));
    EXPECT_EQ(peer.KeepAliveSenders().size(), 1u);

    // A keep-alive that the reset cut off asks to close the connection.
    protocol.Reset();
    EXPECT_FALSE(protocol.HasKeepAliveThread());
    const int closes = peer.CloseCount();
    EXPECT_LE(closes, 1);
    // Taken after Reset has returned; a send during the pause below would mean that the thread had
    // outlived the reset.
    const int sent = peer.SentCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(peer.SentCount(), sent);

    // The next successful login starts a new one.
    EXPECT_EQ(protocol.Login(login), 200);
    EXPECT_TRUE(protocol.HasKeepAliveThread());
    // The new login accounts for one of the five, so at least four keep-alives came after the
    // restart.
    ASSERT_TRUE(peer.WaitFor([&] { return peer.SentCount() >= sent + 5; }));
    EXPECT_EQ(peer.CloseCount(), closes);
}

TEST_F(CIMSPProtocolTest, KeepAliveIntervalZeroSendsBackToBack) {
    protocol.SetKeepAliveInterval(0);
    peer.SetScript([](const std::string& request) {
        return std::vector<std::string>{request.find("Login") != std::string::npos ? Reply(200)
                                                                                   : Answer(request)};
    });
    CIMSPLoginInfo login;
    EXPECT_EQ(protocol.Login(login), 200);
    ASSERT_TRUE(peer.WaitFor([&] { return peer.SentCount() >= 200; }));
    // Requests between keep-alives still get their turn.
    CIMSPPresetInfo preset;
    // 404 is this request's own answer; 200 would mean it had been given a keep-alive's.
    EXPECT_EQ(protocol.PresetMove(preset), 404);
    EXPECT_FALSE(peer.Overlapped());
}

TEST_F(CIMSPProtocolTest, AnUnansweredKeepAliveClosesTheConnection) {
    protocol.SetKeepAliveInterval(10);
    protocol.SetResponseTimeLimit(100);
    // With this set, the close leads to a reset made from the keep-alive thread, and a thread
    // can't join itself.
    peer.ResetOnClose(true);
    peer.SetScript([](const std::string& request) {
        return request.find("Login") != std::string::npos ? std::vector<std::string>{Reply(200)}
                                                          : std::vector<std::string>{};
    });
    CIMSPLoginInfo login;
    EXPECT_EQ(protocol.Login(login), 200);
    // The close resets the engine on the keep-alive thread itself, which then ends.
    ASSERT_TRUE(peer.WaitFor([&] { return peer.CloseCount() == 1; }));
    ASSERT_TRUE(peer.WaitFor([&] { return !protocol.HasKeepAliveThread(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(peer.CloseCount(), 1);
    // These are the login and one keep-alive; the 200 ms pause leaves room for another send if the
    // thread were still running.
    EXPECT_EQ(peer.SentCount(), 2);
}
