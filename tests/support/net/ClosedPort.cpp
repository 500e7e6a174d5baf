/*
 * Binds a TCP socket to a loopback port chosen by the system and keeps it open without listening,
 * in a holder that lives until the program ends.
 */
#include "support/net/ClosedPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <vector>

namespace {
// The bound sockets that hold the ports handed out, closed as the program ends.
class HeldPorts {
public:
    ~HeldPorts() {
        for (const int socket : _sockets) {
            close(socket);
        }
    }
    void hold(int socket) {
        std::lock_guard<std::mutex> guard(_mutex);
        _sockets.push_back(socket);
    }

private:
    std::mutex _mutex;
    std::vector<int> _sockets;
};
} // namespace

uint16_t closedPort() {
    // Created at the first call and shared by later ones; its mutex lets several threads ask for
    // ports.
    static HeldPorts held;
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still 0 here, so the system picks a free one, which getsockname then reads back.
    bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    held.hold(socket);
    return ntohs(address.sin_port);
}
