/*
 * Posts the update as a base64 form and turns the numbered error words of the reply into
 * DdnsException codes. The row position in OUTCOMES links the two halves: updateReplyCode returns
 * it and receiveUpdateReplay uses it as an index. The password comes from the settings store, not
 * from the caller.
 */
#include "protocol/ddns/OaktClient.h"

#include <cstring>

#include "appdata/AbstractSetup.h"
#include "appdata/SetupKeys.h"
#include "basekit/DebugOutput.h"
#include "basekit/FormatableBuffer.h"
#include "protocol/ddns/DdnsException.h"
#include "protocol/ddns/DdnsExchange.h"

namespace {

constexpr const char* CUSTOMER_CODE = "Oakt";
constexpr const char* UPDATE_PATH = "/cgi-bin/ddns.cgi";

// The code and message are read only when success is false, so the rows that succeed leave the
// message null.
struct ReplyOutcome {
    const char* word;
    bool success;
    int32_t code;
    const char* message;
};

// By reply number; the words are searched from the last row back, so that "ERROR: -11" and "ERROR: -12"
// are found before "ERROR: -1".
constexpr ReplyOutcome OUTCOMES[] = {
    {"OK", true, 0, nullptr},
    {"ERROR: -1", false, DdnsException::AUTHORIZATION_FAILURE, "Incorrect Password"},
    {"ERROR: -2", true, 0, nullptr},
    {"ERROR: -3", false, DdnsException::WRONG_HOSTNAME, "Not Used Domain Name"},
    {"ERROR: -4", false, DdnsException::DUPLICATION, "Frequent Requests"},
    {"ERROR: -11", false, DdnsException::SERVER_FAILURE, "Server Database Error"},
    {"ERROR: -12", false, DdnsException::WRONG_PRODUCT_ID, "MAC Address OUI Error"},
    {"ERROR: -99", false, 7, "Etc Error"},
};
constexpr int32_t OUTCOME_COUNT = static_cast<int32_t>(std::size(OUTCOMES));

} // namespace

// The other clients hand the table's check-IP server to the base class; this one hands it the
// server of PROVIDER_DVR_NAME.
OaktClient::OaktClient(const ProviderTable& table, AbstractSetup& settings)
    : DynDnsClient(PROVIDER_OAKT, table, table.entry(PROVIDER_DVR_NAME).server), _settings(settings) {}

void OaktClient::sendExternalIpRequest(SocketChannel* channel) {
    sendCheckIpRequest(*channel, "/checkip.html");
}

// The caller's arguments are ignored: the form holds only the customer code, the stored password
// and the hardware address.
void OaktClient::sendUpdateRequest(SocketChannel& channel, const UpdateArguments&) {
    const std::string password = _settings.getText(kSetupOaktPassword, kSetupOaktPasswordDefault);
    const std::string mac = macText(macAddress(), "%02X", "");
    FormatableBuffer<4096> form("t=%s&passwd=%s&mac=%s", CUSTOMER_CODE, password.c_str(), mac.c_str());
    const std::string body = base64Text(form.getString());
    RequestWriter writer(channel);
    writer.send("POST %s HTTP/1.1\r\n", UPDATE_PATH);
    writer.send("HOST: %s\r\n", serverHost());
    writer.send("content-type: text/plain\r\n");
    // Counts the encoded text, not the form: 10 form bytes become 16 in padded base64.
    writer.send("content-length: %d\r\n", static_cast<int>(body.size()));
    writer.send("\r\n");
    sendAll(channel, body.data(), body.size());
}

void OaktClient::receiveUpdateReplay(SocketChannel& channel) {
    const std::string reply = readHttpReply(channel);
    debugPrintln("################# DDNS Received Message #################");
    debugPrintln("%s", reply.c_str());
    debugPrintln("#########################################################");
    // The reply is logged before this check, so a refused one shows up in the debug output too.
    requireStatusOk(reply);
    const int32_t number = updateReplyCode(reply.c_str());
    // Catches the -1 of a reply without a known word, which would otherwise index before the
    // table.
    if (number < 0 || number >= OUTCOME_COUNT) {
        THROW_DDNS(DdnsException::INTERNAL_ERROR);
    }
    const ReplyOutcome& outcome = OUTCOMES[number];
    if (!outcome.success) {
        throw DdnsException(EXCEPTION_SITE(DdnsException), outcome.code, outcome.message);
    }
}

int32_t OaktClient::updateReplyCode(const char* reply) {
    // The search starts at this header because a status line such as "HTTP/1.1 200 OK" holds the
    // word "OK" itself and would pass for success.
    const char* content = std::strstr(reply, "Content-Type");
    if (content == nullptr) {
        return -1;
    }
    // The result is the row, not the provider's number: "ERROR: -12" gives 6 and "ERROR: -2" gives
    // 2, which counts as success. "OK" in row 0 is tried last, so it counts only when no error
    // word is found.
    for (int32_t number = OUTCOME_COUNT - 1; number >= 0; --number) {
        if (std::strstr(content, OUTCOMES[number].word) != nullptr) {
            return number;
        }
    }
    return -1;
}

const char* OaktClient::errorText(int32_t code) {
    static const char* const words[] = {"Internal Error",        "Frequent Requests",   "Server Database Error",
                                        "Incorrect Password",    "Not Used Domain Name", "MAC Address OUI Error"};
    // The 7 of the "ERROR: -99" row lies outside the words and ends here.
    if (code < 0 || code >= static_cast<int32_t>(std::size(words))) {
        return "Etc Error";
    }
    return words[code];
}
