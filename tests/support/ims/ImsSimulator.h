#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// An integration server on 127.0.0.1 for tests, written from the protocol's description apart from
// the client library. What it answers is set in tables; what it received is recorded.
namespace ims {

struct Device {
    int64_t id = 0;
    std::u16string name;
    std::u16string manufacturer;
    std::u16string model;
    std::u16string address;
    int32_t port = 0;
    int32_t searchPort = 0;
    std::u16string loginName;
    std::u16string password;
    int32_t videoIn = 0;
    int32_t audioIn = 0;
    int32_t audioOut = 0;
    int32_t sensors = 0;
    int32_t relays = 0;
    std::u16string description;
    bool enabled = false;
};

struct Server {
    int64_t id = 0;
    int32_t type = 4;
    std::u16string address;
    int32_t port = 0;
    bool alived = true;
};

// How a reply to one command goes wrong.
enum class Misbehaviour {
    None,
    Silence,                // no reply at all
    CloseMidResponse,       // half a reply, then an orderly close
    SingleByteSplits,       // the reply one byte per send
    TrailingBlanks,         // blanks before every line end
    NoStatusLine,           // the status line is left out
    OversizedContentLength, // a content length far beyond the content
};

// One request as it arrived.
struct Request {
    std::string command;                            // the command's name, hexadecimal codes named too
    std::string encoding;                           // "None", "Base64" or another value as sent
    std::u16string text;                            // the decoded content
    std::map<std::u16string, std::u16string> fields; // the document's simple elements
};

class ImsSimulator {
public:
    ImsSimulator();
    ~ImsSimulator();
    ImsSimulator(const ImsSimulator&) = delete;
    ImsSimulator& operator=(const ImsSimulator&) = delete;

    int port() const { return _port; }
    // Down: the listener and every connection close. Up again on the same port.
    void stop();
    void start();

    // Replies. Every command answers 200 unless set otherwise.
    void setStatus(const std::string& command, int32_t status);
    void setDevices(std::vector<Device> devices);
    // GetIPDevice answers this device for the address; other addresses get DeviceID 0.
    void setLookup(const std::u16string& address, Device device);
    void setServers(std::vector<Server> servers);
    void setMisbehaviour(const std::string& command, Misbehaviour misbehaviour);

    std::vector<Request> received(const std::string& command = {}) const;
    int count(const std::string& command) const;
    int connections() const { return _connections; }
    int resets() const { return _resets; }
    int orderlyCloses() const { return _orderlyCloses; }
    bool waitFor(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

private:
    struct Connection;

    void listen();
    void acceptLoop(int listener);
    void serve(Connection* connection);
    void answer(int fd, const Request& request);
    std::string replyContent(const Request& request);

    int _port = 0;
    std::atomic<int> _listener{-1};
    std::thread _acceptor;
    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    std::vector<std::unique_ptr<Connection>> _open;
    std::map<std::string, int32_t> _statuses;
    std::map<std::string, Misbehaviour> _misbehaviours;
    std::vector<Device> _devices;
    std::map<std::u16string, Device> _lookup;
    std::vector<Server> _servers;
    std::vector<Request> _received;
    std::atomic<int> _connections{0};
    std::atomic<int> _resets{0};
    std::atomic<int> _orderlyCloses{0};
};

} // namespace ims
