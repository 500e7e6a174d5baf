/*
 * Tests the XML form of the data objects that the protocol exchanges, through CXML::ToXml and
 * CXML::FromXml. Some tests compare the written text literally; others write an object, read it
 * into a new one and compare the fields, and pass the encoded bytes to xmllint as an independent
 * judge. The rest feed hand-written XML to the reader, to fix what happens to an object that
 * already holds values when elements are missing, reordered, misnamed or broken.
 */
#include "AnsiText.h"
#include "CIMSPEventInfo.h"
#include "CIMSPIPDevices.h"
#include "CIMSPLoginInfo.h"
#include "CIMSPPresetInfo.h"
#include "CIMSPServers.h"
#include "CIMSPTargetDevice.h"
#include "CXML.h"
#include "IMSPContent.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace {

// Mixes characters that XML must escape with ones that take two, three and four bytes in UTF-8.
// The last is a surrogate pair in UTF-16, so handling the text by single units would show.
const std::u16string kAwkward = u"a&b<c>d \u00e9\uc548\U0001F600";
// Odd and larger than 2^53, so a path through a 32-bit integer or a double would change it. The
// tests also use it negated.
constexpr int64_t kBigId = 81985529216486895; // 0x0123456789ABCDEF

// The fixed values differ from 0, empty and false, which the reader stores for a missing element;
// a field lost on the way would otherwise still compare equal.
CIMSPIPDevice Device(int64_t id, const std::u16string& name) {
    CIMSPIPDevice device;
    device.SetDeviceID(id);
    device.SetDeviceName(name);
    device.SetManufacturerName(u"Maker " + kAwkward);
    device.SetModelName(u"M-1");
    device.SetAddress(u"10.0.0.7");
    device.SetPort(10101);
    device.SetSearchPort(-1);
    device.SetLoginName(u"admin");
    device.SetPassword(u"p<&>w");
    device.SetVideoInCount(16);
    device.SetAudioInCount(4);
    device.SetAudioOutCount(1);
    device.SetSensorCount(8);
    device.SetRelayCount(2);
    device.SetDescription(kAwkward);
    device.SetEnabled(true);
    return device;
}

// Compares getter by getter, so a failure shows which field differs and the rest are still
// checked. A field newly set in Device has to be compared here too, or its round trip goes
// untested.
void ExpectSameDevice(const CIMSPIPDevice& a, const CIMSPIPDevice& b) {
    EXPECT_EQ(a.GetDeviceID(), b.GetDeviceID());
    EXPECT_EQ(a.GetDeviceName(), b.GetDeviceName());
    EXPECT_EQ(a.GetManufacturerName(), b.GetManufacturerName());
    EXPECT_EQ(a.GetModelName(), b.GetModelName());
    EXPECT_EQ(a.GetAddress(), b.GetAddress());
    EXPECT_EQ(a.GetPort(), b.GetPort());
    EXPECT_EQ(a.GetSearchPort(), b.GetSearchPort());
    EXPECT_EQ(a.GetLoginName(), b.GetLoginName());
    EXPECT_EQ(a.GetPassword(), b.GetPassword());
    EXPECT_EQ(a.GetVideoInCount(), b.GetVideoInCount());
    EXPECT_EQ(a.GetAudioInCount(), b.GetAudioInCount());
    EXPECT_EQ(a.GetAudioOutCount(), b.GetAudioOutCount());
    EXPECT_EQ(a.GetSensorCount(), b.GetSensorCount());
    EXPECT_EQ(a.GetRelayCount(), b.GetRelayCount());
    EXPECT_EQ(a.GetDescription(), b.GetDescription());
    EXPECT_EQ(a.GetEnabled(), b.GetEnabled());
}

CIMSPServer Server(int64_t id, bool alive) {
    CIMSPServer server;
    server.SetServerID(id);
    server.SetServerType(3);
    server.SetAddress(kAwkward);
    server.SetPort(7000);
    server.SetAlived(alive);
    return server;
}

// xmllint's verdict on the document as it travels: Base64 of its UTF-16LE text.
bool XmllintAccepts(const ISerializable& document) {
    const std::vector<uint8_t> bytes = Base64Decode(EncodeContent(CXML::ToXml(document), 2));
    // mkstemp overwrites the six X characters in place, so this has to be a writable array.
    char path[] = "/tmp/ims-document-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return false;
    // A short write counts as a failure; xmllint would otherwise judge a cut document.
    const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    const std::string command = std::string(XMLLINT_PROGRAM) + " --noout " + path + " 2>&1";
    // After a failed write the -1 makes the result false without an early return, so the temporary
    // file is still removed.
    const int status = written ? std::system(command.c_str()) : -1;
    unlink(path);
    return status == 0;
}

// Reads into a default-built object, so the written values can reach it only through the XML. The
// check is EXPECT_TRUE because ASSERT_TRUE contains a return without a value, which won't compile
// here.
template <typename Document> Document ReadBack(const Document& written) {
    Document read;
    EXPECT_TRUE(CXML::FromXml(CXML::ToXml(written), read));
    return read;
}

} // namespace

TEST(CIMSPDocumentsTest, LoginInfoText) {
    CIMSPLoginInfo login;
    login.SetName(u"U");
    login.SetPassword(u"P");
    login.SetHostType(u"CMS");
    EXPECT_EQ(CXML::ToXml(login), u"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n"
                                  u"<LoginInfo>\r\n"
                                  u"\t<Name>U</Name>\r\n"
                                  u"\t<Password>P</Password>\r\n"
                                  u"\t<HostType>CMS</HostType>\r\n"
                                  u"</LoginInfo>\r\n");
}

// The items are indented by one tab and their fields by two, where a single document has its
// fields at one.
TEST(CIMSPDocumentsTest, ListTextNestsOneLevelMore) {
    CIMSPServers servers;
    servers.Items() = {Server(1, true), Server(-2, false)};
    servers.Items()[0].SetAddress(u"a");
    servers.Items()[1].SetAddress(u"b");
    EXPECT_EQ(CXML::ToXml(servers),
              u"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n"
              u"<Servers>\r\n"
              u"\t<Server>\r\n"
              u"\t\t<ServerID>1</ServerID>\r\n\t\t<ServerType>3</ServerType>\r\n"
              u"\t\t<Address>a</Address>\r\n\t\t<Port>7000</Port>\r\n\t\t<Alived>true</Alived>\r\n"
              u"\t</Server>\r\n"
              u"\t<Server>\r\n"
              u"\t\t<ServerID>-2</ServerID>\r\n\t\t<ServerType>3</ServerType>\r\n"
              u"\t\t<Address>b</Address>\r\n\t\t<Port>7000</Port>\r\n\t\t<Alived>false</Alived>\r\n"
              u"\t</Server>\r\n"
              u"</Servers>\r\n");
}

TEST(CIMSPDocumentsTest, EveryDocumentRoundTripsAndXmllintAcceptsIt) {
    CIMSPLoginInfo login;
    login.SetName(kAwkward);
    login.SetPassword(u"<&>");
    login.SetHostType(u"CMS");
    const CIMSPLoginInfo loginRead = ReadBack(login);
    EXPECT_EQ(loginRead.GetName(), kAwkward);
    EXPECT_EQ(loginRead.GetPassword(), u"<&>");
    EXPECT_EQ(loginRead.GetHostType(), u"CMS");
    EXPECT_TRUE(XmllintAccepts(login));

    const CIMSPIPDevice device = Device(kBigId, kAwkward);
    ExpectSameDevice(ReadBack(device), device);
    EXPECT_TRUE(XmllintAccepts(device));

    CIMSPIPDevices devices;
    // Positive, negative and zero ids check the sign and the order of the items as well.
    devices.Items() = {Device(kBigId, u"one"), Device(-kBigId, u"two"), Device(0, u"three")};
    const CIMSPIPDevices devicesRead = ReadBack(devices);
    ASSERT_EQ(devicesRead.Items().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        ExpectSameDevice(devicesRead.Items()[i], devices.Items()[i]);
    EXPECT_TRUE(XmllintAccepts(devices));

    CIMSPEventInfo event;
    event.SetDeviceID(-kBigId);
    event.SetDeviceAddress(u"10.1.2.3");
    event.SetEventType(u"Motion");
    event.SetEventDateTime(u"2026/12/26 21:05:09");
    event.SetDescription(kAwkward);
    const CIMSPEventInfo eventRead = ReadBack(event);
    EXPECT_EQ(eventRead.GetDeviceID(), -kBigId);
    EXPECT_EQ(eventRead.GetDeviceAddress(), u"10.1.2.3");
    EXPECT_EQ(eventRead.GetEventType(), u"Motion");
    EXPECT_EQ(eventRead.GetEventDateTime(), u"2026/12/26 21:05:09");
    EXPECT_EQ(eventRead.GetDescription(), kAwkward);
    EXPECT_TRUE(XmllintAccepts(event));

    CIMSPTargetDevice target;
    target.SetDeviceID(kBigId);
    target.SetAddress(kAwkward);
    const CIMSPTargetDevice targetRead = ReadBack(target);
    EXPECT_EQ(targetRead.GetDeviceID(), kBigId);
    EXPECT_EQ(targetRead.GetAddress(), kAwkward);
    EXPECT_TRUE(XmllintAccepts(target));

    CIMSPPresetInfo preset;
    preset.SetDeviceID(kBigId);
    preset.SetNumber(-7);
    const CIMSPPresetInfo presetRead = ReadBack(preset);
    EXPECT_EQ(presetRead.GetDeviceID(), kBigId);
    EXPECT_EQ(presetRead.GetNumber(), -7);
    EXPECT_TRUE(XmllintAccepts(preset));

    CIMSPServers servers;
    servers.Items() = {Server(kBigId, true), Server(-1, false)};
    const CIMSPServers serversRead = ReadBack(servers);
    ASSERT_EQ(serversRead.Items().size(), 2u);
    EXPECT_EQ(serversRead.Items()[0].GetServerID(), kBigId);
    EXPECT_TRUE(serversRead.Items()[0].GetAlived());
    EXPECT_EQ(serversRead.Items()[0].GetAddress(), kAwkward);
    EXPECT_EQ(serversRead.Items()[1].GetServerID(), -1);
    EXPECT_FALSE(serversRead.Items()[1].GetAlived());
    EXPECT_TRUE(XmllintAccepts(servers));
}

// Device(5, ...) fills the object first, so a 0 here was stored by the reader. The port goes from
// 10101 to 0 for want of an element, and the search port from -1 to 0 because "x" is no number.
// "True" with a capital reads as false, and the unknown Extra is passed over.
TEST(CIMSPDocumentsTest, MissingOrUnreadableElementsReadAsZeroEmptyAndFalse) {
    CIMSPIPDevice device = Device(5, u"old");
    ASSERT_TRUE(CXML::FromXml(u"<Device><DeviceName>cam</DeviceName><SearchPort>x</SearchPort>"
                              u"<Enabled>True</Enabled><Extra>1</Extra></Device>",
                              device));
    EXPECT_EQ(device.GetDeviceName(), u"cam");
    EXPECT_EQ(device.GetDeviceID(), 0);
    EXPECT_EQ(device.GetPort(), 0);
    EXPECT_EQ(device.GetSearchPort(), 0);
    EXPECT_EQ(device.GetAddress(), u"");
    EXPECT_FALSE(device.GetEnabled());
}

// ServerID follows Alived here, the reverse of the written order, with line breaks and blanks
// between the elements. The blanks must not be taken for items or fields.
TEST(CIMSPDocumentsTest, ElementOrderDoesNotMatterOnReading) {
    CIMSPServers servers;
    ASSERT_TRUE(CXML::FromXml(u"<Servers>\n  <Server>\n    <Alived>true</Alived>\n"
                              u"    <ServerID>7</ServerID>\n  </Server>\n</Servers>",
                              servers));
    ASSERT_EQ(servers.Items().size(), 1u);
    EXPECT_EQ(servers.Items()[0].GetServerID(), 7);
    EXPECT_TRUE(servers.Items()[0].GetAlived());
}

// The result of FromXml tells whether the text parsed, not whether the object was filled. A
// well-formed document with another root returns true and changes nothing. A missing end tag
// returns false, and the Name that stands before the break must not have been stored.
TEST(CIMSPDocumentsTest, AnotherRootOrNoDocumentLeavesTheObjectAsItWas) {
    CIMSPLoginInfo login;
    login.SetName(u"kept");
    EXPECT_TRUE(CXML::FromXml(u"<Other><Name>x</Name></Other>", login));
    EXPECT_EQ(login.GetName(), u"kept");
    EXPECT_FALSE(CXML::FromXml(u"<LoginInfo><Name>x</Name>", login));
    EXPECT_EQ(login.GetName(), u"kept");

    CIMSPIPDevices devices;
    devices.Items() = {Device(1, u"kept")};
    EXPECT_TRUE(CXML::FromXml(u"<Servers><Server><ServerID>1</ServerID></Server></Servers>", devices));
    EXPECT_FALSE(CXML::FromXml(u"not xml", devices));
    ASSERT_EQ(devices.Items().size(), 1u);
    EXPECT_EQ(devices.Items()[0].GetDeviceName(), u"kept");
}

// Finding the IPDevices root is enough to empty the list, even if no Device follows, so a reused
// object doesn't gather old items.
TEST(CIMSPDocumentsTest, ListReaderClearsOnItsRootAndSkipsNodesOfAnotherName) {
    CIMSPIPDevices devices;
    devices.Items() = {Device(1, u"old")};
    ASSERT_TRUE(CXML::FromXml(u"<IPDevices><Total>0</Total></IPDevices>", devices));
    EXPECT_TRUE(devices.Items().empty());

    devices.Items() = {Device(1, u"old")};
    // Only the children named Device become items: 11 and 12 arrive, and 99 inside Camera is
    // dropped although its DeviceID is well formed.
    ASSERT_TRUE(CXML::FromXml(u"<IPDevices>"
                              u"<Device><DeviceID>11</DeviceID></Device>"
                              u"<Camera><DeviceID>99</DeviceID></Camera>"
                              u"<Device><DeviceID>12</DeviceID><Enabled>true</Enabled></Device>"
                              u"</IPDevices>",
                              devices));
    ASSERT_EQ(devices.Items().size(), 2u);
    EXPECT_EQ(devices.Items()[0].GetDeviceID(), 11);
    EXPECT_FALSE(devices.Items()[0].GetEnabled());
    EXPECT_EQ(devices.Items()[1].GetDeviceID(), 12);
    EXPECT_TRUE(devices.Items()[1].GetEnabled());
}

// With no items the IPDevices root is left out too, not written as an empty element, so users of
// the text must expect one without a root.
TEST(CIMSPDocumentsTest, AnEmptyListIsWrittenAsTheDeclarationAlone) {
    CIMSPIPDevices devices;
    EXPECT_EQ(CXML::ToXml(devices), u"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n");
}
