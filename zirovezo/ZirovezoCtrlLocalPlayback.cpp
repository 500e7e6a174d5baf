// Local playback: storages of this computer (backup files, storage groups, recorder disks) listed for the
// host, opened through the local playback client, and the password a protected storage asks for.
#include <dirent.h>
#include <fnmatch.h>
#include <mutex>
#include <sys/stat.h>

#include "backup/StorageBackupFormat.h"
#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "basekit/socket/SocketAddressException.h"
#include "platform/com/SafeArray.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/MessageBox.h"
#include "vazava/LocalStorageGroup.h"
#include "vazava/playback/LocalPlaybackClient.h"
#include "vazava/storage/DiskStorage.h"
#include "vazava/storage/FileStorage.h"
#include "zirovezo/ComLocalStorageInfo.h"
#include "zirovezo/ControlStrings.h"
#include "zirovezo/ControlWindow.h"
#include "zirovezo/PasswordDialog.h"
#include "zirovezo/screen/Screen.h"

using platform::com::DispatchArguments;
using platform::com::Variant;

namespace {

enum LocalMethod : DISPID { kGetLocalStorageInfo = 0x214, kConnectBackupPlayback = 0x222 };

// The reason codes that connectBackupPlayback passes to siteNotOpened for a site it could not
// open.
constexpr int32_t kNetworkUnreachable = 4;
constexpr int32_t kInvalidPassword = 21;
constexpr int32_t kChannelFull = 29;
constexpr int32_t kMediaReadFailed = 30;
constexpr int32_t kLocalStorageDisk = 0;
constexpr int32_t kLocalStorageFile = 1;
constexpr platform::ui::LRESULT kPasswordRefused = 2;
// The stored text and the digest of the typed password must each have at least this many
// characters before they are compared. What follows in a longer stored text is ignored.
constexpr size_t kDigestTextLength = 24;

// Filled in two steps: findStorages sets the path and name, and the type for a disk, then the
// callback given to addStorage opens the storage and adds size, interval and description. Group
// files keep the default type, so the host sees them as kLocalStorageFile too.
struct FoundStorage {
    std::string path;
    std::string name;
    std::string description;
    // Both ends start as the default DateTime, the value intervalSet takes for a missing end.
    Interval interval{DateTime(), DateTime()};
    uint64_t size = 0;
    int32_t type = kLocalStorageFile;
};

// One missing end is enough to fail: an interval with a begin but a default end counts as not set.
bool intervalSet(const Interval& interval) {
    return !(interval.getBegin() == DateTime()) && !(interval.getEnd() == DateTime());
}

// The files of the folder whose names match the pattern without regard to case, in name order.
std::vector<std::string> matchingFiles(const std::string& pattern) {
    const size_t slash = pattern.find_last_of('/');
    // "/data/a*.bak" splits into "/data" and "a*.bak". For "/a*.bak" the slash is at 0, so one
    // character is kept and the folder is "/" rather than empty. A pattern without a slash
    // searches the current folder.
    const std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash == 0 ? 1 : slash);
    const std::string namePattern = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, not an error. The folder part is taken
    // literally, so wildcards work only after the last slash.
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // fnmatch returns 0 on a match. Without FNM_PERIOD a leading dot is no special case,
            // so "*" also finds names such as ".a.bak".
            if (name == "." || name == ".." || fnmatch(namePattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
            // The root folder is left out here because the separator is added anyway; "/" would
            // otherwise give "//name".
            const std::string path = (folder == "/" ? "" : folder) + "/" + name;
            struct stat status{};
            // stat follows symbolic links, so a link to a regular file is kept, while folders and
            // broken links are dropped.
            if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) names.push_back(name);
        }
        closedir(dir);
    }
    // readdir promises no order. The sort compares plain characters, so "B.bak" comes before
    // "a.bak".
    std::sort(names.begin(), names.end());
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back((folder == "/" ? "" : folder) + "/" + name);
    return paths;
}

std::string fileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The pattern of the group files beside the storage files: the text after the last '.' becomes "strgx";
// a name without one gets ".strgx".
std::string groupPattern(const std::string& pattern) {
    const size_t slash = pattern.find_last_of('/');
    const size_t dot = pattern.find_last_of('.');
    // A dot before the last slash belongs to a folder name, not to an extension: "/a.b/rec"
    // becomes "/a.b/rec.strgx", while "/a/rec.bak" becomes "/a/rec.strgx".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return pattern + ".strgx";
    return pattern.substr(0, dot + 1) + "strgx";
}

// A storage opened read-only, listed when it opens whole and its recording has both ends.
template <class Open> void addStorage(std::vector<FoundStorage>& found, FoundStorage item, Open open) {
    // A SystemException from one storage is logged and drops that storage alone, so the search
    // goes on with the next. Other exception types pass through to the caller.
    try {
        // The callback gets the item by reference and completes it before it is moved into the
        // list. When it returns false, whatever it had filled in is discarded with the item.
        if (open(item)) found.push_back(std::move(item));
    } catch (const SystemException& exception) {
        debugPrintExceptionln(exception);
    }
}

std::vector<FoundStorage> findStorages(const std::string& pattern) {
    std::vector<FoundStorage> found;
    // An empty pattern asks for the recorder disks and nothing else; any other pattern looks for
    // files and never touches the disks.
    if (pattern.empty()) {
        std::vector<std::string> disks;
        DiskStorage::findVazavaDisks(disks);
        for (const std::string& disk : disks) {
            FoundStorage item;
            item.path = item.name = disk;
            item.type = kLocalStorageDisk;
            addStorage(found, item, [](FoundStorage& each) {
                DiskStorage storage(each.path.c_str());
                each.size = DiskStorage::storageSize(each.path.c_str());
                // The order of the tests matters: the interval is asked for only after the storage
                // has opened and reported itself available. The description is then read before
                // close, and close is reached whether or not the storage is listed.
                const bool listed = storage.open(each.path.c_str(), false) && !storage.isUnavailable() &&
                                    storage.recordingInterval(each.interval) && intervalSet(each.interval);
                if (listed) each.description = storage.superBlock()->description();
                storage.close(false);
                return listed;
            });
        }
        return found;
    }
    for (const std::string& path : matchingFiles(pattern)) {
        FoundStorage item;
        item.path = path;
        item.name = fileName(path);
        addStorage(found, item, [](FoundStorage& each) {
            struct stat status{};
            // A failed stat only leaves the size at 0; whether the file is listed is decided by
            // opening it.
            each.size = stat(each.path.c_str(), &status) == 0 ? static_cast<uint64_t>(status.st_size) : 0;
            FileStorage storage;
            const bool listed = storage.open(each.path.c_str()) && !storage.isUnavailable() &&
                                storage.recordingInterval(each.interval) && intervalSet(each.interval);
            if (listed) each.description = storage.superBlock()->description();
            storage.close(false);
            return listed;
        });
    }
    // Groups are added after all the single files, so name order holds within each of the two
    // parts, not across the whole list.
    for (const std::string& path : matchingFiles(groupPattern(pattern))) {
        FoundStorage item;
        item.path = path;
        item.name = fileName(path);
        addStorage(found, item, [](FoundStorage& each) {
            LocalStorageGroup group;
            // All members of the group must open, or it is not listed. The total size is read
            // before closeAll, which also runs after a partly failed openAll. The description of a
            // group stays empty.
            const bool listed = group.open(each.path) && group.openAll() && group.group().isValid() &&
                                group.group().recordingInterval(each.interval) && intervalSet(each.interval);
            if (listed) each.size = group.totalSize();
            group.closeAll();
            return listed;
        });
    }
    return found;
}

} // namespace

// Returns false only for an id that is not handled here. True says the call was dispatched, not
// that a storage was found or opened.
bool ZirovezoCtrl::callLocalPlaybackMethod(DISPID id, const DispatchArguments& args, Variant& result) {
    switch (id) {
    case kGetLocalStorageInfo: getLocalStorageInfo(args.text(0), result); return true;
    case kConnectBackupPlayback: connectBackupPlayback(args.ui4(1)); return true;
    default: return false;
    }
}

void ZirovezoCtrl::getLocalStorageInfo(const std::wstring& pattern, Variant& result) {
    const std::vector<FoundStorage> found = findStorages(platform::sys::wideToUtf8(pattern));
    // One slot for each storage found, so no match gives an array of zero elements. If the array
    // cannot be created, the loop is skipped.
    SAFEARRAY* array = SafeArrayCreateVector(VT_DISPATCH, 0, static_cast<uint32_t>(found.size()));
    for (size_t i = 0; i < found.size() && array; ++i) {
        platform::com::ComPtr<ComLocalStorageInfo> object = ComLocalStorageInfo::createByClassId();
        if (!object) continue;
        const FoundStorage& each = found[i];
        bool filled = SUCCEEDED(object.get()->setPath(platform::sys::utf8ToWide(each.path))) &&
                      SUCCEEDED(object.get()->setName(platform::sys::utf8ToWide(each.name))) &&
                      SUCCEEDED(object.get()->setDescription(platform::sys::ansiToWide(each.description)));
        // A skipped storage leaves its slot null instead of moving the later ones up, because the
        // index follows the position in the found list.
        if (!filled) continue;
        object.get()->setType(each.type);
        object.get()->setInterval(each.interval.getBegin(), each.interval.getEnd());
        object.get()->setSize(static_cast<int64_t>(each.size));
        const int32_t index = static_cast<int32_t>(i);
        // SafeArrayPutElement takes its own reference to the object, so the ComPtr can release its
        // one at the end of the round.
        SafeArrayPutElement(array, &index, static_cast<IDispatch*>(object.get()));
    }
    result = Variant::array(VT_DISPATCH, array);
}

void ZirovezoCtrl::connectBackupPlayback(uint64_t offset) {
    if (!_localPlaybackClient) return;
    for (int32_t i = 0; i < _playbackSites.entryCount(); ++i) {
        const ConnectionInfo connection = _playbackSites.connectionInfo(i);
        _playbackClient = _localPlaybackClient.get();
        // The reason is chosen before the attempt and used if connect returns -1: port 0 means the
        // media could not be read, any other port that no channel was free. A refused password or
        // a socket address exception replaces it below.
        int32_t reason = connection.port() == 0 ? kMediaReadFailed : kChannelFull;
        try {
            const int32_t handle = _localPlaybackClient->connect(
                connection.address().c_str(), connection.port(), connection.userId().c_str(), connection.password(),
                connection.passwordLength(), 0, offset);
            if (handle != -1) {
                // The handle is stored under the same index as the site's connection, and continue
                // skips the failure report below.
                _playbackSites.setSiteHandle(i, handle);
                continue;
            }
            // A protected storage left closed at the password is no failure to read it.
            if (_localPlaybackClient->passwordRefused()) reason = kInvalidPassword;
        } catch (const SocketAddressException&) {
            reason = kNetworkUnreachable;
        }
        // A failed site is reported and the loop goes on, so one unreadable storage does not keep
        // the others from opening.
        siteNotOpened(i, reason);
    }
    if (_screen) _screen->repaintAll();
}

std::wstring ZirovezoCtrl::hostCaption() const {
    // The box speaks for the program that shows the control: its top window's title.
    const platform::ui::CWnd* top = _window.get();
    while (top && top->getParent()) top = top->getParent();
    const std::wstring title = top && top != _window.get() ? top->getWindowText() : std::wstring();
    // The fixed name is used when there is no window, when the control's window has no parent, or
    // when the top window's title is empty.
    return title.empty() ? L"Zirovezo Screen" : title;
}

platform::ui::LRESULT ZirovezoCtrl::onStoragePasswordCheck(const char* stored, size_t length) {
    // A wrong password is said and asked again; only Cancel leaves the storage closed.
    for (;;) {
        // A new dialog is built for each round, so nothing typed before carries over to the next
        // attempt.
        PasswordDialog dialog(_languageId, _window.get());
        if (dialog.doModal() != platform::ui::IDOK) return kPasswordRefused;
        // The storage keeps the digest of the typed password's first 16 bytes; the typed text is never kept.
        const std::string digest = storagebackup::passwordDigest(platform::sys::wideToAnsi(dialog.password()));
        // The length is tested before the copy because the std::string constructor reads exactly
        // 24 characters from stored and needs no terminator. A null or shorter stored text matches
        // no password.
        if (stored && length >= kDigestTextLength && digest.size() == kDigestTextLength &&
            std::string(stored, kDigestTextLength) == digest) {
            return LocalPlaybackClient::kPasswordAccepted;
        }
        platform::ui::messageBox(_window.get(), controlString(1007, _languageId), hostCaption(),
                                 platform::ui::MB_ICONWARNING);
    }
}
