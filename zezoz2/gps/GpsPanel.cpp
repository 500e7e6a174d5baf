/*
 * Shows the position read-out and hosts the map page, with the work of other threads handed over
 * to the window's thread. Sentences are split on the caller's thread, posted as a window message
 * and read in onFields(); scripts and page loads come from the runner and checker threads through
 * runOnOwnerThread. create() must come first, since setShown() does nothing before it. The first
 * showing makes the map, and later ones restart the checker as long as the service has not been
 * found online.
 */
#include "zezoz2/gps/GpsPanel.h"

#include <cmath>
#include <string_view>

#include "basekit/DebugOutput.h"
#include "lnf/Lnf.h"
#include "oem/OemIdentifier.h"
#include "platform/net/ConnectCheck.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "zezoz2/gps/GpsSentence.h"
#include "zezoz2/panels/SidePanelLook.h"

using namespace platform::ui;
namespace Look = zezoz2::SidePanelLook;

namespace {

Lnf& theme() {
    return *OemIdentifier::getInstance()->getLnf();
}

} // namespace

GpsPanel::GpsPanel(MapFactory makeMap, Options options)
    : _makeMap(std::move(makeMap)), _options(std::move(options)) {}

// The workers' functions capture this, so their threads are joined before the window and the
// members go.
GpsPanel::~GpsPanel() {
    stopWorkers();
    destroyWindow();
}

bool GpsPanel::serviceAnswers() const {
    return platform::net::canConnect(_options.settings.checkHost, _options.settings.checkPort,
                                     _options.checkTimeout);
}

// A client area of 300 by 400 gives a map at (1, 116) of 298 by 283: the band takes 115 rows and
// the border one pixel on each side.
CRect GpsPanel::mapRect() const {
    const CRect client = getClientRect();
    return CRect(CPoint(client.left + 1, client.top + kBandHeight + 1),
                 CSize(client.width() - 2, client.height() - kBandHeight - 2));
}

void GpsPanel::create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent) {
    CWnd::create(L"STATIC", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                 CRect(x, y, x + width, y + height), parent, kControlId);
    _created = true;
    const HWND window = getSafeHwnd();
    _scripts = std::make_unique<GpsScriptRunner>(
        [this, window](const std::wstring& text) {
            // _map is looked up when the script runs, not when it was queued, because WM_DESTROY
            // may have released the map in between.
            runOnOwnerThread(window, [this, text] {
                if (_map) {
                    _map->runScript(text);
                }
            });
        },
        _options.scriptInterval);
}

void GpsPanel::setShown(bool shown) {
    if (!_created) {
        return;
    }
    if (!shown) {
        // Hiding only asks the checker to end; joining here could hold up the caller for as long
        // as a running connection attempt takes.
        if (_checker) {
            _checker->requestStop();
        }
        return;
    }
    if (!_map) {
        openMap();
    } else if (!_online) {
        startChecker();
    }
}

void GpsPanel::openMap() {
    if (!_makeMap) {
        return;
    }
    // An empty host skips the connection attempt. Otherwise the caller waits here for its outcome,
    // with checkTimeout passed as the limit.
    _online = _options.settings.checkHost.empty() || serviceAnswers();
    _page = _online ? kMapPage : kNotFoundPage;
    // The map has to exist before loadPage(), which without one merely records the page.
    _map = _makeMap(*this, mapRect());
    loadPage(_page);
    if (!_online) {
        startChecker();
    }
}

void GpsPanel::startChecker() {
    // The checker of an earlier showing was asked to end when the page was hidden.
    _checker.reset();
    // The handle is fetched here and captured by value, so the checker's thread does not have to
    // ask the panel for it.
    const HWND window = getSafeHwnd();
    _checker = std::make_unique<GpsOnlineChecker>(
        [this] { return serviceAnswers(); },
        [this, window] { runOnOwnerThread(window, [this] { loadPage(kMapPage); }); },
        [this, window] {
            runOnOwnerThread(window, [this] {
                // Set after the settling wait, not when the page is loaded. A fix that arrives
                // earlier does not centre the map, and the first one after this does.
                _online = true;
                _firstFixPending = true;
            });
        },
        _options.online);
}

void GpsPanel::loadPage(const char* page) {
    _page = page;
    if (_map) {
        // The tile script goes with the map page alone; the other page gets an empty text.
        _map->load(_options.folder + "/" + page,
                   std::string_view(page) == kMapPage ? _options.settings.tilesScript() : std::wstring());
    }
}

void GpsPanel::stopWorkers() {
    if (_scripts) {
        _scripts->stop();
    }
    if (_checker) {
        _checker->stop();
    }
}

void GpsPanel::onSentence(const std::wstring& sentence) {
    const std::string text = platform::sys::wideToUtf8(sentence);
    // The limit counts UTF-8 bytes, not characters: 127 bytes pass, 128 are dropped.
    if (text.size() > GpsSentence::kMaxBytes) {
        debugPrintln("GpsPanel: a sentence of %zu bytes dropped", text.size());
        return;
    }
    // The fields travel in a heap cell, which windowProc takes back into a unique_ptr with
    // takeCell().
    postCell(getSafeHwnd(), WM_GPS_SENTENCE, 0,
             std::make_unique<std::vector<std::string>>(GpsSentence::split(text)));
}

void GpsPanel::setCenter(double latitude, double longitude) {
    // The finite checks are needed beside the ranges, because a NaN compares false with both
    // limits and would pass them.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90 ||
        std::fabs(longitude) > 180 || !_scripts) {
        return;
    }
    // 52.5 and 13.25 give "setCenter(52.500000, 13.250000)". A locale's decimal comma would read
    // as a further argument, hence the locale-free format.
    _scripts->queue(L"setCenter(" + GpsFix::fixed(latitude, 6) + L", " + GpsFix::fixed(longitude, 6) + L")");
}

void GpsPanel::fastPlay(int32_t speed) {
    if (_scripts) {
        _scripts->queue(L"fastPlay(" + std::to_wstring(speed) + L")");
    }
}

void GpsPanel::onFields(const std::vector<std::string>& fields) {
    const GpsFix fix = GpsSentence::read(fields);
    // A sentence without a fix leaves the read-out and the pending fix as they are.
    if (!fix.isFix()) {
        return;
    }
    // While the map is offline the flag stays up, so the centring is postponed and not lost.
    if (_online && _firstFixPending) {
        setCenter(*fix.latitude, *fix.longitude);
        _firstFixPending = false;
    }
    _readOut = {fix.latitudeText(), fix.longitudeText(), fix.speedText(), fix.bearingText()};
    invalidate(false);
}

void GpsPanel::paint(CDC* dc) {
    const CRect client = getClientRect();
    const ARGB frame = theme().getColor(241);
    dc->fillRect(CRect(CPoint(0, 0), CSize(client.width(), kBandHeight)), theme().getColor(240));
    dc->fillRect(CRect(CPoint(Look::kBoxX, Look::kBoxY), CSize(Look::kBoxWidth, Look::kBoxHeight)),
                 theme().getColor(242));
    drawOutline(*dc, Look::kBoxX, Look::kBoxY, Look::kBoxWidth, Look::kBoxHeight, frame);
    Look::paintInfoLines(*dc, {"IDS_LATITUDE", "IDS_LONGITUDE", "IDS_SPEED", "IDS_BEARING"}, _readOut);
    drawOutline(*dc, 0, 0, client.width() - 1, client.height() - 1, frame);
    dc->fillRect(CRect(CPoint(0, kBandHeight), CSize(client.width(), 1)), frame);
}

LRESULT GpsPanel::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_GPS_SENTENCE:
        if (const std::unique_ptr<std::vector<std::string>> fields =
                takeCell<std::vector<std::string>>(lParam)) {
            onFields(*fields);
        }
        return 0;
    case WM_PAINT:
        onBufferedPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE: {
        // The base class handles the new size first; the map is then fitted to the resulting
        // client area.
        const LRESULT result = PaintableWnd::windowProc(message, wParam, lParam);
        if (_created && _map) {
            _map->place(mapRect());
        }
        return result;
    }
    case WM_ENABLE:
        return onEnable(wParam, lParam);
    case WM_DESTROY:
        // The workers end before the map they feed is released.
        stopWorkers();
        _map.reset();
        break;
    default:
        break;
    }
    return PaintableWnd::windowProc(message, wParam, lParam);
}
