/*
 * Keeps a session logged in by retrying failed logins and moving back to a preferred server when
 * one is alive. Both tasks take the session as context and queue their own successor on the
 * scheduler: a failed login queues another, and a login on a server past the first starts a
 * periodic look for a better one. _loginMutex guards the choice of what to queue, and a cleared
 * _armed ends the chain.
 */
#include "CIMSPServers.h"
#include "CRuzovure.h"

#include <utility>
#include <vector>

namespace {

// The kind of server a fail-back may return to.
constexpr int32_t kIntegrationServerType = 4;

} // namespace

void CRuzovure::ReloginTask(void* context, int32_t argument) {
    auto* session = static_cast<CRuzovure*>(context);
    const int32_t start = argument == 0 ? 1 : argument;
    std::u16string user;
    std::u16string password;
    {
        std::lock_guard lock(session->_loginMutex);
        user = session->_loginInfo.GetName();
        password = session->_loginInfo.GetPassword();
    }
    const int32_t status = session->LoginWithServers(user, password, start);

    std::lock_guard lock(session->_loginMutex);
    // The lock was not held here during the login, so _armed may have been cleared meanwhile.
    if (!session->_armed)
        return;
    if (status == kOk) {
        if (session->_currentServer > 1)
            session->_scheduler.AddTask(&CRuzovure::ServerRefreshTask, session,
                                        static_cast<uint32_t>(session->NumberProperty(7)), 0);
        return;
    }
    session->_scheduler.AddTask(&CRuzovure::ReloginTask, session,
                                static_cast<uint32_t>(session->NumberProperty(8)), 0);
}

// Returns the priority of an alive server preferred to the current one, or 0 for none. Lower
// numbers are better, and the break relies on _servers running in ascending order. With
// _currentServer 3, an alive match at priority 2 gives 2, while priority 3 is not compared.
int32_t CRuzovure::FindBetterServer(const std::vector<std::pair<std::u16string, int32_t>>& alive) {
    std::lock_guard lock(_serverListMutex);
    const int32_t current = _currentServer;
    for (const auto& [address, port] : alive) {
        for (const auto& [priority, server] : _servers) {
            if (priority >= current)
                break;
            if (server.GetAddress() == address && server.GetPort() == port)
                return priority;
        }
    }
    return 0;
}

void CRuzovure::ServerRefreshTask(void* context, int32_t) {
    auto* session = static_cast<CRuzovure*>(context);
    CIMSPServers servers;
    int32_t target = 0;
    if (session->_protocol.GetServers(servers) == kOk) {
        std::vector<std::pair<std::u16string, int32_t>> alive;
        for (const CIMSPServer& server : servers.Items()) {
            if (server.GetServerType() == kIntegrationServerType && server.GetAlived())
                alive.emplace_back(server.GetAddress(), server.GetPort());
        }
        target = session->FindBetterServer(alive);
    }

    std::lock_guard lock(session->_loginMutex);
    // A request that went unanswered ended the connection; the re-login it queued takes over.
    if (!session->_armed || !session->_loggedIn)
        return;
    if (target == 0) {
        session->_scheduler.AddTask(&CRuzovure::ServerRefreshTask, session,
                                    static_cast<uint32_t>(session->NumberProperty(7)), 0);
        return;
    }
    // Ends the connection as a logoff does, but stays armed; the one re-login goes to the target.
    session->_switching = true;
    session->_devices.clear();
    session->_transport.Disconnect(true, DISCONNECT_LOGOFF);
    session->_switching = false;
    // The queue is cleared before the re-login is added, which would otherwise be dropped with the
    // rest.
    session->_scheduler.ClearTasks();
    session->_scheduler.AddTask(&CRuzovure::ReloginTask, session, 0, target);
}
