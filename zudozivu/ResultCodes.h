#pragma once

namespace zudozivu {

// Result codes of the exported functions; any other non-zero value is the provider's own error number.
constexpr int kDone = 0;
constexpr int kNoMacForUpdate = 14;
constexpr int kNoHostName = 15;
constexpr int kConnectionFailed = 16;
constexpr int kNoEthernetAdapter = 17;
constexpr int kNoDomain = 18;
constexpr int kNameNotResolved = 19;
constexpr int kSendFailed = 20;
constexpr int kBadHostName = 21;
constexpr int kBadPassword = 22;
constexpr int kTooSoon = 23;

// Window messages to the notify window.
constexpr unsigned kReachabilityMessage = 2034; // wParam 1 reachable, 0 not
constexpr unsigned kRegistrationMessage = 2043; // lParam: the result message text

} // namespace zudozivu
