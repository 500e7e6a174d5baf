#pragma once

#include <string>

#include "zirovezo/InfoInterfaces.h"
#include "zirovezo/InfoObject.h"

struct IdNamePair;

// One storage of a recorder, made by the control for the host.
class ComRemoteStorageInfo final : public InfoObject<ComRemoteStorageInfo, IRemoteStorageInfo> {
public:
    using InfoObject::InfoObject;
    static const InfoClassIdentity& identity();
    static const std::vector<InfoProperty<IRemoteStorageInfo>>& properties();

    void set(const IdNamePair& storage);

    HRESULT get_ID(BSTR* value) override;
    HRESULT get_StorageType(int32_t* value) override;

private:
    uint32_t _storageType = 0;
    std::string _id;  // narrow, in the ANSI code page
};
