/*
 * Checks the address type that holds a host name, a dotted IPv4 text and a port. It covers the
 * ways to fill one: nothing at all, a dotted text, a name to look up, a system socket address, or
 * a port alone. The tests also fix which texts each way leaves behind and that a failed look-up
 * changes nothing. Ports are in host order in the class and in network order in sockaddr_in, hence
 * the ntohs and htons calls.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <string>
#include <unistd.h>

#include "basekit/socket/SocketAddress.h"
#include "basekit/socket/SocketAddressException.h"
#include "basekit/socket/SocketAddressInfoException.h"
#include "platform/sys/SocketError.h"

TEST(SocketAddressTest, DefaultIsUnresolvedAndAnswersNoTexts) {
    const SocketAddress address;
    EXPECT_TRUE(address.isUnresolved());
    EXPECT_EQ(address.getHostName(), nullptr);
    EXPECT_EQ(address.getIpAddress(), nullptr);
    EXPECT_EQ(address.getPort(), 0);
    // An unresolved address cannot be turned into a system address, although its getters can be
    // called.
    EXPECT_THROW(address.toSocketAddress(), SocketAddressException);
}

TEST(SocketAddressTest, DottedHostIsTakenAsItStands) {
    SocketAddress address("10.1.2.3", 10101);
    EXPECT_FALSE(address.isUnresolved());
    EXPECT_STREQ(address.getIpAddress(), "10.1.2.3");
    EXPECT_STREQ(address.getHostName(), "");
    EXPECT_EQ(address.getPort(), 10101);

    const sockaddr_in socketAddress = address.toSocketAddress();
    EXPECT_EQ(socketAddress.sin_family, AF_INET);
    EXPECT_EQ(ntohs(socketAddress.sin_port), 10101);
    EXPECT_EQ(ntohl(socketAddress.sin_addr.s_addr), 0x0A010203u);

    // Brings a filled address back to the unresolved state, port included.
    address.reset();
    EXPECT_TRUE(address.isUnresolved());
    EXPECT_EQ(address.getPort(), 0);
}

TEST(SocketAddressTest, HostNameIsLookedUp) {
    // The result comes from the machine's own resolver, which must map localhost to 127.0.0.1.
    const SocketAddress address("localhost", 80);
    EXPECT_STREQ(address.getIpAddress(), "127.0.0.1");
    EXPECT_EQ(address.getPort(), 80);
}

TEST(SocketAddressTest, FailedLookUpThrowsAndLeavesTheAddressAsItWas) {
    SocketAddress address("192.168.7.9", 10102);
    // A name with an empty label fails inside the resolver, without asking a name server.
    try {
        address.setAddress("bad..name", 99);
        // Reached only when setAddress returns normally, so a missing exception cannot pass
        // unnoticed.
        FAIL() << "no exception";
    } catch (const SocketAddressInfoException& exception) {
        EXPECT_STREQ(exception.getClassName(), "SocketAddressInfoException");
        EXPECT_EQ(exception.getCode(), 11001);
        // The code is the library's own number, while the message is the resolver's text for an
        // unknown name.
        EXPECT_STREQ(exception.getMessage(), gai_strerror(EAI_NONAME));
    }
    // Both the old host and the old port must survive; 99 must not have been stored before the
    // look-up failed.
    EXPECT_STREQ(address.getIpAddress(), "192.168.7.9");
    EXPECT_EQ(address.getPort(), 10102);

    EXPECT_THROW(address.setAddress("", 1), SocketAddressInfoException);
    // A null host is reported with the same exception as a name that cannot be found.
    EXPECT_THROW(address.setAddress(nullptr, 1), SocketAddressInfoException);
}

TEST(SocketAddressTest, FromASocketAddressTheHostIsUnknown) {
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(4321);
    socketAddress.sin_addr.s_addr = htonl(0xC0A80001);
    const SocketAddress address(socketAddress);
    EXPECT_FALSE(address.isUnresolved());
    // With only a numeric address given, the host name is a fixed word and not a null pointer,
    // unlike in the default address.
    EXPECT_STREQ(address.getHostName(), "Unknown");
    EXPECT_STREQ(address.getIpAddress(), "192.168.0.1");
    EXPECT_EQ(address.getPort(), 4321);
}

TEST(SocketAddressTest, LocalAddressIsTheHostNameOnAnyAddress) {
    char hostName[65] = {};
    // The last byte is kept out of the length given, so the zero there ends the name even if it is
    // cut.
    ASSERT_EQ(gethostname(hostName, sizeof hostName - 1), 0);
    const SocketAddress& local = SocketAddress::localAddress();
    // Both calls return the same object, so the reference can be kept.
    EXPECT_EQ(&local, &SocketAddress::localAddress());
    EXPECT_STREQ(local.getHostName(), hostName);
    EXPECT_STREQ(local.getIpAddress(), "0.0.0.0");

    // The braces make the argument a uint16_t, which selects construction from a port alone.
    const SocketAddress withPort(uint16_t{10103});
    EXPECT_STREQ(withPort.getHostName(), hostName);
    EXPECT_STREQ(withPort.getIpAddress(), "0.0.0.0");
    EXPECT_EQ(withPort.getPort(), 10103);
    EXPECT_FALSE(withPort.isUnresolved());
}

TEST(SocketAddressTest, LinkLocalRange) {
    const struct {
        const char* text;
        bool linkLocal;
    } cases[] = {
        {"169.254.0.0", true},      {"169.254.255.255", true}, {"169.254.10.20", true},
        {"169.253.255.255", false}, {"169.255.0.0", false},    {"10.0.0.1", false},
        {"not an address", false},  {nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SocketAddress::isLinkLocal(c.text), c.linkLocal) << (c.text ? c.text : "null");
    }
}
