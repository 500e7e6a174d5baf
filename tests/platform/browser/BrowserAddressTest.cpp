/*
 * Checks the decisions made before a page is shown: which addresses count as web addresses, which
 * Chromium flags are passed and which Qt platform name is read from its variable. Those three are
 * tables of plain function calls. The last test looks at the process environment, which must
 * already be prepared when the engine starts.
 */
#include <gtest/gtest.h>

#include <QByteArray>

#include "platform/browser/BrowserEngine.h"
#include "platform/browser/WebAddress.h"

using platform::browser::BrowserEngine;
using platform::browser::isWebAddress;

TEST(WebAddressTest, OnlyAbsoluteHttpAndHttpsAddressesWithAHostAreWebAddresses) {
    const struct {
        const wchar_t* address;
        bool web;
    } cases[] = {
        {L"http://192.168.0.10/", true},
        {L"https://recorder.example:8443/setup?x=1", true},
        {L"HTTP://host", true},
        {L"http://user@host:80/", true},
        {L"file:///etc/passwd", false},
        {L"javascript:alert(1)", false},
        {L"data:text/html,<b>x</b>", false},
        {L"ftp://host/", false},
        {L"setup.html", false},
        {L"//host/setup.html", false},
        {L"", false},
        {L"http://", false},
        {L"http:///path", false},
        {L"http://host name/", false},
    };
    for (const auto& c : cases) {
        // Copying wide characters into a narrow string just cuts them down, which is enough for
        // the message because the addresses are plain ASCII.
        EXPECT_EQ(c.web, isWebAddress(c.address)) << std::string(c.address, c.address + wcslen(c.address));
    }
}

TEST(BrowserEngineTest, FlagsAddNoSandboxOnlyForRootAndDisableGpuWithoutAGpuOrOffscreen) {
    // Flags already given stay in front, followed by --no-sandbox and then --disable-gpu. A flag
    // that is present is not added twice, as the last row shows. The offscreen platform disables
    // the GPU even where one exists.
    const struct {
        const char* given;
        bool root;
        bool gpu;
        const char* platform;
        const char* flags;
    } cases[] = {
        {"", false, true, "xcb", ""},
        {"", true, true, "xcb", "--no-sandbox"},
        {"", false, false, "xcb", "--disable-gpu"},
        {"", false, true, "offscreen", "--disable-gpu"},
        {"", true, false, "offscreen", "--no-sandbox --disable-gpu"},
        {"--lang=ko", true, true, "xcb", "--lang=ko --no-sandbox"},
        {"--no-sandbox --disable-gpu", true, false, "xcb", "--no-sandbox --disable-gpu"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.flags, BrowserEngine::chromiumFlags(c.given, c.root, c.gpu, c.platform))
            << c.given << " root " << c.root << " gpu " << c.gpu << " " << c.platform;
    }
}

TEST(BrowserEngineTest, ThePlatformIsTheFirstNameOfTheVariable) {
    // The name ends at the first colon or semicolon, so "wayland;xcb" gives "wayland". If nothing
    // is left, as with ":size=100x100", the fallback in the second argument is used.
    const struct {
        const char* variable;
        const char* platform;
    } cases[] = {
        {"xcb", "xcb"},
        {"offscreen:configfile=/tmp/screens.json", "offscreen"},
        {"wayland;xcb", "wayland"},
        {"", "offscreen"},
        {":size=100x100", "offscreen"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.platform, BrowserEngine::platformName(c.variable, "offscreen")) << c.variable;
    }
}

TEST(BrowserEngineTest, TheEnvironmentIsSetBeforeTheEngineStarts) {
    // A copy is taken before start(), so that the last check can show that starting left the
    // variable unchanged.
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    EXPECT_TRUE(flags.contains("--disable-gpu")) << flags.toStdString() << " (the offscreen platform)";
    EXPECT_EQ("true", qgetenv("force_s3tc_enable")) << "the variable the engine writes as it starts";
    EXPECT_TRUE(BrowserEngine::start());
    EXPECT_EQ(flags, qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")) << "starting leaves the environment alone";
}
