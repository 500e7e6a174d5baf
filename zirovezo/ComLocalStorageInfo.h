#pragma once

#include "basekit/DateTime.h"
#include "zirovezo/InfoFields.h"
#include "zirovezo/InfoInterfaces.h"
#include "zirovezo/InfoObject.h"

// One recording storage on this computer (a file, a storage-group file or a disk), made by the control
// for the host's storage search.
class ComLocalStorageInfo final : public InfoObject<ComLocalStorageInfo, ILocalStorageInfo> {
public:
    using InfoObject::InfoObject;
    static const InfoClassIdentity& identity();
    static const std::vector<InfoProperty<ILocalStorageInfo>>& properties();

    // Text setters: E_OUTOFMEMORY, the old text kept, when the copy cannot be made.
    [[nodiscard]] HRESULT setPath(const std::wstring& path) { return _path.assign(path); }
    [[nodiscard]] HRESULT setDescription(const std::wstring& text) { return _description.assign(text); }
    [[nodiscard]] HRESULT setName(const std::wstring& name) { return _name.assign(name); }
    // 0 disk, 1 file (zrvLocalStorageType).
    void setType(int32_t type) { _type = type; }
    void setInterval(const DateTime& from, const DateTime& to) {
        _from = from;
        _to = to;
    }
    void setSize(int64_t size) { _size = size; }

    HRESULT get_Path(BSTR* value) override;
    HRESULT get_type(int32_t* value) override;
    HRESULT get_Description(BSTR* value) override;
    HRESULT get_from(DATE* value) override;
    HRESULT get_to(DATE* value) override;
    HRESULT get_Size(int64_t* value) override;
    HRESULT get_name(BSTR* value) override;

private:
    // A copy that cannot be made gives a null text and success.
    static HRESULT textOf(const BstrField& field, BSTR* value);

    BstrField _path;
    int32_t _type = 0;
    BstrField _description;
    DateTime _from;
    DateTime _to;
    int64_t _size = 0;
    BstrField _name;
};
