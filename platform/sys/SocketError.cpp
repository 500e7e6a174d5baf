/*
 * Translates Linux errno values and getaddrinfo results into Windows Sockets numbers, and those
 * numbers back into text. Two constant tables carry both directions: going to a socket code takes
 * the first row with the system value, while going back to text takes only the row marked primary.
 * Values without a row are handled by each caller, as a pass-through, a general failure or an
 * empty text. Text for US English is made under a temporary switch of the calling thread's locale,
 * so other threads keep theirs.
 */
#include "platform/sys/SocketError.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <netdb.h>

namespace platform::sys {

namespace {

// One row per system value. A socket code that several values share is looked up backwards (for its
// text) through the row marked primary.
struct ErrorRow {
    int system;
    int32_t socket;
    bool primary;
};

// Row order matters where a system value appears twice: EINPROGRESS stands first with
// WSAEWOULDBLOCK, so errno yields 10035, while its second, primary row gives code 10036 its text.
constexpr ErrorRow errnoRows[] = {
    {EINTR, WSAEINTR, true},
    {EBADF, WSAEBADF, true},
    {EACCES, WSAEACCES, true},
    {EPERM, WSAEACCES, false},
    {EFAULT, WSAEFAULT, true},
    {EINVAL, WSAEINVAL, true},
    {EMFILE, WSAEMFILE, true},
    {ENFILE, WSAEMFILE, false},
    {EWOULDBLOCK, WSAEWOULDBLOCK, true},
    // A non-blocking connect under way is reported as would-block, as the suite expects of it.
    {EINPROGRESS, WSAEWOULDBLOCK, false},
    {EINPROGRESS, WSAEINPROGRESS, true},
    {EALREADY, WSAEALREADY, true},
    {ENOTSOCK, WSAENOTSOCK, true},
    {EDESTADDRREQ, WSAEDESTADDRREQ, true},
    {EMSGSIZE, WSAEMSGSIZE, true},
    {EPROTOTYPE, WSAEPROTOTYPE, true},
    {ENOPROTOOPT, WSAENOPROTOOPT, true},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT, true},
    {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT, true},
    {EOPNOTSUPP, WSAEOPNOTSUPP, true},
    {EPFNOSUPPORT, WSAEPFNOSUPPORT, true},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT, true},
    {EADDRINUSE, WSAEADDRINUSE, true},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL, true},
    {ENETDOWN, WSAENETDOWN, true},
    {ENETUNREACH, WSAENETUNREACH, true},
    {ENETRESET, WSAENETRESET, true},
    {ECONNABORTED, WSAECONNABORTED, true},
    {ECONNRESET, WSAECONNRESET, true},
    // Sending to a peer that has gone.
    {EPIPE, WSAECONNRESET, false},
    {ENOBUFS, WSAENOBUFS, true},
    {ENOMEM, WSAENOBUFS, false},
    {EISCONN, WSAEISCONN, true},
    {ENOTCONN, WSAENOTCONN, true},
    {ESHUTDOWN, WSAESHUTDOWN, true},
    {ETOOMANYREFS, WSAETOOMANYREFS, true},
    {ETIMEDOUT, WSAETIMEDOUT, true},
    {ECONNREFUSED, WSAECONNREFUSED, true},
    {ELOOP, WSAELOOP, true},
    {ENAMETOOLONG, WSAENAMETOOLONG, true},
    {EHOSTDOWN, WSAEHOSTDOWN, true},
    {EHOSTUNREACH, WSAEHOSTUNREACH, true},
    {ENOTEMPTY, WSAENOTEMPTY, true},
    {EUSERS, WSAEUSERS, true},
    {EDQUOT, WSAEDQUOT, true},
    {ESTALE, WSAESTALE, true},
    {EREMOTE, WSAEREMOTE, true},
};

// Rows whose code already has a primary row in errnoRows are not primary here, since textOf
// searches that table first: EAI_MEMORY becomes 10055, whose text is that of ENOBUFS.
constexpr ErrorRow lookupRows[] = {
    {EAI_NONAME, WSAHOST_NOT_FOUND, true},
    {EAI_AGAIN, WSATRY_AGAIN, true},
    {EAI_FAIL, WSANO_RECOVERY, true},
    {EAI_NODATA, WSANO_DATA, true},
    // The host exists but has no IPv4 address.
    {EAI_ADDRFAMILY, WSANO_DATA, false},
    {EAI_SERVICE, WSATYPE_NOT_FOUND, true},
    {EAI_FAMILY, WSAEAFNOSUPPORT, false},
    {EAI_SOCKTYPE, WSAESOCKTNOSUPPORT, false},
    {EAI_BADFLAGS, WSAEINVAL, false},
    {EAI_OVERFLOW, WSAEINVAL, false},
    {EAI_MEMORY, WSAENOBUFS, false},
};

template <size_t N> const ErrorRow* bySystem(const ErrorRow (&rows)[N], int system) {
    for (const ErrorRow& row : rows) {
        if (row.system == system) {
            return &row;
        }
    }
    return nullptr;
}

template <size_t N> const ErrorRow* bySocket(const ErrorRow (&rows)[N], int32_t socket) {
    for (const ErrorRow& row : rows) {
        if (row.socket == socket && row.primary) {
            return &row;
        }
    }
    return nullptr;
}

std::string errnoText(int error) {
    char text[256];
    // GNU strerror_r answers a pointer that may or may not be the buffer.
    const char* message = strerror_r(error, text, sizeof text);
    if (!message || std::strncmp(message, "Unknown error", 13) == 0) {
        return "";
    }
    // The return copies the text into a string, since the pointer may lead into the local buffer.
    return message;
}

std::string textOf(int32_t code) {
    if (const ErrorRow* row = bySocket(errnoRows, code)) {
        return errnoText(row->system);
    }
    if (const ErrorRow* row = bySocket(lookupRows, code)) {
        return gai_strerror(row->system);
    }
    // Undoes the pass-through of socketErrorFromErrno: an errno without a row, such as ENOENT (2),
    // kept its own number and is looked up directly.
    if (code > 0 && code < 10000) {
        return errnoText(code);
    }
    return "";
}

// Switches the calling thread to the "C" locale for as long as it lives.
class EnglishScope {
public:
    // uselocale returns the locale it replaces, which the destructor puts back.
    EnglishScope() : _previous(uselocale(englishLocale())) {}
    EnglishScope(const EnglishScope&) = delete;
    EnglishScope& operator=(const EnglishScope&) = delete;
    ~EnglishScope() { uselocale(_previous); }

private:
    static locale_t englishLocale() {
        // Built once, on first use, and never freed, so later scopes on any thread share it.
        static const locale_t english = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        return english;
    }

    locale_t _previous;
};

} // namespace

int32_t socketErrorFromErrno(int error) {
    const ErrorRow* row = bySystem(errnoRows, error);
    return row ? row->socket : error;
}

int32_t socketErrorFromLookup(int result) {
    // errno holds the real cause here, so call this before anything else can overwrite it.
    if (result == EAI_SYSTEM) {
        return socketErrorFromErrno(errno);
    }
    // A result missing from the table counts as an unrecoverable lookup failure, 11003.
    const ErrorRow* row = bySystem(lookupRows, result);
    return row ? row->socket : WSANO_RECOVERY;
}

int32_t lastSocketError() {
    return socketErrorFromErrno(errno);
}

std::string socketErrorText(int32_t code, TextLanguage language) {
    if (language == TextLanguage::UsEnglish) {
        // The result is built before the scope ends, so the locale is restored only after the text
        // is fetched.
        EnglishScope english;
        return textOf(code);
    }
    return textOf(code);
}

} // namespace platform::sys
