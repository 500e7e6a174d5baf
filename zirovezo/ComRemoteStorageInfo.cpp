/*
 * Keeps the type code and identifier of one recorder storage and offers them as two read-only COM
 * properties. The values are stored raw by set and translated only when read.
 */
#include "zirovezo/ComRemoteStorageInfo.h"

#include "platform/sys/CodePage.h"
#include "protocol/playback/PlaybackEntries.h"
#include "zirovezo/InfoFields.h"

namespace {
constexpr int32_t kStorageTypeUnknown = 3;  // zrvRemoteStorageTypeUnknown
}

const InfoClassIdentity& ComRemoteStorageInfo::identity() {
    static const InfoClassIdentity identity{"ComRemoteStorageInfo", "IRemoteStorageInfo",
                                            zirovezo::CLSID_ComRemoteStorageInfo, zirovezo::IID_IRemoteStorageInfo, false};
    return identity;
}

const std::vector<InfoProperty<IRemoteStorageInfo>>& ComRemoteStorageInfo::properties() {
    using I = IRemoteStorageInfo;
    // Both rows have a getter only; set is the one way to change the values.
    static const std::vector<InfoProperty<I>> properties = {
        {"ID", "BSTR", accessProperty<&I::get_ID>},
        {"StorageType", "zrvRemoteStorageType", accessProperty<&I::get_StorageType>},
    };
    return properties;
}

// Copies both values, so the object does not depend on the source once this returns.
void ComRemoteStorageInfo::set(const IdNamePair& storage) {
    _storageType = storage.storageType;
    _id = storage.storageId;
}

HRESULT ComRemoteStorageInfo::get_ID(BSTR* value) { return copyTextTo(platform::sys::ansiToWide(_id), value); }

// Record, read-only and archive storages keep their codes; any other is unknown.
HRESULT ComRemoteStorageInfo::get_StorageType(int32_t* value) {
    // The stored type is unsigned, so one comparison covers the range: 2 stays 2, while 3 and 7
    // both give 3.
    return giveValue(value, _storageType < 3 ? static_cast<int32_t>(_storageType) : kStorageTypeUnknown);
}
