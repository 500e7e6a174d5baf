/*
 * Replaces the exports of the registration library with versions that do no registration. Each
 * export turns its arguments into text and passes through one helper, which records the call and
 * picks the answer. Answers and records are shared by the whole process under one mutex, so a test
 * should reset them before it relies on either.
 */
#include "support/ddns/FakeZudozivu.h"

#include <map>
#include <mutex>

#include "zudozivu/Zudozivu.h"

namespace {

std::mutex mutex;
std::map<std::string, int> answers;
std::vector<std::string> recorded;

// A null argument is recorded as (null), which keeps it apart from an empty string.
std::string text(const char* value) { return value != nullptr ? value : "(null)"; }

// An answer set for the function's name wins over the default and stays in force for later calls
// until it is replaced or reset.
int called(const std::string& function, const std::string& arguments, int defaultAnswer) {
    std::lock_guard<std::mutex> guard(mutex);
    recorded.push_back(function + "(" + arguments + ")");
    const auto found = answers.find(function);
    return found != answers.end() ? found->second : defaultAnswer;
}

} // namespace

namespace fake_zudozivu {

void reset() {
    std::lock_guard<std::mutex> guard(mutex);
    answers.clear();
    recorded.clear();
}

void answer(const std::string& function, int result) {
    std::lock_guard<std::mutex> guard(mutex);
    answers[function] = result;
}

std::vector<std::string> calls() {
    std::lock_guard<std::mutex> guard(mutex);
    // Returned as a copy made under the lock, so later calls do not change what the test holds.
    return recorded;
}

} // namespace fake_zudozivu

extern "C" {

// Arguments of 1, "a", null and 0 are recorded as DDNS_InitDDNSInfo(1,a,(null),0).
int DDNS_InitDDNSInfo(int kind, const char* textOne, const char* textTwo, uintptr_t notifyWindow) {
    return called("DDNS_InitDDNSInfo",
                  std::to_string(kind) + "," + text(textOne) + "," + text(textTwo) + "," +
                      std::to_string(notifyWindow),
                  0);
}

int DDNS_SetDDNSServer(const char* domain) {
    return called("DDNS_SetDDNSServer", text(domain), 0);
}

int DDNS_RegisterDDNSInfo(const char* hostName, const char* userId, const char* password, int portOne,
                          int portTwo) {
    return called("DDNS_RegisterDDNSInfo",
                  text(hostName) + "," + text(userId) + "," + text(password) + "," + std::to_string(portOne) +
                      "," + std::to_string(portTwo),
                  0);
}

int DDNS_UpdateDDNSInfo() {
    return called("DDNS_UpdateDDNSInfo", "", 0);
}

int DDNS_RemoveDDNSInfo() {
    return called("DDNS_RemoveDDNSInfo", "", 0);
}

void DDNS_ClearDDNSInfo() {
    // The export returns nothing, so an answer set for it has no effect; the call is still
    // recorded.
    called("DDNS_ClearDDNSInfo", "", 0);
}

// A truth function: its default 1 means yes, where 0 is the default of the status functions.
int DDNS_IsValidUser(const char* userId) {
    return called("DDNS_IsValidUser", text(userId), 1);
}

int DDNS_SetDeviceLoginInfo(const char* first, const char* second, const char* third) {
    return called("DDNS_SetDeviceLoginInfo", text(first) + "," + text(second) + "," + text(third), 1);
}
}
