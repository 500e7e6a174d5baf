// The playback road's automation methods: the playback site table filled by the host, sessions opened and
// closed, the searches of a recorder's recordings, play, pause and jumps, and the channels that follow the
// tiles on screen.
#include <mutex>

#include "basekit/socket/SocketAddressException.h"
#include "platform/com/Date.h"
#include "platform/com/SafeArray.h"
#include "platform/sys/CodePage.h"
#include "protocol/playback/EventListRequest.h"
#include "protocol/playback/RemotePlaybackClient.h"
#include "vazava/playback/LocalPlaybackClient.h"
#include "zirovezo/ComEventInfo.h"
#include "zirovezo/ControlWindow.h"
#include "zirovezo/ComTextInInfo.h"
#include "zirovezo/HostConnection.h"
#include "zirovezo/PlaybackRules.h"
#include "zirovezo/screen/IconAnimator.h"
#include "zirovezo/screen/Screen.h"

using platform::com::DispatchArguments;
using platform::com::Variant;

namespace {

// Ids without a value count up from the one before: kPlay is 0x207 and kJumpToTextIn ends the
// first run at 0x211. A name put into the middle would move the ids after it, which hosts call by
// number.
enum PlaybackMethod : DISPID {
    kInitPlaybackCamera = 0x200, kSetPlaybackCamera, kConnectPlayback, kDisconnectPlayback, kDisconnectPlaybackAll,
    kRequestRecordingCalendar, kRequestRecordingTimeSlice, kPlay, kPause, kRequestRecordingSectionList,
    kRequestEventCalendar, kRequestEventList, kRequestEventListContinue, kJumpToEvent, kRequestTextInCalendar,
    kRequestTextInList, kRequestTextInListContinue, kJumpToTextIn,
    kGetPlaybackSiteInfo = 0x220, kRequestStorageList = 0x303, kRequestStorageChange = 0x304,
    kSetPlaybackCamera2 = 0x30D,
};
enum PlaybackEvent : DISPID { kCameraChanged = 0x5, kLayoutChanged = 0x6, kPlaybackDisconnected = 0x101 };

constexpr int32_t kNetworkUnreachable = 4;
constexpr int32_t kChannelFull = 29;
constexpr int32_t kMediaReadFailed = 30;
constexpr uint32_t kAllChannels = 0xFFFFFFFFu;
// The event kinds a search always names besides the host's: motion to IP camera.
constexpr uint32_t kEventKinds = 0x7F;
constexpr uint32_t kPlayStreams = 3;
// The limit counts bytes of UTF-8, not characters.
constexpr size_t kSearchTextBytes = 255;

// The connection of a playback site. A digest password must be 64 characters; 64 that are not all
// hexadecimal digits give a site without password bytes.
std::unique_ptr<ConnectionInfo> playbackConnection(const std::wstring& address, int16_t port, const std::wstring& user,
                                                   const std::wstring& password, int16_t encType) {
    // The length is checked before anything else, so a digest of the wrong length gives no site at
    // all, while one of the right length that hostConnection refuses still reaches the fallback
    // below with an empty password of length 0.
    if (encType == kDigestPasswordType && password.size() != 64) return nullptr;
    if (auto connection = hostConnection(address, port, user, password, encType)) return connection;
    return std::make_unique<ConnectionInfo>(platform::sys::wideToAnsi(address).c_str(), static_cast<uint16_t>(port),
                                            platform::sys::wideToAnsi(user).c_str(), "", 0, encType);
}

} // namespace

// Returns whether the id belongs to playback, not whether the call did anything. The first switch
// takes the methods that need no client or check for one themselves, the second lets the others
// through when there is a client, and the third sends them. Without a client a known method is
// still answered with true and quietly does nothing.
bool ZirovezoCtrl::callPlaybackMethod(DISPID id, const DispatchArguments& args, Variant& result) {
    PlaybackClient* client = _playbackClient;
    switch (id) {
    case kInitPlaybackCamera: _playbackSites.clear(); return true;
    case kSetPlaybackCamera: setPlaybackCamera(args, false); return true;
    case kSetPlaybackCamera2: setPlaybackCamera(args, true); return true;
    case kConnectPlayback: connectPlayback(); return true;
    case kDisconnectPlayback:
        // Argument 0 is not read here: this method closes the whole playback connection just as
        // the next one does, and its flag and timeout merely stand one place further on.
        result.boolVal = Variant::boolean(disconnectPlaybackAll(args.boolean(1), args.ui4(2))).boolVal;
        return true;
    case kDisconnectPlaybackAll:
        result.boolVal = Variant::boolean(disconnectPlaybackAll(args.boolean(0), args.ui4(1))).boolVal;
        return true;
    case kGetPlaybackSiteInfo: getSiteInfo(_playbackSites, args); return true;
    case kPlay: play(args); return true;
    case kJumpToEvent: jumpToEvent(args[1].pdispVal); return true;
    case kJumpToTextIn: jumpToTextIn(args[1].pdispVal); return true;
    case kRequestTextInList: requestTextInList(args); return true;
    default: break;
    }
    // A method that needs the client must be named both here and in the switch below. Left out
    // here, it would be reported as an unknown id.
    switch (id) {
    case kRequestRecordingCalendar:
    case kRequestRecordingTimeSlice:
    case kPause:
    case kRequestRecordingSectionList:
    case kRequestEventCalendar:
    case kRequestEventList:
    case kRequestEventListContinue:
    case kRequestTextInCalendar:
    case kRequestTextInListContinue:
    case kRequestStorageList:
    case kRequestStorageChange:
        if (!client) return true;
        break;
    default: return false;
    }
    switch (id) {
    case kRequestRecordingCalendar: client->requestRecordingCalendar(); break;
    case kRequestRecordingTimeSlice:
        client->requestRecordingTimeTable(automationInterval(args.date(1), args.date(2)), BitMask32(kAllChannels));
        break;
    case kPause: client->stop(); break;
    case kRequestRecordingSectionList:
        client->requestSectionList(automationInterval(args.date(1), args.date(2)), BitMask32(kAllChannels));
        break;
    case kRequestEventCalendar: client->requestEventCalendar(); break;
    case kRequestEventList:
        // Set before the request goes out, since the answer's message clears it. A new search does
        // not look at the flag, so it can be asked for while an earlier page is still awaited.
        _eventListPending = true;
        client->requestEventList(EventListRequest(automationInterval(args.date(1), args.date(2)),
                                                  BitMask32(args.ui4(3)), args.ui4(4) | kEventKinds, args.ui4(5)));
        break;
    case kRequestEventListContinue:
        // A further page is dropped while an answer is outstanding. The flag falls when
        // WM_PLAYBACK_EVENT_LIST reaches onPlaybackMessage.
        if (_eventListPending) break;
        _eventListPending = true;
        client->requestEventListContinue(args.ui4(1), args.boolean(2));
        break;
    case kRequestTextInCalendar: client->requestTextInCalendar(); break;
    case kRequestStorageList: client->requestStorageList(); break;
    case kRequestStorageChange: client->requestStorageChange(platform::sys::wideToAnsi(args.text(0)).c_str()); break;
    case kRequestTextInListContinue:
        // The same rule as for event pages, with a flag of its own, so a waiting event list does
        // not hold up a text-in list.
        if (_textInListPending) break;
        _textInListPending = true;
        client->requestTextInListContinue(args.ui4(1), args.boolean(2));
        break;
    default: break;
    }
    return true;
}

// The longer form of the call carries the encryption type as argument 6, which pushes the later
// arguments back by one: the camera moves from 6 to 7, the site id text from 7 to 8 and the site
// data from 8 to 9. When no connection can be made, the table stays as it was.
void ZirovezoCtrl::setPlaybackCamera(const DispatchArguments& args, bool withEncType) {
    const size_t shift = withEncType ? 1 : 0;
    const int16_t encType = withEncType ? args.i2(6) : 0;
    const auto connection = playbackConnection(args.text(2), args.i2(3), args.text(4), args.text(5), encType);
    if (!connection) return;
    _playbackSites.assignCamera(args.i2(0), args.i2(6 + shift), platform::sys::wideToAnsi(args.text(1)),
                                platform::sys::wideToAnsi(args.text(7 + shift)), *connection, args.ui4(8 + shift));
}

// Opens one session per entry of the site table. A handle other than -1 is stored with the entry;
// any other outcome goes to siteNotOpened with a reason, and the loop carries on with the next
// site, so one failing site does not stop the others.
void ZirovezoCtrl::connectPlayback() {
    // Done before the first session opens, so the frames of the new sessions meet the recreated
    // adapters.
    if (_playbackDecoder) _playbackDecoder->recreateAdapters();
    for (int32_t i = 0; i < _playbackSites.entryCount(); ++i) {
        const uint64_t tiles = _playbackSites.slotsOfSite(i);
        const ConnectionInfo connection = _playbackSites.connectionInfo(i);
        const bool remote = connection.port() != 0;
        // A site without a port is a storage on this computer, which the local client plays.
        PlaybackClient* client = remote ? static_cast<PlaybackClient*>(_remotePlaybackClient.get())
                                        : static_cast<PlaybackClient*>(_localPlaybackClient.get());
        // Made current before the connection is tried, so it stays current even when that fails.
        // With both kinds of site in the table, the client of the last entry that had one is what
        // the other methods use.
        if (client) _playbackClient = client;
        if (remote) setTilesState(tiles, CameraLayer::Connecting);
        // The reason reported when connect returns -1 or there is no client: 29 for a recorder, 30
        // for a local storage. An address exception replaces it with 4, and 0 stands for success.
        int32_t reason = remote ? kChannelFull : kMediaReadFailed;
        if (client) {
            try {
                const int32_t handle = client->connect(connection.address().c_str(), connection.port(),
                                                       connection.userId().c_str(),
                                                       connection.password(), connection.passwordLength(),
                                                       connection.passwordForm());
                if (handle != -1) {
                    // The tiles of a session are found through this handle, so pictures, titles
                    // and events can be matched to the site from here on.
                    _playbackSites.setSiteHandle(i, handle);
                    reason = 0;
                }
            } catch (const SocketAddressException&) {
                reason = kNetworkUnreachable;
            }
        }
        if (reason == 0) continue;
        siteNotOpened(i, reason);
    }
}

// Fires the same event as a closed session, with the arguments in the same order: name, address,
// id, data, reason and a zero. The fields are read by entry index because a site that did not open
// has no handle to look up.
void ZirovezoCtrl::siteNotOpened(int32_t entry, int32_t reason) {
    setTilesState(_playbackSites.slotsOfSite(entry), CameraLayer::NotConnected);
    fire(kPlaybackDisconnected,
         {Variant::text(platform::sys::ansiToWide(_playbackSites.siteName(entry))),
          Variant::text(platform::sys::ansiToWide(_playbackSites.connectionInfo(entry).address())),
          Variant::text(platform::sys::ansiToWide(_playbackSites.siteIdText(entry))),
          Variant::ui4(_playbackSites.siteData(entry)), Variant::i4(reason), Variant::i4(0)});
}

// Gives false without a client and true at once when the caller does not wait. Otherwise the
// result is that of the wait, which ends when the client is no longer connected or the member has
// been cleared.
bool ZirovezoCtrl::disconnectPlaybackAll(bool waitable, uint32_t timeout) {
    PlaybackClient* client = _playbackClient;
    if (!client) return false;
    PlaybackStateMachine& machine = client->stateMachine();
    // States are compared by address, as the machine hands out references to its own state
    // objects. A client that is already stopped is not asked to stop again.
    if (&machine.current() != &machine.stoppedState()) client->stop();
    client->disconnect();
    if (!waitable) return true;
    // A host may clean up from an event handled while waiting.
    return waitUntil([&] {
        PlaybackClient* current = _playbackClient;
        return !current || !current->isConnected();
    }, timeout);
}

// Turns a set of tiles into a set of cameras, one bit per camera. If tiles 0 and 2 are visible and
// show cameras 5 and 1, the result is 0x20 | 0x02 = 0x22. Hidden tiles, tiles beyond the screen's
// count and tiles without a camera add nothing.
uint32_t ZirovezoCtrl::onScreenChannels(uint64_t tiles) {
    uint32_t channels = 0;
    if (!_screen) return channels;
    forEachTile(tiles, [&](int32_t t) {
        const CameraLayer* layer = t < _screen->getCameraCount() ? _screen->getLayer(t) : nullptr;
        const int32_t camera = _playbackSites.slotCamera(t);
        // The range check comes before the shift: an empty slot gives -1, and a shift by a
        // negative number or by 32 and more is undefined.
        if (layer && layer->isVisible() && camera >= 0 && camera < 32) channels |= 1u << camera;
    });
    return channels;
}

// Argument 1 picks the kind: 1 steps, 2 jumps and any other value plays. A nonzero argument 4
// means backward. The channels are those of the visible tiles at the moment of the call; later
// changes go through sendPlaybackChannels.
void ZirovezoCtrl::play(const DispatchArguments& args) {
    PlaybackClient* client = _playbackClient;
    if (!client) return;
    const int32_t type = args.i4(1);
    const uint32_t kind = type == 1 ? PlayRequest::STEP : type == 2 ? PlayRequest::JUMP : PlayRequest::PLAY;
    const uint32_t direction = args.i4(4) != 0 ? PlayRequest::BACKWARD : PlayRequest::FORWARD;
    client->requestPlay(PlayRequest(kind, automationInterval(args.date(2), args.date(3)),
                                    BitMask32(onScreenChannels(~uint64_t{0})), direction, args.ui4(5), kPlayStreams));
}

void ZirovezoCtrl::jumpPlayback(const PlaybackRequest& request) {
    PlaybackClient* client = _playbackClient;
    if (!client) return;
    // The full search range goes to the client ahead of the request, so the jump is not made under
    // the interval of an earlier play.
    client->requestPlaybackInterval(fullSearchRange());
    client->play(request);
}

// Brings the event's cameras on screen and then asks for its position. An object that
// ComEventInfo::own does not accept, or a missing client, ends the call before the screen is
// touched.
void ZirovezoCtrl::jumpToEvent(IDispatch* event) {
    const ComEventInfo* info = ComEventInfo::own(event);
    PlaybackClient* client = _playbackClient;
    if (!info || !client) return;
    const EventEntry& entry = info->entry();
    const int32_t handle = client->sessionHandle();
    // Must come before the channels are chosen: it can change the layout, and for a video loss the
    // mask below is read from the tiles visible afterwards.
    showCamerasOf(handle, entry.channels.getFlags());
    PlaybackRequest request;
    request.kind = PlaybackRequest::JUMP_TO_EVENT;
    request.position = entry.position;
    // A video loss plays the cameras on screen in place of the entry's own channels.
    request.channels = (entry.kind & EVENT_VIDEO_LOSS) ? BitMask32(onScreenChannels(~uint64_t{0})) : entry.channels;
    jumpPlayback(request);
}

// Works like jumpToEvent, but the place is named by the entry's media id and jump value instead of
// a position, and the entry's channels are used as they are.
void ZirovezoCtrl::jumpToTextIn(IDispatch* textIn) {
    const ComTextInInfo* info = ComTextInInfo::own(textIn);
    PlaybackClient* client = _playbackClient;
    if (!info || !client) return;
    const TextInEntry& entry = info->entry();
    showCamerasOf(client->sessionHandle(), entry.channels.getFlags());
    PlaybackRequest request;
    request.kind = PlaybackRequest::JUMP_TO_MEDIA_ID;
    request.value = entry.jumpValue;
    request.mediaId = entry.mediaId;
    request.channels = entry.channels;
    jumpPlayback(request);
}

// Collects the tiles that show the given cameras, selects the lowest of them and widens the layout
// if it must. With channels 0x6, camera 1 on tile 4 and camera 2 on tile 3, the tiles are 0x18 and
// tile 3 is selected. When no tile shows any of the cameras, the selection stays.
void ZirovezoCtrl::showCamerasOf(int32_t handle, uint32_t channels) {
    uint64_t tiles = 0;
    for (int32_t c = 0; c < 32; ++c) {
        // Just the first 32 tiles can be selected this way; the mask drops the higher ones.
        if (channels & (1u << c)) tiles |= _playbackSites.slotsOfCamera(handle, c) & 0xFFFFFFFFu;
    }
    const int16_t oldCamera = _camera;
    const int32_t oldLayout = _layout;
    // The zero test is needed because counting the trailing zeros of 0 is undefined.
    const int32_t selected = tiles == 0 ? -1 : __builtin_ctzll(tiles);
    // The larger value wins, so a jump does not replace the present layout with one of a lower
    // number.
    _layout = std::max(layoutShowing(tiles), _layout.load());
    if (selected >= 0) _camera = static_cast<int16_t>(selected);
    if (_screen) {
        // Held over the mark, the layout and the repaint together, so the media threads, which
        // draw under the same mutex, do not see one changed without the other.
        std::lock_guard<Mutex> guard(_screen->mutex());
        // The icons' animator draws on the tiles that move: it rests while they do.
        IconAnimator::instance().halt();
        _screen->setMarkedCamera(_camera);
        _screen->setLayout(_layout);
        _screen->repaintAll();
        IconAnimator::instance().start();
    }
    // Fired after the screen's mutex is released, so a host's handler does not run under it. Both
    // events go out even when the old and new values are equal.
    fire(kCameraChanged, {Variant::i2(oldCamera), Variant::i2(_camera)});
    fire(kLayoutChanged, {Variant::i4(oldLayout), Variant::i4(_layout)});
}

// The texts may come as the array itself or as a reference to a variant that holds it. They are
// turned into UTF-8 and cut to length before the search is sent.
void ZirovezoCtrl::requestTextInList(const DispatchArguments& args) {
    PlaybackClient* client = _playbackClient;
    if (!client) return;
    const VARIANT* strings = args[4].vt == (VT_BYREF | VT_VARIANT) ? args[4].pvarVal : &args[4];
    // Anything but a one-dimensional array of strings asks for nothing.
    if (!strings || strings->vt != (VT_ARRAY | VT_BSTR) || !strings->parray) return;
    const SAFEARRAY* array = strings->parray;
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < array->count; ++i) {
        // Indexes start at the array's own lower bound, which a host may set to something other
        // than 0: bound 1 and count 3 read the elements 1, 2 and 3.
        const int32_t index = array->lowerBound + static_cast<int32_t>(i);
        BSTR text = nullptr;
        // An element that cannot be read is left out, so the list may be shorter than the array.
        if (FAILED(SafeArrayGetElement(array, &index, &text))) continue;
        std::string utf8 = platform::sys::wideToUtf8(platform::com::bstrText(text));
        // SafeArrayGetElement hands out a copy of the string, which must be freed here.
        SysFreeString(text);
        // A text of 100 characters at three bytes each has 300 bytes and keeps 255, that is its
        // first 85 characters.
        if (utf8.size() > kSearchTextBytes) utf8.resize(kSearchTextBytes);
        texts.push_back(std::move(utf8));
    }
    // Set after the argument checks: a refused array sends nothing, and a flag set for it would
    // block further pages with no answer to clear it.
    _textInListPending = true;
    client->requestTextInList(automationInterval(args.date(1), args.date(2)), texts, !args.boolean(3), args.ui4(5));
}

// Tells the client which cameras the tiles now show. It goes by the session of the first entry,
// and does nothing until that entry has a handle and the client a session.
void ZirovezoCtrl::sendPlaybackChannels() {
    PlaybackClient* client = _playbackClient;
    if (!client || _playbackSites.entryCount() == 0) return;
    const int32_t handle = _playbackSites.siteHandle(0);
    if (handle == -1 || client->sessionHandle() == -1) return;
    const uint32_t channels = onScreenChannels(_playbackSites.slotsOfHandle(handle));
    // With no camera visible the stream is stopped instead of being asked for with an empty mask.
    if (channels == 0) {
        client->stop();
    } else {
        client->changeChannels(BitMask32(channels));
    }
}
