/*
 * Plays the server side of the protocol on a loopback socket. An acceptor thread gives each client
 * its own thread, which collects bytes, cuts whole requests out of them, decodes and records each
 * one, and then replies from the tables the test has filled. Tables, records and the list of
 * connections are shared between these threads and the test under one mutex, and a condition
 * variable wakes a waiting test when something arrives. Stopping joins the threads but keeps port,
 * tables and records, so a restarted server carries on where it left off.
 */
#include "support/ims/ImsSimulator.h"

#include "support/ims/ImsText.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

using namespace XERCES_CPP_NAMESPACE;

namespace ims {

namespace {

// Lets a command sent as a hexadecimal code use the same status, misbehaviour and record entries
// as one sent by name. A code that is absent here stays spelled as it was sent.
const std::map<uint32_t, std::string> kCommandNames = {
    {1, "KeepAlive"},        {2, "Login"},           {3, "ReportEvent"}, {0x10000, "GetIPDevices"},
    {0x10001, "GetIPDevice"}, {0x10004, "GetServers"}, {0x20000, "PresetMove"},
};

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    // Text of blanks alone has to leave here, because npos is no valid start for substr.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// "0x0000000a" or a decimal number.
uint32_t headerNumber(const std::string& value) {
    // strtoul stops at the first character that is no digit and gives 0 when there is none, so a
    // malformed number reads as 0 or as its leading digits.
    if (value.rfind("0x", 0) == 0)
        return static_cast<uint32_t>(std::strtoul(value.c_str() + 2, nullptr, 16));
    return static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
}

struct RawRequest {
    std::map<std::string, std::string> headers;
    std::string content;
};

// Takes one whole request from the front of the buffer; false while it is incomplete.
bool takeRequest(std::string& buffer, RawRequest& request) {
    // An incomplete request is scanned again from the front when more bytes come, so whatever an
    // earlier attempt stored must go first.
    request = {};
    size_t position = 0;
    uint32_t length = 0;
    for (;;) {
        // The content is cut by its announced length and not at a line end, so it may itself
        // contain CR LF. This needs ContentLength to come before Content; with no length yet, or a
        // length of 0, the line is read as an ordinary header.
        if (length > 0 && buffer.compare(position, 9, "Content: ") == 0) {
            const size_t start = position + 9;
            // Waits for the content's own CR LF as well. With "Content: " at position 40 and a
            // length of 4, the content starts at 49, 55 bytes are needed, and the scan goes on at
            // 55.
            if (buffer.size() < start + length + 2)
                return false;
            request.content = buffer.substr(start, length);
            position = start + length + 2; // the content's CR LF
            continue;
        }
        const size_t end = buffer.find("\r\n", position);
        if (end == std::string::npos)
            return false;
        const std::string line = buffer.substr(position, end - position);
        position = end + 2;
        if (line.empty()) {
            // Only a complete request is removed from the buffer. Bytes after its blank line
            // belong to the next request and stay for the next call.
            buffer.erase(0, position);
            return true;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue; // the version line
        const std::string name = line.substr(0, colon);
        request.headers[name] = trim(line.substr(colon + 1));
        if (name == "ContentLength")
            length = headerNumber(request.headers[name]);
    }
}

// A string must not be built from a null pointer, so a missing text becomes an empty one.
std::u16string xmlText(const XMLCh* text) {
    return text ? std::u16string(text) : std::u16string();
}

// Every element without element children, by name, with its text.
void collectFields(const DOMNode* node, std::map<std::u16string, std::u16string>& fields) {
    bool hasElements = false;
    for (const DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling()) {
        if (child->getNodeType() == DOMNode::ELEMENT_NODE) {
            hasElements = true;
            collectFields(child, fields);
        }
    }
    // An element with element children only passes its children on:
    // <Device><Address>a</Address></Device> gives Address and no Device. emplace keeps the first
    // value when a name occurs again.
    if (!hasElements && node->getNodeType() == DOMNode::ELEMENT_NODE)
        fields.emplace(xmlText(node->getNodeName()), xmlText(node->getTextContent()));
}

std::map<std::u16string, std::u16string> readFields(const std::u16string& text) {
    std::map<std::u16string, std::u16string> fields;
    // Content without markup, including empty content, is no document and gives no fields.
    if (text.find(u'<') == std::u16string::npos)
        return fields;
    XercesDOMParser parser;
    // The document is only checked for being well formed, and an external DTD is not fetched.
    parser.setValidationScheme(XercesDOMParser::Val_Never);
    parser.setLoadExternalDTD(false);
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size() * sizeof(char16_t),
                             "request");
    // The text is already in 16-bit units in memory, whatever encoding its XML declaration names.
    // Setting the encoding on the source overrides that declaration.
    source.setEncoding(XMLUni::fgXMLChEncodingString);
    try {
        parser.parse(source);
    } catch (...) {
        return fields;
    }
    // Errors may be counted instead of thrown, so the count is checked too. A malformed document
    // gives an empty map, and the request is still recorded with its text.
    if (parser.getErrorCount() == 0 && parser.getDocument() && parser.getDocument()->getDocumentElement())
        collectFields(parser.getDocument()->getDocumentElement(), fields);
    return fields;
}

// Widens byte by byte, which is right for ASCII alone; the callers pass decimal numbers.
std::u16string u16(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

void field(std::u16string& out, const char16_t* indent, const std::u16string& name, const std::u16string& value) {
    // The parentheses make the first addition one of strings, since indent and a literal are both
    // plain pointers. Only the value is escaped, so the name must be a valid element name.
    out += indent + (u"<" + name + u">") + escapeXml(value) + u"</" + name + u">\r\n";
}

void sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns writing to a
        // connection the client has closed into an error return, where SIGPIPE would end the test
        // process. The rest of the reply is then dropped.
        const ssize_t done = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (done <= 0)
            return;
        sent += static_cast<size_t>(done);
    }
}

} // namespace

// One accepted client. The descriptor stays open until stop() has joined the thread, so its number
// can't be reused while serve() still works with it.
struct ImsSimulator::Connection {
    int fd = -1;
    std::thread thread;
};

ImsSimulator::ImsSimulator() {
    // Xerces must be ready before listen() starts the threads that will parse requests.
    XMLPlatformUtils::Initialize();
    listen();
}

ImsSimulator::~ImsSimulator() {
    // Joins the threads first, because a request still being parsed needs Xerces.
    stop();
    XMLPlatformUtils::Terminate();
}

void ImsSimulator::listen() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    // Lets a restart bind the same port while connections of the previous run linger in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is 0 the first time, so the system picks a free one. It is read back below and
    // kept, which is how start() returns to the same port.
    address.sin_port = htons(static_cast<uint16_t>(_port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        throw std::runtime_error("simulator cannot listen");
    }
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
    // Must be set before the thread starts: acceptLoop() ends as soon as _listener differs from
    // the descriptor it was given.
    _listener = fd;
    _acceptor = std::thread(&ImsSimulator::acceptLoop, this, fd);
}

void ImsSimulator::start() {
    if (_listener < 0)
        listen();
}

void ImsSimulator::stop() {
    // The exchange tells acceptLoop() to end and makes a second stop() skip the listener.
    const int listener = _listener.exchange(-1);
    if (listener >= 0) {
        ::shutdown(listener, SHUT_RDWR);
        // Once the acceptor is joined, no connection can be added behind the swap below, and the
        // listener can be closed without anyone polling it.
        _acceptor.join();
        ::close(listener);
    }
    std::vector<std::unique_ptr<Connection>> open;
    {
        std::lock_guard lock(_mutex);
        open.swap(_open);
        // Wakes a thread blocked in recv.
        for (auto& connection : open)
            ::shutdown(connection->fd, SHUT_RDWR);
    }
    for (auto& connection : open) {
        // Joined outside the lock, because serve() takes the same mutex to record and answer a
        // request and could otherwise never finish.
        connection->thread.join();
        ::close(connection->fd);
    }
}

void ImsSimulator::acceptLoop(int listener) {
    for (;;) {
        // The timeout bounds how long stop() waits for this thread to look at _listener again,
        // about 50 ms.
        pollfd entry{listener, POLLIN, 0};
        if (::poll(&entry, 1, 50) < 0 && errno != EINTR)
            return;
        if (_listener != listener)
            return;
        if (!(entry.revents & POLLIN))
            continue;
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        const int on = 1;
        // Without this the system could merge small sends, and the single-byte replies would not
        // leave as separate pieces.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::lock_guard lock(_mutex);
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        // The thread gets a plain pointer, which stays valid when _open grows because the
        // Connection itself lives on the heap. Its descriptor is set before the thread starts
        // reading it.
        connection->thread = std::thread(&ImsSimulator::serve, this, connection.get());
        _open.push_back(std::move(connection));
        ++_connections;
        _changed.notify_all();
    }
}

void ImsSimulator::serve(Connection* connection) {
    std::string buffer;
    char chunk[4096];
    for (;;) {
        const ssize_t received = ::recv(connection->fd, chunk, sizeof chunk, 0);
        if (received <= 0) {
            if (received < 0 && errno == ECONNRESET)
                ++_resets;
            else if (received == 0)
                ++_orderlyCloses;
            break;
        }
        // A recv may bring part of a request or several at once, so the buffer outlives the single
        // read and the loop below takes out as many requests as are complete.
        buffer.append(chunk, static_cast<size_t>(received));
        RawRequest raw;
        while (takeRequest(buffer, raw)) {
            Request request;
            const std::string& command = raw.headers["Command"];
            // "0x00010000" becomes "GetIPDevices", while a name or an unlisted code is kept as
            // sent. A missing Command header gives an empty command.
            request.command = command.rfind("0x", 0) == 0 && kCommandNames.count(headerNumber(command))
                                  ? kCommandNames.at(headerNumber(command))
                                  : command;
            request.encoding = raw.headers["ContentEncoding"];
            const bool base64 = request.encoding == "Base64" || request.encoding == "0x00000002";
            // Base64 content carries UTF-16 little-endian text; content in another encoding is
            // read as UTF-8.
            request.text = base64 ? fromUtf16Le(base64Decode(raw.content)) : fromUtf8(raw.content);
            request.fields = readFields(request.text);
            {
                // Recorded before the answer goes out, so a client that has its reply can rely on
                // received() containing the request.
                std::lock_guard lock(_mutex);
                _received.push_back(request);
            }
            _changed.notify_all();
            answer(connection->fd, request);
        }
    }
    // Wakes a waitFor() whose condition looks at the close or reset counters.
    _changed.notify_all();
}

// Builds the XML for the commands that return data. Other commands get an empty string, which
// makes answer() leave out the content lines.
std::string ImsSimulator::replyContent(const Request& request) {
    std::lock_guard lock(_mutex);
    std::u16string xml = u"<?xml version=\"1.0\"?>\r\n";
    if (request.command == "GetIPDevices" || request.command == "GetIPDevice") {
        std::vector<Device> devices = _devices;
        if (request.command == "GetIPDevice") {
            const auto address = request.fields.find(u"Address");
            const auto found = _lookup.find(address == request.fields.end() ? u"" : address->second);
            // An unknown or missing address gives a default Device, and so DeviceID 0.
            devices = {found == _lookup.end() ? Device{} : found->second};
        }
        // A list nests its devices one level deeper under IPDevices; a single device is the root
        // element itself. An empty list is one self-closing tag, so the end tag is left out below.
        const bool list = request.command == "GetIPDevices";
        const char16_t* indent = list ? u"\t\t" : u"\t";
        if (list)
            xml += devices.empty() ? u"<IPDevices/>\r\n" : u"<IPDevices>\r\n";
        for (const Device& device : devices) {
            xml += list ? u"\t<Device>\r\n" : u"<Device>\r\n";
            field(xml, indent, u"DeviceID", u16(std::to_string(device.id)));
            field(xml, indent, u"DeviceName", device.name);
            field(xml, indent, u"ManufacturerName", device.manufacturer);
            field(xml, indent, u"ModelName", device.model);
            field(xml, indent, u"Address", device.address);
            field(xml, indent, u"Port", u16(std::to_string(device.port)));
            field(xml, indent, u"SearchPort", u16(std::to_string(device.searchPort)));
            field(xml, indent, u"LoginName", device.loginName);
            field(xml, indent, u"Password", device.password);
            field(xml, indent, u"VideoInCount", u16(std::to_string(device.videoIn)));
            field(xml, indent, u"AudioInCount", u16(std::to_string(device.audioIn)));
            field(xml, indent, u"AudioOutCount", u16(std::to_string(device.audioOut)));
            field(xml, indent, u"SensorCount", u16(std::to_string(device.sensors)));
            field(xml, indent, u"RelayCount", u16(std::to_string(device.relays)));
            field(xml, indent, u"Description", device.description);
            field(xml, indent, u"Enabled", device.enabled ? u"true" : u"false");
            xml += list ? u"\t</Device>\r\n" : u"</Device>\r\n";
        }
        if (list && !devices.empty())
            xml += u"</IPDevices>\r\n";
        return toUtf8(xml);
    }
    if (request.command == "GetServers") {
        xml += u"<Servers>\r\n";
        for (const Server& server : _servers) {
            xml += u"\t<Server>\r\n";
            field(xml, u"\t\t", u"ServerID", u16(std::to_string(server.id)));
            field(xml, u"\t\t", u"ServerType", u16(std::to_string(server.type)));
            field(xml, u"\t\t", u"Address", server.address);
            field(xml, u"\t\t", u"Port", u16(std::to_string(server.port)));
            field(xml, u"\t\t", u"Alived", server.alived ? u"true" : u"false");
            xml += u"\t</Server>\r\n";
        }
        xml += u"</Servers>\r\n";
        return toUtf8(xml);
    }
    return {};
}

void ImsSimulator::answer(int fd, const Request& request) {
    int32_t status = 200;
    Misbehaviour misbehaviour = Misbehaviour::None;
    {
        // The lock ends with this block because replyContent() takes the same mutex, which is not
        // recursive, and because sending may block.
        std::lock_guard lock(_mutex);
        if (const auto found = _statuses.find(request.command); found != _statuses.end())
            status = found->second;
        if (const auto found = _misbehaviours.find(request.command); found != _misbehaviours.end())
            misbehaviour = found->second;
    }
    // The connection stays open and the request stays recorded, so the client runs into its own
    // timeout.
    if (misbehaviour == Misbehaviour::Silence)
        return;
    // Replies carry base64 of UTF-8, unlike base64 requests, which hold UTF-16. A status other
    // than 200 has no content.
    const std::string content = status == 200 ? base64Encode(replyContent(request)) : std::string();
    const std::string end = misbehaviour == Misbehaviour::TrailingBlanks ? "   \r\n" : "\r\n";
    std::string reply = "IMSP/1.0" + end;
    if (misbehaviour != Misbehaviour::NoStatusLine)
        reply += std::to_string(status) + (status == 200 ? " OK" : " Refused") + end;
    // A plain success such as Login is "IMSP/1.0", "200 OK" and a blank line. Without a status
    // line the content headers are written even when the content is empty.
    if (!content.empty() || misbehaviour == Misbehaviour::NoStatusLine) {
        reply += "ContentEncoding: Base64" + end;
        const size_t length = misbehaviour == Misbehaviour::OversizedContentLength ? 999999999 : content.size();
        reply += "ContentLength: " + std::to_string(length) + end;
        reply += "Content: " + content + end;
    }
    reply += "\r\n";

    if (misbehaviour == Misbehaviour::CloseMidResponse) {
        // The socket is shut down and not closed, because serve() still reads from this descriptor
        // and stop() closes it later.
        sendAll(fd, reply.substr(0, reply.size() / 2));
        ::shutdown(fd, SHUT_RDWR);
        return;
    }
    if (misbehaviour == Misbehaviour::SingleByteSplits) {
        for (char byte : reply) {
            sendAll(fd, std::string(1, byte));
            // Spaces the sends so that the client tends to see many short reads. A reply of 500
            // bytes takes at least 0.1 s.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return;
    }
    sendAll(fd, reply);
}

void ImsSimulator::setStatus(const std::string& command, int32_t status) {
    // The key is the command's name as recorded, so one entry covers the name and its listed code.
    // It applies to requests answered from now on.
    std::lock_guard lock(_mutex);
    _statuses[command] = status;
}

void ImsSimulator::setDevices(std::vector<Device> devices) {
    std::lock_guard lock(_mutex);
    _devices = std::move(devices);
}

void ImsSimulator::setLookup(const std::u16string& address, Device device) {
    // Separate from setDevices(): a device in that list is not found by GetIPDevice unless it is
    // entered here too.
    std::lock_guard lock(_mutex);
    _lookup[address] = std::move(device);
}

void ImsSimulator::setServers(std::vector<Server> servers) {
    std::lock_guard lock(_mutex);
    _servers = std::move(servers);
}

void ImsSimulator::setMisbehaviour(const std::string& command, Misbehaviour misbehaviour) {
    std::lock_guard lock(_mutex);
    _misbehaviours[command] = misbehaviour;
}

std::vector<Request> ImsSimulator::received(const std::string& command) const {
    std::lock_guard lock(_mutex);
    // Returns copies, so the caller can examine them while further requests arrive. An empty
    // command selects every request.
    std::vector<Request> out;
    for (const Request& request : _received) {
        if (command.empty() || request.command == command)
            out.push_back(request);
    }
    return out;
}

int ImsSimulator::count(const std::string& command) const {
    return static_cast<int>(received(command).size());
}

bool ImsSimulator::waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) const {
    // Also polled: the condition may depend on the client's state rather than on the server's.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition runs without the lock, since it may call received() or count(), which take the
    // mutex themselves. It is checked at least once, even with a timeout of zero.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::unique_lock lock(_mutex);
        // A notification that falls between the check and this wait is missed; the 20 ms limit
        // makes up for that.
        _changed.wait_for(lock, std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace ims
