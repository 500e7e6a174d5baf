// The GPS map service of "app.ini": its defaults, the given values, ports out of range, and the tile
// template carried into the map page's script as escapes only.
#include <gtest/gtest.h>

#include "support/FileText.h"
#include "support/TempDir.h"
#include "zezoz2/gps/GpsSettings.h"

namespace {

// Case 2 spells the section in lower case and is still read. Ports 70000 and 0 both fall back to
// 443, and a bad port costs only itself: in the last case the host given beside it is kept.
TEST(GpsSettingsTest, TheSectionGivesTheServiceAndMissingKeysKeepThePublicMap) {
    TempDir folder;
    const struct {
        const char* ini;
        std::string tiles;
        std::string host;
        uint16_t port;
    } cases[] = {
        {"", "https://tile.openstreetmap.org/{z}/{x}/{y}.png", "tile.openstreetmap.org", 443},
        {"[gps]\nTileAddress=http://127.0.0.1:8080/{z}/{x}/{y}.png\nCheckHost=127.0.0.1\nCheckPort=8080\n",
         "http://127.0.0.1:8080/{z}/{x}/{y}.png", "127.0.0.1", 8080},
        {"[GPS]\nCheckPort=70000\n", "https://tile.openstreetmap.org/{z}/{x}/{y}.png",
         "tile.openstreetmap.org", 443},
        {"[GPS]\nCheckPort=0\nCheckHost=maps.example\n", "https://tile.openstreetmap.org/{z}/{x}/{y}.png",
         "maps.example", 443},
    };
    for (const auto& c : cases) {
        // The same app.ini is rewritten for each case, so nothing carries over from the case
        // before.
        writeFileText(folder.file("app.ini"), c.ini);
        const GpsSettings settings = GpsSettings::read(folder.file("app.ini"));
        EXPECT_EQ(settings.tileAddress, c.tiles) << c.ini;
        EXPECT_EQ(settings.checkHost, c.host) << c.ini;
        EXPECT_EQ(settings.checkPort, c.port) << c.ini;
    }
}

TEST(GpsSettingsTest, TheTileScriptCarriesOnlyLettersDigitsAndEscapes) {
    GpsSettings settings;
    settings.tileAddress = "http://a/\");alert(1);//\xC3\xA9";
    EXPECT_EQ(settings.tilesScript(),
              L"setTiles(\"http\\u003A\\u002F\\u002Fa\\u002F\\u0022\\u0029\\u003Balert\\u00281\\u0029\\u003B"
              L"\\u002F\\u002F\\u00E9\")");
}

} // namespace
