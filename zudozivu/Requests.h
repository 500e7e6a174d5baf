#pragma once

#include "FormPost.h"
#include "HttpConnection.h"
#include "NetworkAdapter.h"

#include <string>

namespace zudozivu {

struct DDNSInfo;
struct LibrarySettings;
class LogFile;
class NotifyWindow;

// The provider's reply grammar, applied to the text after the reply's last line feed. A success
// fills the result message and sends it to the notify window as message 2043.
int ParseReply(const std::string& lastLine, DDNSInfo& info, const NotifyWindow& window);

// The five form posts to the provider's web server, one connection each.
class Requests {
public:
    Requests(DDNSInfo& info, const LibrarySettings& settings, LogFile& log, const NotifyWindow& window,
             AdapterSource adapters);

    int RegisterHost();
    int UpdateHost();
    int RemoveHost();
    int CheckUser(const std::string& userId);
    int UpdateDeviceInfo(const std::string& first, const std::string& second, const std::string& third);

private:
    // How each request answers the failures of a connection.
    struct FailurePolicy {
        bool logged = false; // socket, name and send failures go to the log file
        bool traced = false; // socket, name and connect failures go to standard error
    };
    // Opens the connection; on failure answers the request's code in `result`.
    bool connect(HttpConnection& connection, const FailurePolicy& policy, int& result);
    // Sends the post and reads the reply on an open connection.
    int exchange(HttpConnection& connection, const FailurePolicy& policy, const std::string& path,
                 const std::vector<FormPart>& parts);
    int post(const FailurePolicy& policy, const std::string& path, const std::vector<FormPart>& parts);

    DDNSInfo& _info;
    const LibrarySettings& _settings;
    LogFile& _log;
    const NotifyWindow& _window;
    AdapterSource _adapters;
};

} // namespace zudozivu
