/*
 * Pins the text form of IMSP messages in both directions, entirely in memory. Requests are built
 * with CIMSPCommand and compared as whole strings; responses go through
 * CIMSPCommandResponse::Parse and are read back through its getters. The tests in between cover
 * the code tables, Base64, hex and content conversion that give the header and content values
 * their form. Parse returns the number of bytes consumed once a message is complete and 0 before
 * that, so its result marks where the next message starts in a stream.
 */
#include "CIMSPCommand.h"
#include "CIMSPCommandResponse.h"
#include "IMSPCodes.h"
#include "IMSPContent.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Passes the length explicitly, so a zero byte inside the text does not shorten what the parser is
// given.
uint32_t Parse(CIMSPCommandResponse& response, const std::string& text) {
    return response.Parse(text.data(), static_cast<uint32_t>(text.size()));
}

} // namespace

TEST(IMSPFramingTest, RequestTextInBothHeaderForms) {
    // Long enough to tell the number forms apart: the text header must say 412, not the hex 19c,
    // and the content must stay on one line.
    const std::string content(412, 'Q');
    EXPECT_EQ(CIMSPCommand(0, IMSP_LOGIN, 2, content).ToText(),
              "IMSP/1.0\r\nCommand: Login\r\nContentEncoding: Base64\r\nContentLength: 412\r\n"
              "Content: " +
                  content + "\r\n\r\n");
    // Field type 1 adds the FieldType line and writes the command, encoding and length as 0x with
    // eight hex digits.
    EXPECT_EQ(CIMSPCommand(1, IMSP_LOGIN, 2, "abc").ToText(),
              "IMSP/1.0\r\nFieldType: 0x00000001\r\nCommand: 0x00000002\r\n"
              "ContentEncoding: 0x00000002\r\nContentLength: 0x00000003\r\nContent: abc\r\n\r\n");
    // Empty content drops both the ContentLength and the Content line; the blank line still ends
    // the message.
    EXPECT_EQ(CIMSPCommand(1, IMSP_GETSERVERS, 2, "").ToText(),
              "IMSP/1.0\r\nFieldType: 0x00000001\r\nCommand: 0x00010004\r\n"
              "ContentEncoding: 0x00000002\r\n\r\n");
    EXPECT_EQ(CIMSPCommand(0, IMSP_PRESETMOVE, 1, "").ToText(),
              "IMSP/1.0\r\nCommand: PresetMove\r\nContentEncoding: None\r\n\r\n");
    // With one argument the command is 1 and the encoding 0. Encoding 0 has no name, so the text
    // form keeps the header with nothing after its blank.
    EXPECT_EQ(CIMSPCommand(0).ToText(), "IMSP/1.0\r\nCommand: KeepAlive\r\nContentEncoding: \r\n\r\n");
    EXPECT_EQ(CIMSPCommand(1).ToText(), "IMSP/1.0\r\nFieldType: 0x00000001\r\n"
                                        "Command: 0x00000001\r\nContentEncoding: 0x00000000\r\n\r\n");
    // Codes without a name still produce their header lines, with empty values.
    EXPECT_EQ(CIMSPCommand(0, 0x7777, 9, "").ToText(), "IMSP/1.0\r\nCommand: \r\nContentEncoding: \r\n\r\n");
    // Field type 5 gives the text form, just as 0 does.
    EXPECT_EQ(CIMSPCommand(5, IMSP_GETIPDEVICE, 2, "").ToText(),
              "IMSP/1.0\r\nCommand: GetIPDevice\r\nContentEncoding: Base64\r\n\r\n");
}

TEST(IMSPFramingTest, CommandAndEncodingNames) {
    // The last three codes have no name: 0 and 4 lie on either side of the first group, and
    // 0x10005 follows the second. They must give an empty string rather than null, because
    // EXPECT_STREQ tells the two apart.
    const std::pair<int32_t, const char*> commands[] = {{1, "KeepAlive"},
                                                        {2, "Login"},
                                                        {3, "ReportEvent"},
                                                        {0x10000, "GetIPDevices"},
                                                        {0x10001, "GetIPDevice"},
                                                        {0x10002, "GetCameras"},
                                                        {0x10003, "GetCameraStatus"},
                                                        {0x10004, "GetServers"},
                                                        {0x20000, "PresetMove"},
                                                        {0, ""},
                                                        {4, ""},
                                                        {0x10005, ""}};
    for (const auto& [code, name] : commands)
        EXPECT_STREQ(CommandName(code), name) << code;
    EXPECT_STREQ(ContentEncodingName(1), "None");
    EXPECT_STREQ(ContentEncodingName(2), "Base64");
    EXPECT_STREQ(ContentEncodingName(0), "");
}

TEST(IMSPFramingTest, Base64) {
    // Covers each padding case: one left-over byte gives two pad signs, two give one, three give
    // none. The last entry needs its explicit length of 4 to keep the zero byte in the middle.
    const std::pair<std::string, std::string> encoded[] = {
        {"", ""},        {"a", "YQ=="},        {"ab", "YWI="},
        {"abc", "YWJj"}, {"abcd", "YWJjZA=="}, {std::string("\xff\xfe\x00\x01", 4), "//4AAQ=="}};
    for (const auto& [bytes, text] : encoded) {
        EXPECT_EQ(Base64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), text);
        const std::vector<uint8_t> decoded = Base64Decode(text);
        EXPECT_EQ(std::string(decoded.begin(), decoded.end()), bytes) << text;
    }
    // Decoding ends at the first character outside the alphabet, including a pad sign, and keeps
    // the whole bytes gathered so far. "YW I=" stops at the blank with 12 bits, which make one
    // byte, "a"; a lone "Y" holds 6 bits and gives nothing.
    const std::pair<std::string, std::string> decoded[] = {
        {"YW I=", "a"},     {"YWJj\r\nZA==", "abc"}, {"Y", ""},     {"YWJjZ", "abc"},
        {"YWJjZA", "abcd"}, {"YWJjZGU", "abcde"},    {"=YWJj", ""}, {"YQ==YWJj", "a"}};
    for (const auto& [text, bytes] : decoded) {
        const std::vector<uint8_t> out = Base64Decode(text);
        EXPECT_EQ(std::string(out.begin(), out.end()), bytes) << text;
    }
}

TEST(IMSPFramingTest, ParseHex) {
    // The results fit a 32-bit value that shifts by four bits per character, a non-hex character
    // counting as 0. So "1g" is 1 * 16 + 0 = 0x10, the x in "0x10" does no harm, and the leading 1
    // of "100000000" is shifted out.
    const std::pair<std::string, int32_t> cases[] = {
        {"000001f4", 500}, {"1F4", 500}, {"ffffffff", -1}, {"7fffffff", 0x7fffffff},
        {"", 0},           {"1g", 0x10}, {"0x10", 0x10},   {"100000000", 0}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ParseHex(text), value) << text;
}

TEST(IMSPFramingTest, ContentEncodings) {
    // Base64 of the UTF-16LE units, without byte-order mark or terminating zero.
    EXPECT_EQ(EncodeContent(u"A\u00e9", 2), "QQDpAA==");
    // Encodings 1 and 0 trim surrounding white space and give UTF-8.
    EXPECT_EQ(EncodeContent(u"  <a/>\r\n", 1), "<a/>");
    EXPECT_EQ(EncodeContent(u" \uc548 ", 0), "\xec\x95\x88");
    EXPECT_EQ(EncodeContent(u"", 2), "");
    EXPECT_EQ(EncodeContent(u"", 1), "");
    // Base64 response content reads as narrow text up to its first zero byte.
    EXPECT_EQ(DecodeContent(2, Base64Encode(reinterpret_cast<const uint8_t*>("\xc3\xa9x\0y"), 5)),
              u"\u00e9x");
    EXPECT_EQ(DecodeContent(1, "\xec\x95\x88"), u"\uc548");
    // An encoding without a name is read as plain text.
    EXPECT_EQ(DecodeContent(7, "plain"), u"plain");
}

TEST(IMSPFramingTest, ParseReadsACompleteResponse) {
    const std::string text = "IMSP/1.0\r\n200 OK\r\nContentEncoding: None\r\nContentLength: 3\r\n"
                             "Content: abc\r\n\r\n";
    CIMSPCommandResponse response;
    EXPECT_EQ(Parse(response, text), text.size());
    EXPECT_TRUE(response.IsComplete());
    EXPECT_EQ(response.GetFirstLine(), "IMSP/1.0");
    EXPECT_EQ(response.GetStatus(), 200);
    EXPECT_EQ(response.GetContentEncoding(), 1);
    EXPECT_EQ(response.GetContentLength(), 3);
    EXPECT_EQ(response.GetContent(), "abc");
    // The offset counts from the start of the text given to Parse, not from the Content header.
    EXPECT_EQ(response.GetContentOffset(), static_cast<int32_t>(text.find("abc")));

    // Without the final CR LF the closing blank line is missing, so Parse reports 0, yet the
    // fields read so far are already filled in. Filled getters therefore do not prove a complete
    // message; IsComplete does.
    CIMSPCommandResponse partial;
    EXPECT_EQ(Parse(partial, text.substr(0, text.size() - 2)), 0u);
    EXPECT_FALSE(partial.IsComplete());
    EXPECT_EQ(partial.GetStatus(), 200);
    EXPECT_EQ(partial.GetContent(), "abc");
}

TEST(IMSPFramingTest, ParseCountsEveryByteItConsumed) {
    struct Case {
        std::string message;
        std::string following;
    };
    // Trimmed blanks still count as consumed. A line may end in a bare LF, and empty lines made of
    // a bare LF are skipped but counted. A CR at the start of a line ends the message, even as the
    // very first byte or with no LF after it, which is why "\r\n" alone is complete.
    const Case cases[] = {
        {"IMSP/1.0\r\n200 OK\r\nContentLength: 3  \r\nContent: abc \t \r\n\r\n", "IMSP/1.0\r\n"},
        {"IMSP/1.0\n200 OK\nContentEncoding: None\nContent: x\n\r\n", "garbage"},
        {"\n\nIMSP/1.0\r\n\n\n200 OK\r\n\r\n", "\r\n"},
        {"\r\n", "IMSP/1.0\r\n"},
        {"IMSP/1.0\r\n200 OK\r\n\r", ""},
    };
    for (const Case& c : cases) {
        CIMSPCommandResponse response;
        EXPECT_EQ(Parse(response, c.message + c.following), c.message.size()) << c.message;
        EXPECT_TRUE(response.IsComplete());
    }
}

TEST(IMSPFramingTest, ParseStopsAtTheFirstZeroByte) {
    // The length is 10 + 8 + 1 + 4 = 23; without it the string would end before the zero byte. The
    // blank line lies behind that byte, so the message never completes, though the status is
    // already read.
    const std::string text("IMSP/1.0\r\n200 OK\r\n\0\r\n\r\n", 23);
    CIMSPCommandResponse response;
    EXPECT_EQ(Parse(response, text), 0u);
    EXPECT_EQ(response.GetStatus(), 200);
}

TEST(IMSPFramingTest, ParseHeaderRules) {
    struct Case {
        std::string headers;
        int32_t status, fieldType, encoding, length;
        std::string content;
    };
    // FieldType 0x00000001 switches the later values to hex, so 0x000001f4 is 500; a plain "1" is
    // not recognised and the length stays decimal. Names are case-sensitive, and an unknown
    // encoding name leaves the earlier one in place. Too large a length is clamped to 2147483647.
    // The blank line ends the message, not the length: the first row declares 500 bytes and has
    // none. A repeated Content header appends without a separator.
    const Case cases[] = {
        {"200 OK\r\nFieldType: 0x00000001\r\nContentLength: 0x000001f4\r\n", 200, 1, 0, 500, ""},
        {"200 OK\r\nFieldType: 0x00000001\r\nContentEncoding: 0x00000002\r\n", 200, 1, 2, 0, ""},
        {"200 OK\r\nFieldType: 0x00000001\r\nContentEncoding: 0x\r\n", 200, 1, 0, 0, ""},
        {"200 OK\r\nFieldType: 1\r\nContentLength: 12\r\n", 200, 0, 0, 12, ""},
        {"200 OK\r\nContentEncoding: Base64\r\nContentEncoding: base64\r\n", 200, 0, 2, 0, ""},
        {"200 OK\r\ncontentlength: 5\r\n", 200, 0, 0, 0, ""},
        // A status line must hold a blank; one that starts with no number is tried again.
        {"200\r\nOK 100\r\n404 Not Found\r\n", 404, 0, 0, 0, ""},
        {"  201 Created\r\n", 0, 0, 0, 0, ""},
        {"200 OK\r\nContentLength: 99999999999\r\n", 200, 0, 0, 2147483647, ""},
        {"200 OK\r\nContentLength: x\r\n", 200, 0, 0, 0, ""},
        // Further content lines are joined with CR LF, but only once a length is known.
        {"200 OK\r\nContent: a\r\nb\r\n", 200, 0, 0, 0, "a"},
        {"200 OK\r\nContentLength: 9\r\nContent: a\r\nb:c\r\nd  \r\n", 200, 0, 0, 9, "a\r\nb:c\r\nd"},
        {"200 OK\r\nContentLength: 2\r\nContent: a\r\nContent: b\r\n", 200, 0, 0, 2, "ab"},
    };
    for (const Case& c : cases) {
        CIMSPCommandResponse response;
        const std::string text = "IMSP/1.0\r\n" + c.headers + "\r\n";
        EXPECT_EQ(Parse(response, text), text.size()) << c.headers;
        EXPECT_EQ(response.GetStatus(), c.status) << c.headers;
        EXPECT_EQ(response.GetFieldType(), c.fieldType) << c.headers;
        EXPECT_EQ(response.GetContentEncoding(), c.encoding) << c.headers;
        EXPECT_EQ(response.GetContentLength(), c.length) << c.headers;
        EXPECT_EQ(response.GetContent(), c.content) << c.headers;
    }
}

TEST(IMSPFramingTest, ClearReturnsToTheConstructedState) {
    CIMSPCommandResponse response;
    // Fills the fields with non-zero values first, so the checks below show what Clear resets.
    Parse(response, "IMSP/1.0\r\n200 OK\r\nContentLength: 1\r\nContent: x\r\n\r\n");
    response.Clear();
    EXPECT_FALSE(response.IsComplete());
    EXPECT_EQ(response.GetFirstLine(), "");
    EXPECT_EQ(response.GetStatus(), 0);
    EXPECT_EQ(response.GetContentLength(), 0);
    EXPECT_EQ(response.GetContentOffset(), 0);
    EXPECT_EQ(response.GetContent(), "");
}
