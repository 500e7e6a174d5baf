/*
 * Builds DDNS form posts, sends each over its own connection and turns the reply into an int
 * result code. The request methods check their input first, so bad input returns before a
 * connection is opened. Four of them then go through post, which runs connect and exchange;
 * UpdateDeviceInfo calls those two itself to fit adapter selection in between. exchange hands the
 * reply's last line to ParseReply, which on success writes the result message into the shared
 * DDNSInfo.
 */
#include "Requests.h"

#include "AdapterSelection.h"
#include "DDNSInfo.h"
#include "LibrarySettings.h"
#include "LogFile.h"
#include "NotifyWindow.h"
#include "ResultCodes.h"
#include "TextRules.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

namespace zudozivu {

namespace {

std::string withFullStop(const std::string& domain) {
    return domain + ".";
}

void trace(const char* text) {
    std::fputs(text, stderr);
    std::fflush(stderr);
}

} // namespace

int ParseReply(const std::string& lastLine, DDNSInfo& info, const NotifyWindow& window) {
    if (lastLine.empty())
        return kDone;
    // The digits after '2' become the result, stopping at the first other character: "2105" gives
    // 105. The value sticks at INT_MAX before a multiplication could overflow.
    if (lastLine.front() == '2') {
        int number = 0;
        for (std::size_t at = 1;
             at < lastLine.size() && std::isdigit(static_cast<unsigned char>(lastLine[at])); ++at)
            number = number > (INT_MAX - 9) / 10 ? INT_MAX : number * 10 + (lastLine[at] - '0');
        return number;
    }
    if (lastLine.front() != '0')
        return kDone;
    const std::string prefix = "Success!\nIP Address : ";
    const std::string suffix = "\nMac Address: " + info.macAddress;
    // With a 17-character MAC address, prefix and suffix take 22 + 31 = 53 characters, which
    // leaves 202 for the address. The std::min keeps the unsigned subtraction from wrapping when
    // the fixed parts alone exceed the limit; room is then 0.
    std::string address = lastLine.substr(1);
    // The message holds at most 255 characters; the address gives way to the MAC address.
    const std::size_t room =
        kResultMessageLength - std::min(kResultMessageLength, prefix.size() + suffix.size());
    if (address.size() > room)
        address.resize(room);
    info.resultMessage = prefix + address + suffix;
    // The message carries a raw pointer into info.resultMessage, which outlives this call; it
    // holds only until that string is next changed or destroyed.
    window.send(info.notifyWindow, kRegistrationMessage, 0,
                reinterpret_cast<intptr_t>(info.resultMessage.c_str()));
    return kDone;
}

// Four members are references, so the objects passed in must outlive this one.
Requests::Requests(DDNSInfo& info, const LibrarySettings& settings, LogFile& log, const NotifyWindow& window,
                   AdapterSource adapters)
    : _info(info), _settings(settings), _log(log), _window(window), _adapters(std::move(adapters)) {}

bool Requests::connect(HttpConnection& connection, const FailurePolicy& policy, int& result) {
    const LibrarySettings::Server server = _settings.serverFor(_info.domain);
    const HttpConnection::Step step = connection.open(server.host, server.port);
    if (step == HttpConnection::Step::Done)
        return true;
    struct Failure {
        const char* call;  // the failed call, in the log
        const char* trace; // on standard error
        int code;
    };
    // A null call marks a failed connect step, which can be traced but is not logged under either
    // policy flag.
    const Failure failure = step == HttpConnection::Step::SocketFailed
                                ? Failure{"socket", "socket failed", kConnectionFailed}
                            : step == HttpConnection::Step::NotResolved
                                ? Failure{"gethostbyname", "gethostbyname failed", kNameNotResolved}
                                : Failure{nullptr, "failed to connect server", kConnectionFailed};
    if (policy.logged && failure.call != nullptr)
        _log.LogError(failure.call, connection.lastError());
    if (policy.traced)
        trace(failure.trace);
    result = failure.code;
    return false;
}

int Requests::exchange(HttpConnection& connection, const FailurePolicy& policy, const std::string& path,
                       const std::vector<FormPart>& parts) {
    const FormPost post = BuildFormPost(path, _info.domain, parts);
    if (connection.send(post.header, post.body) != HttpConnection::Step::Done) {
        if (policy.logged)
            _log.LogError("send", connection.lastError());
        return kSendFailed;
    }
    std::string reply;
    if (connection.receive(reply) != HttpConnection::Step::Done)
        return kConnectionFailed;
    // A reply without a line feed counts as done, and so does one that ends in a line feed, since
    // ParseReply then gets an empty string.
    const std::size_t lineFeed = reply.rfind('\n');
    if (lineFeed == std::string::npos)
        return kDone;
    return ParseReply(reply.substr(lineFeed + 1), _info, _window);
}

int Requests::post(const FailurePolicy& policy, const std::string& path, const std::vector<FormPart>& parts) {
    HttpConnection connection;
    int result = kDone;
    if (!connect(connection, policy, result))
        return result;
    return exchange(connection, policy, path, parts);
}

int Requests::RegisterHost() {
    if (_info.macAddress.empty())
        return kNoEthernetAdapter;
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%d", _info.kind);
    // The record is positional: eleven fields, each closed by "::", with textTwo ahead of textOne.
    // An empty field must keep its separator, or the later ones would shift.
    const std::string info = _info.macAddress + "::" + _info.hostName + "::" + _info.userId +
                             "::" + _info.passwordHash + "::" + withFullStop(_info.domain) +
                             "::" + _info.privateAddress + "::" + _info.textTwo + "::" + numbers +
                             "::" + _info.textOne + "::" + std::to_string(_info.portOne) +
                             "::" + std::to_string(_info.portTwo) + "::";
    return post({.logged = true}, "/ddns/RegisterHost.php", {{"INFO", info}});
}

int Requests::UpdateHost() {
    if (_info.macAddress.empty())
        return kNoMacForUpdate;
    return post({}, "/ddns/UpdateHost.php",
                {{"User_id", _info.userId},
                 {"domain", withFullStop(_info.domain)},
                 {"MacAddress", _info.macAddress},
                 {"PrivateIP", _info.privateAddress}});
}

int Requests::RemoveHost() {
    if (_info.domain.empty())
        return kNoDomain;
    return post({}, "/ddns/RemoveHost.php", {{"MacAddress", _info.macAddress}});
}

int Requests::CheckUser(const std::string& userId) {
    if (_info.domain.empty())
        return kNoDomain;
    // The length is counted in bytes, and a rejected id shares its code with a bad password.
    if (userId.empty() || userId.size() > kUserIdLength || !IsSeparableField(userId))
        return kBadPassword;
    return post({.traced = true}, "/ddns/CheckUser.php", {{"UserId", userId}});
}

int Requests::UpdateDeviceInfo(const std::string& first, const std::string& second,
                               const std::string& third) {
    if (_info.domain.empty())
        return kNoDomain;
    if (first.empty())
        return kBadPassword;
    // second and third may be empty, but a "::" inside any text would shift the fields of the
    // joined record.
    for (const std::string* text : {&first, &second, &third})
        if (!IsSeparableField(*text))
            return kBadPassword;
    const FailurePolicy policy{.traced = true};
    HttpConnection connection;
    int result = kDone;
    if (!connect(connection, policy, result))
        return result;
    // Selection runs only once the server has answered the connect, and before the record below is
    // built, so that record takes the MAC address as it stands after selection.
    const int selection = SelectAdapter(_info, _adapters, _log, _window);
    if (selection != kDone)
        return selection;
    return exchange(connection, policy, "/ddns/UpdateDeviceInfo.php",
                    {{"DeviceInfo", first + "::" + second + "::" + third + "::" + _info.macAddress}});
}

} // namespace zudozivu
