// The viewer control's events, and what its live events do to the site records, the site trees, the system log, the
// integration server and the panels that follow the current camera.
#include <algorithm>
#include <ctime>
#include <functional>

#include "appdata/SiteContainer.h"
#include "appdata/SystemLogger.h"
#include "oem/OemCode.h"
#include "oem/OemIdentifier.h"
#include "platform/com/Bstr.h"
#include "platform/com/SafeArray.h"
#include "platform/sys/CodePage.h"
#include "uikit/ImageButton.h"
#include "zezoz2/dialogs/sites/AutoSiteTreeBox.h"
#include "zezoz2/MainWindowUtilities.h"
#include "zezoz2/panels/TextInPanel.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;
using ControlSiteArgs = platform::com::ControlSite::EventArgs;
using MainWindowUtilities::eventInt;
using MainWindowUtilities::eventText;
using MainWindowUtilities::propertyByName;

namespace {
// Receives the viewer control's events and carries their effects into the program. onControlEvent
// picks the handler by event number; the handlers read their positional arguments through tolerant
// helpers and change site records mostly through changeEventSite, which knows both stored and
// found recorders. Connecting and disconnecting also report to the integration server, write the
// log and move the connection state. Afterwards the panels are refreshed from the viewer's current
// tile, which need not belong to the site of the event.
constexpr DISPID kInitLiveCamera = 0x120;
constexpr DISPID kCameraClicked = 0x1;
constexpr DISPID kCameraDblClicked = 0x2;
constexpr DISPID kCameraChanged = 0x5;
constexpr DISPID kLayoutChanged = 0x6;
constexpr DISPID kLiveVoiceTransmissionReady = 0x19;
constexpr DISPID kLiveVoiceTransmissionStopped = 0x1A;
constexpr DISPID kLiveConnected = 0x10;
constexpr DISPID kLiveDisconnected = 0x11;
constexpr DISPID kLiveSystemInfoReceived = 0x12;
constexpr DISPID kLiveCameraInfoReceived = 0x13;
constexpr DISPID kLiveCameraTitleReceived = 0x14;
constexpr DISPID kLiveCameraStatusReceived = 0x15;
constexpr DISPID kLiveCameraCovertReceived = 0x16;
constexpr DISPID kLiveCameraPtzAvailableReceived = 0x17;
constexpr DISPID kLiveCameraVoiceAvailableReceived = 0x18;
constexpr DISPID kLiveTextInReceived = 0x1B;
constexpr DISPID kPlaybackTextInReceived = 0x111;
constexpr DISPID kLiveDataReceived = 0x1C;
constexpr DISPID kLiveSyncOptionsReceived = 0x1D;
constexpr int32_t kLiveConnectedLog = 47;
constexpr int32_t kLiveDisconnectedLog = 48;
constexpr int32_t kUserRequest = 14;
constexpr uint32_t kGpsTabCommand = 4151;
constexpr uint32_t kTextInTabCommand = 4150;
constexpr uint32_t kGpsOption = 1u << 27;

const Oem& edition() { return *OemIdentifier::getInstance()->getOem(); }

std::wstring argText(const ControlSiteArgs& args, size_t index) {
    // A missing argument reads as empty text, and in argInt as 0, so a short event does not read
    // past its arguments.
    return index < args.size() ? eventText(args[index]) : std::wstring();
}

int32_t argInt(const ControlSiteArgs& args, size_t index) { return index < args.size() ? eventInt(args[index]) : 0; }

// An unsigned 32-bit argument: an option word or a camera mask with its high bits.
uint32_t argWord(const ControlSiteArgs& args, size_t index) {
    if (index >= args.size() || !args[index]) {
        return 0;
    }
    platform::com::Variant converted;
    VariantChangeType(&converted, args[index], 0, VT_UI4);
    // An argument that cannot be converted leaves another type in the variant and counts as 0, an
    // empty mask.
    return converted.vt == VT_UI4 ? converted.ulVal : 0;
}

// Tells whether a connection was started for a found recorder. Origin 2, which connectFavoriteLive
// passes, is not one of these.
bool isFoundOrigin(uint32_t origin) { return origin == 1 || origin == 5; }

int32_t intProperty(IDispatch* object, const char16_t* name) {
    const platform::com::Variant value = propertyByName(object, name);
    return eventInt(&value);
}

std::string textProperty(IDispatch* object, const char16_t* name) {
    const platform::com::Variant value = propertyByName(object, name);
    return platform::sys::wideToAnsi(eventText(&value));
}

// A count of the recorder's system information, as the record holds it.
int32_t countProperty(IDispatch* object, const char16_t* name) {
    // Audio, sensor and alarm counts share the camera limit: with 16 cameras, a reported 20
    // becomes 16 and -1 becomes 0.
    return std::clamp(intProperty(object, name), 0, Site::kCameras);
}

// The camera information objects of an event's array, in camera order.
std::vector<platform::com::ComPtr<IDispatch>> cameraInfoObjects(const VARIANT* infos) {
    std::vector<platform::com::ComPtr<IDispatch>> objects;
    if (!infos || infos->vt != (VT_ARRAY | VT_DISPATCH) || !infos->parray) {
        return objects;
    }
    // These starting bounds describe an empty range, so the loop does not run if the bounds cannot
    // be read.
    int32_t lower = 0, upper = -1;
    SafeArrayGetLBound(infos->parray, 1, &lower);
    SafeArrayGetUBound(infos->parray, 1, &upper);
    for (int32_t index = lower; index <= upper; ++index) {
        platform::com::ComPtr<IDispatch> object;
        SafeArrayGetElement(infos->parray, &index, object.putVoid());
        // An element that could not be read is still added, as null. The position in the result is
        // the camera number, and leaving one out would shift the cameras after it.
        objects.push_back(std::move(object));
    }
    return objects;
}
} // namespace

// Applies a change to a copy of the site's record and writes it back if the callback returns true.
// The stored sites are searched first, so a recorder that is both stored and found changes its
// stored record alone. The result tells whether a record was found, not whether it changed. For a
// stored site the callback runs with the container's mutex held, so it should be short and must
// not wait for the user.
bool Zezoz2Dlg::changeEventSite(const std::wstring& siteId, const std::function<bool(Site&)>& change) {
    const UniqueID id = UniqueID::valueOf(platform::sys::wideToUtf8(siteId).c_str());
    {
        SiteContainer& sites = *SiteContainer::getInstance();
        MutexLock lock(sites.mutex());
        if (Site* cached = sites.find(id)) {
            Site copy = *cached;
            if (change(copy)) {
                sites.update(copy);
                if (_siteTree) {
                    // The tree is told while the lock is still held, in step with the record it
                    // shows.
                    _siteTree->updateSiteState(copy, 0);
                }
            }
            return true;
        }
    }
    // The found recorders belong to their tree, which may not exist; then the event has no record
    // to change.
    const Site* found = _autoSiteTree ? _autoSiteTree->findSite(id) : nullptr;
    if (!found) {
        return false;
    }
    Site copy = *found;
    if (change(copy)) {
        _autoSiteTree->updateSite(copy);
    }
    return true;
}

void Zezoz2Dlg::reportLiveEvent(const std::wstring& address, const char16_t* eventType) {
    // Reports need both a server handle and a finished login; otherwise the event is dropped, not
    // queued.
    if (_ims && _imsLoggedIn) {
        IMSReportEventByAddress(_ims, platform::com::toUtf16(address).c_str(), eventType, u"",
                                static_cast<int64_t>(std::time(nullptr)));
    }
}

// Writes lines of the form "name (address)", with the type number separating starts from ends.
void Zezoz2Dlg::logLiveEvent(const std::wstring& name, const std::wstring& address, int32_t type) {
    const std::string text = platform::sys::wideToAnsi(name) + " (" + platform::sys::wideToAnsi(address) + ")";
    SystemLogger& logger = *SystemLogger::getInstance();
    MutexLock lock(logger.mutex());
    logger.log(text.c_str(), type);
}

// The arguments are name, address, site id, origin and the mask of connected cameras.
void Zezoz2Dlg::onLiveConnected(const ControlSiteArgs& args) {
    const std::wstring name = argText(args, 0), address = argText(args, 1), siteId = argText(args, 2);
    const auto origin = argWord(args, 3);
    const BitMask32 mask(argWord(args, 4));
    reportLiveEvent(address, u"DeviceLiveStarted");
    // Remembers that this site's start was logged, which lets onLiveDisconnected write a matching
    // end.
    _liveLoggedSites.insert(siteId);
    logLiveEvent(name, address, kLiveConnectedLog);
    setConnectionState(kConnected);
    {
        SiteContainer& sites = *SiteContainer::getInstance();
        MutexLock lock(sites.mutex());
        if (Site* cached = sites.find(UniqueID::valueOf(platform::sys::wideToUtf8(siteId).c_str()))) {
            // Changes the stored record in place; the pointer from find is used only under the
            // lock. The block closes before changeEventSite, which takes the same mutex.
            cached->setConnectedCameras(mask);
            if (_siteTree) {
                _siteTree->updateSiteState(*cached, 0);
            }
        }
    }
    if (isFoundOrigin(origin)) {
        changeEventSite(siteId, [&](Site& site) {
            site.setConnectedCameras(mask);
            return true;
        });
    }
    if (_textInPanel) {
        // A new connection ends a held text display, so arriving lines are shown again.
        _textInPanel->setHold(false);
    }
    // The selected tile's site shows on the pages from now on, whether or not a camera record follows.
    const int16_t current = _control.GetCamera();
    refreshTextInPanel(_control.Connected(current));
    refreshPtzPanel(_control.PtzAvailable(current));
    refreshStatusPanel(_control.Connected(current));
}

// Undoes what onLiveConnected did for the site, then looks at the view as a whole: whether the
// selected tile lost its connection, and whether anything is left connected or connecting.
void Zezoz2Dlg::onLiveDisconnected(const ControlSiteArgs& args) {
    const std::wstring name = argText(args, 0), address = argText(args, 1), siteId = argText(args, 2);
    const auto origin = argWord(args, 3);
    const int32_t reason = argInt(args, 4);
    reportLiveEvent(address, u"DeviceLiveEnded");
    // Only a session that began ends in the log: a site that never connected has nothing to end.
    if (_liveLoggedSites.erase(siteId) != 0) {
        logLiveEvent(name, address, kLiveDisconnectedLog);
    }
    {
        SiteContainer& sites = *SiteContainer::getInstance();
        MutexLock lock(sites.mutex());
        if (Site* cached = sites.find(UniqueID::valueOf(platform::sys::wideToUtf8(siteId).c_str()))) {
            // An empty mask shows the site as unconnected in the tree.
            cached->setConnectedCameras(BitMask32(0));
            if (_siteTree) {
                _siteTree->updateSiteState(*cached, 0);
            }
        }
    }
    if (isFoundOrigin(origin)) {
        // The next connection to the recorder asks for its account again.
        changeEventSite(siteId, [](Site& site) {
            site.setConnectedCameras(BitMask32(0));
            site.setCredentials("", false, "");
            return true;
        });
    }
    // Reason 14 is the user's own disconnect and needs no explanation; other reasons are shown
    // with the site's name.
    if (reason != kUserRequest) {
        const std::wstring text = name + L": " + disconnectReasonText(reason);
        _control.ShowMessage(text, MainWindowUtilities::messageDelay(text));
    }
    // The panels follow the selected tile, so losing a site in another tile leaves them as they
    // are.
    if (!_control.Connected(_control.GetCamera())) {
        if (_textInPanel) {
            _textInPanel->clearSiteInfo();
        }
        refreshPtzPanel(false);
        refreshStatusPanel(false);
        enableVoiceButton(false);
    }
    if (!connectingOrConnected()) {
        // A running sequence keeps the viewer's slots, and onSequenceLiveDisconnected is told of
        // the end below.
        if (!isSequenceRunning()) {
            _control.invoke(kInitLiveCamera);
        }
        // The idle state is set before the sequence hears of the end, so that it finds the window
        // ready for its next step.
        setConnectionState(kIdle);
        onSequenceLiveDisconnected(reason);
    } else if (!_control.ConnectedAny()) {
        // A lost site that the viewer connects again: nothing is shown until it is back.
        setConnectionState(kConnecting);
        enableButton(4144, false);
    }
    const ImageButton* gpsTab = button(kGpsTabCommand);
    // The GPS tab goes off with the connection, except in one edition, and
    // onLiveSyncOptionsReceived turns it on again. A tab that is already disabled is left alone,
    // so the page does not switch a second time.
    if (edition().hasGpsPanel() && OemIdentifier::getInstance()->getCode() != kOemBIRCH && gpsTab &&
        gpsTab->isWindowEnabled()) {
        enableButton(kGpsTabCommand, false);
        if (edition().hasTextInPanel()) {
            checkButton(kTextInTabCommand);
            // Posted, so the page changes after this event has been dealt with.
            postMessage(getSafeHwnd(), WM_COMMAND, kTextInTabCommand, 0);
        }
    }
}

// Copies the recorder's description of itself into its record. An event without the object changes
// nothing.
void Zezoz2Dlg::onLiveSystemInfoReceived(const std::wstring& siteId, IDispatch* info) {
    if (!info) {
        return;
    }
    const platform::com::ComPtr<IDispatch> held(info);
    changeEventSite(siteId, [&](Site& site) {
        site.setMac(textProperty(info, u"MacAddress"));
        site.setCameraCount(countProperty(info, u"CameraCount"));
        site.setAudioCount(countProperty(info, u"AudioCount"));
        site.setSensorCount(countProperty(info, u"SensorCount"));
        site.setAlarmCount(countProperty(info, u"AlarmCount"));
        site.setRemoteDescription(textProperty(info, u"Description"));
        return true;
    });
}

void Zezoz2Dlg::onLiveCameraInfoReceived(const std::wstring& siteId, const VARIANT* infos) {
    // The array is unpacked before the record is locked; the properties are read inside the
    // callback.
    const auto objects = cameraInfoObjects(infos);
    changeEventSite(siteId, [&](Site& site) {
        // The record holds 16 cameras; the elements past them are ignored.
        const size_t count = std::min(objects.size(), static_cast<size_t>(Site::kCameras));
        for (size_t element = 0; element < count; ++element) {
            IDispatch* info = objects[element].get();
            // A camera without an object keeps the values its record already has.
            if (!info) {
                continue;
            }
            const auto camera = static_cast<int32_t>(element);
            site.setCameraTitle(camera, textProperty(info, u"Title"));
            site.setCameraStatus(camera, intProperty(info, u"Status"));
            site.setCovertLevel(camera, intProperty(info, u"CovertLevel"));
            site.setPtzAvailable(camera, intProperty(info, u"PtzAvailable") != 0);
            site.setPtzModel(camera, static_cast<int16_t>(intProperty(info, u"PtzModel")));
            site.setVoiceAvailable(camera, intProperty(info, u"VoiceAvailable") != 0);
        }
        return true;
    });
    // The event may concern the site on display, so the panels and the voice button are brought up
    // to date from the viewer itself. This also happens if no record was found.
    const int16_t current = _control.GetCamera();
    refreshTextInPanel(_control.Connected(current));
    refreshPtzPanel(_control.PtzAvailable(current));
    refreshStatusPanel(_control.Connected(current));
    enableVoiceButton(_control.VoiceAvailable(current));
}

// Handles five events with one argument order: site id at 2, camera at 3, the new value at 4 and,
// for PTZ, the model at 5. A callback that finds the value unchanged returns false, which saves
// writing the record and updating the tree.
void Zezoz2Dlg::onLiveCameraEvent(DISPID id, const ControlSiteArgs& args) {
    const std::wstring siteId = argText(args, 2);
    // The record holds cameras 0 to 15; other indexes change nothing, the refresh still runs.
    const int32_t camera = argInt(args, 3);
    if (camera >= 0 && camera < Site::kCameras) {
        changeEventSite(siteId, [&](Site& site) {
            switch (id) {
            case kLiveCameraTitleReceived: {
                const std::string title = platform::sys::wideToAnsi(argText(args, 4));
                if (site.getCameraTitle(camera) == title) {
                    return false;
                }
                site.setCameraTitle(camera, title);
                return true;
            }
            case kLiveCameraStatusReceived:
                if (site.getCameraStatus(camera) == argInt(args, 4)) {
                    return false;
                }
                site.setCameraStatus(camera, argInt(args, 4));
                return true;
            case kLiveCameraCovertReceived:
                if (site.getCovertLevel(camera) == argInt(args, 4)) {
                    return false;
                }
                site.setCovertLevel(camera, argInt(args, 4));
                return true;
            case kLiveCameraPtzAvailableReceived: {
                const bool available = argInt(args, 4) != 0;
                if (site.isPtzAvailable(camera) == available) {
                    return false;
                }
                site.setPtzAvailable(camera, available);
                site.setPtzModel(camera, static_cast<int16_t>(argInt(args, 5)));
                return true;
            }
            case kLiveCameraVoiceAvailableReceived: {
                const bool available = argInt(args, 4) != 0;
                if (site.isVoiceAvailable(camera) == available) {
                    return false;
                }
                site.setVoiceAvailable(camera, available);
                return true;
            }
            default: return false;
            }
        });
    }
    const int16_t current = _control.GetCamera();
    // Title, PTZ and voice have a display outside the trees. Status and covert level end with the
    // record and its tree item.
    switch (id) {
    case kLiveCameraTitleReceived: refreshStatusPanel(_control.Connected(current)); break;
    case kLiveCameraPtzAvailableReceived: refreshPtzPanel(_control.PtzAvailable(current)); break;
    case kLiveCameraVoiceAvailableReceived: enableVoiceButton(_control.VoiceAvailable(current)); break;
    default: break;
    }
}

void Zezoz2Dlg::onLiveSyncOptionsReceived(uint32_t options) {
    // The option is bit 27: for 0x08000001 the test leaves 0x08000000 and the tab is enabled. A
    // word without the bit does not disable the tab; disconnecting does that.
    if ((options & kGpsOption) != 0 && edition().hasGpsPanel()) {
        enableButton(kGpsTabCommand, true);
    }
    // The status panel's motion-stay and sabotage flag comes with that panel's edition support.
}

// The one entry for the viewer's events. The positions read here are part of the control's
// interface: a click carries its camera at 0, while camera and layout changes have the new value
// at 1.
void Zezoz2Dlg::onControlEvent(DISPID id, const ControlSiteArgs& args) {
    switch (id) {
    case kCameraClicked: onCameraClicked(static_cast<int16_t>(argInt(args, 0))); break;
    case kCameraDblClicked: onCameraDblClicked(); break;
    case kCameraChanged: onCameraChanged(static_cast<int16_t>(argInt(args, 1))); break;
    case kLayoutChanged: onLayoutChanged(argInt(args, 1)); break;
    case kLiveVoiceTransmissionReady: onLiveVoiceTransmissionReady(); break;
    case kLiveVoiceTransmissionStopped: onLiveVoiceTransmissionStopped(argInt(args, 0)); break;
    case kLiveConnected: onLiveConnected(args); break;
    case kLiveDisconnected: onLiveDisconnected(args); break;
    case kLiveSystemInfoReceived:
        // Just an object passed by value is accepted; another type or a short event gives null,
        // which the handler ignores.
        onLiveSystemInfoReceived(argText(args, 2), args.size() > 3 && args[3] && args[3]->vt == VT_DISPATCH
                                                       ? args[3]->pdispVal
                                                       : nullptr);
        break;
    case kLiveCameraInfoReceived: onLiveCameraInfoReceived(argText(args, 2), args.size() > 3 ? args[3] : nullptr); break;
    case kLiveCameraTitleReceived:
    case kLiveCameraStatusReceived:
    case kLiveCameraCovertReceived:
    case kLiveCameraPtzAvailableReceived:
    case kLiveCameraVoiceAvailableReceived: onLiveCameraEvent(id, args); break;
    case kLiveTextInReceived:
    case kPlaybackTextInReceived:
        // Live and playback text share one panel and one argument order, with the line at 3 and
        // two flags after it.
        if (_textInPanel) {
            _textInPanel->addLine(argText(args, 3), argInt(args, 4) != 0, argInt(args, 5) != 0);
        }
        break;
    case kLiveDataReceived: onGpsSentence(argText(args, 3)); break;
    case kLiveSyncOptionsReceived: onLiveSyncOptionsReceived(argWord(args, 0)); break;
    default:
        // Numbers not listed above go to the setup handler first, and those it does not claim go
        // on to playback.
        if (!onSetupEvent(id, args)) {
            onPlaybackEvent(id, args);
        }
        break;
    }
}
