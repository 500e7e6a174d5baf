// The main window's GPS page: the panel with its map service from "app.ini", and the sentences of live
// viewing (0x1C) and playback (0x10E) handed to it.
#include "zezoz2/gps/GpsBrowserPage.h"
#include "zezoz2/gps/GpsPanel.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/Zezoz2Dlg.h"

void Zezoz2Dlg::createGpsPanel(int32_t x, int32_t y, int32_t width, int32_t height) {
    GpsPanel::Options options;
    options.folder = ProgramState::programFolder();
    options.settings = GpsSettings::read(options.folder + "/app.ini");
    _gpsPanel = std::make_unique<GpsPanel>(&GpsBrowserPage::make, std::move(options));
    _gpsPanel->create(x, y, width, height, this);
}

void Zezoz2Dlg::onGpsSentence(const std::wstring& sentence) {
    if (_gpsPanel) {
        _gpsPanel->onSentence(sentence);
    }
}
