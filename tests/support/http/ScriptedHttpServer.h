#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What the server does on one connection after it has read the request: send bytes, pause, keep the
// connection open, or close it (the end of every script closes).
class HttpScript {
public:
    struct Step {
        enum class Kind { Send, Pause, Hold } kind;
        std::string bytes;
        std::chrono::milliseconds pause{0};
    };

    // A complete reply with its status line, Content-Type text/html and Content-Length.
    static HttpScript reply(const std::string& body, int status = 200, const std::string& reason = "OK");
    // Bytes as given; add pauses and further sends to split a reply anywhere.
    static HttpScript raw(const std::string& bytes);
    // Closes the connection without a reply.
    static HttpScript earlyClose() { return {}; }

    HttpScript& send(const std::string& bytes);
    HttpScript& pause(std::chrono::milliseconds duration);
    // Keeps the connection open until the client closes it or the server stops.
    HttpScript& hold();

    const std::vector<Step>& steps() const { return _steps; }

private:
    std::vector<Step> _steps;
};

// An HTTP server on 127.0.0.1 (an ephemeral port) that records each request's bytes and plays the
// scripts it was given, one per connection in order; a connection without a script is closed after its
// request. A request ends with its headers and the body their Content-Length announces, so a request of
// a text protocol ends at its blank line.
class ScriptedHttpServer {
public:
    ScriptedHttpServer();
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    uint16_t port() const { return _port; }
    // "127.0.0.1:port"
    std::string address() const;

    void play(HttpScript script);
    // From now on a request is a record of this many bytes (or what came before the client closed)
    // instead of headers and a body.
    void expectRecords(std::size_t length);
    // The requests received so far, in order.
    std::vector<std::string> requests() const;
    // Waits until this many requests have arrived; false when the time is up first.
    bool waitForRequests(std::size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

private:
    void serve();
    void handle(int client);
    std::string readRequest(int client);
    // Waits while neither the client closes nor the server stops; false when the server stops.
    bool waitQuiet(int client, std::chrono::milliseconds duration);

    int _listener = -1;
    int _wake[2] = {-1, -1};
    uint16_t _port = 0;
    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    std::deque<HttpScript> _scripts;
    std::vector<std::string> _requests;
    std::size_t _recordLength = 0;
    std::thread _thread;
};
