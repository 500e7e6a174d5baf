/*
 * Gives the registration object a C interface. Each function wraps one method call in a lambda and
 * passes it to a common wrapper, which fetches the process-wide object, runs the call and turns an
 * exception into a fixed return value plus a line of debug output. Functions that return result
 * codes fail with the connection-failed code, and the yes/no functions fail with 0.
 */
#include "Registration.h"
#include "ResultCodes.h"
#include "Zudozivu.h"

#include "platform/sys/DebugSink.h"

// No exception leaves the library: a failure inside turns into the failure code of the function.
namespace {

// Result is deduced from the failure value, so the operation's return value must convert to that
// type.
template <class Result, class Operation> Result guarded(Result failure, Operation operation) {
    try {
        // Fetching the instance inside the try also covers its construction on first use; if that
        // throws, the next call constructs it again.
        return operation(zudozivu::Registration::instance());
    } catch (const std::exception& error) {
        platform::sys::debugOutput((std::string("Zudozivu: ") + error.what() + "\n").c_str());
    } catch (...) {
        platform::sys::debugOutput("Zudozivu: unexpected failure\n");
    }
    return failure;
}

constexpr int kFailure = zudozivu::kConnectionFailed;

} // namespace

extern "C" {

int DDNS_InitDDNSInfo(int kind, const char* textOne, const char* textTwo, uintptr_t notifyWindow) {
    return guarded(kFailure, [&](auto& r) { return r.InitDDNSInfo(kind, textOne, textTwo, notifyWindow); });
}

int DDNS_SetDDNSServer(const char* domain) {
    return guarded(kFailure, [&](auto& r) { return r.SetDDNSServer(domain); });
}

int DDNS_RegisterDDNSInfo(const char* hostName, const char* userId, const char* password, int portOne,
                          int portTwo) {
    return guarded(kFailure,
                   [&](auto& r) { return r.RegisterDDNSInfo(hostName, userId, password, portOne, portTwo); });
}

int DDNS_UpdateDDNSInfo() {
    return guarded(kFailure, [](auto& r) { return r.UpdateDDNSInfo(); });
}

int DDNS_RemoveDDNSInfo() {
    return guarded(kFailure, [](auto& r) { return r.RemoveDDNSInfo(); });
}

void DDNS_ClearDDNSInfo() {
    // The wrapper needs a value to return, so the lambda supplies a 0 that is then dropped.
    guarded(0, [](auto& r) {
        r.ClearDDNSInfo();
        return 0;
    });
}

int DDNS_IsValidUser(const char* userId) {
    return guarded(0, [&](auto& r) { return r.IsValidUser(userId) ? 1 : 0; });
}

int DDNS_SetDeviceLoginInfo(const char* first, const char* second, const char* third) {
    return guarded(0, [&](auto& r) { return r.SetDeviceLoginInfo(first, second, third) ? 1 : 0; });
}
}
