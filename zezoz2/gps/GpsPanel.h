#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "uikit/PaintableWnd.h"
#include "zezoz2/gps/GpsMapPage.h"
#include "zezoz2/gps/GpsOnlineChecker.h"
#include "zezoz2/gps/GpsScriptRunner.h"
#include "zezoz2/gps/GpsSettings.h"

// The right panel's GPS page: a read-out of the recorder's last position (latitude, longitude, speed,
// bearing) above a map page that the panel steers by queued scripts. The first fix after creation, after
// the map came online and after each new playback selection centres the map. Nothing reaches the map
// service before the page is shown: its first showing makes the map page's browser and asks the service;
// while the service does not answer, the page "NotFound.html" shows and, only while the page is shown, the
// online checker waits for the service to load the map. An empty check host turns the check off: the map
// loads as if the service answered.
class GpsPanel : public PaintableWnd {
public:
    static constexpr uint32_t kControlId = 2313;
    static constexpr uint32_t WM_GPS_SENTENCE = 0x51B;
    static constexpr int32_t kBandHeight = 115;
    static constexpr const char* kMapPage = "mapV3.html";
    static constexpr const char* kNotFoundPage = "NotFound.html";

    // Makes the panel's map page as a child of the panel at the rectangle.
    using MapFactory = std::function<std::unique_ptr<GpsMapPage>(CWnd& panel, const CRect& place)>;
    struct Options {
        GpsSettings settings;
        // The folder of the pages.
        std::string folder;
        GpsOnlineChecker::Intervals online;
        uint32_t scriptInterval = GpsScriptRunner::kInterval;
        int32_t checkTimeout = 2000;
    };

    GpsPanel(MapFactory makeMap, Options options);
    ~GpsPanel() override;

    void create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent);
    bool isCreated() const { return _created; }
    // The page is shown or hidden: the first showing makes the map page and loads the page of the
    // service's state; the online checker runs only while the page is shown.
    void setShown(bool shown);
    GpsMapPage* map() const { return _map.get(); }
    // From any thread: the sentence, when its UTF-8 form fits the panel, goes to the panel's window.
    void onSentence(const std::wstring& sentence);
    // Queues the centring script; only a finite position within ±90 and ±180 degrees is taken.
    void setCenter(double latitude, double longitude);
    void fastPlay(int32_t speed);
    void setFirstFixPending() { _firstFixPending = true; }
    bool isFirstFixPending() const { return _firstFixPending; }
    bool isOnline() const { return _online; }
    // Latitude, longitude, speed and bearing as the read-out shows them.
    const std::array<std::wstring, 4>& readOut() const { return _readOut; }
    // The map page's place in the client area: inside a one-pixel border, below the band.
    CRect mapRect() const;

    void paint(CDC* dc) override;
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    void openMap();
    void startChecker();
    void onFields(const std::vector<std::string>& fields);
    void loadPage(const char* page);
    void stopWorkers();
    bool serviceAnswers() const;

    MapFactory _makeMap;
    Options _options;
    std::unique_ptr<GpsMapPage> _map;
    std::array<std::wstring, 4> _readOut;
    bool _created = false;
    bool _firstFixPending = true;
    bool _online = false;
    // The page the map shows, or shows once it is made.
    const char* _page = kNotFoundPage;
    std::unique_ptr<GpsScriptRunner> _scripts;
    std::unique_ptr<GpsOnlineChecker> _checker;
};
