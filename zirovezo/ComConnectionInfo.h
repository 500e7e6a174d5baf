/*
 * Declares a plain parameter holder whose private fields are reached through one getter and one
 * setter apiece. The static identity and property table describe the class, and the accessors do
 * the work on the object itself.
 */
#pragma once

#include "zirovezo/InfoFields.h"
#include "zirovezo/InfoInterfaces.h"
#include "zirovezo/InfoObject.h"

// The parameters of one camera of one site, filled by the host for a tile drop. Every field starts at 0
// or empty.
class ComConnectionInfo final : public InfoObject<ComConnectionInfo, IComConnectionInfo> {
public:
    using InfoObject::InfoObject;
    // Static, because the description belongs to the class and can be read without an object.
    static const InfoClassIdentity& identity();
    static const std::vector<InfoProperty<IComConnectionInfo>>& properties();

    // Getters return the HRESULT and pass the value through the pointer, as COM methods do, so
    // callers must check the result before using the value.
    HRESULT get_ScreenCamera(int16_t* value) override;
    HRESULT put_ScreenCamera(int16_t value) override;
    HRESULT get_SiteName(BSTR* value) override;
    HRESULT put_SiteName(BSTR value) override;
    HRESULT get_NetworkAddress(BSTR* value) override;
    HRESULT put_NetworkAddress(BSTR value) override;
    HRESULT get_NetworkPort(int16_t* value) override;
    HRESULT put_NetworkPort(int16_t value) override;
    HRESULT get_User(BSTR* value) override;
    HRESULT put_User(BSTR value) override;
    HRESULT get_Password(BSTR* value) override;
    HRESULT put_Password(BSTR value) override;
    HRESULT get_EncType(int16_t* value) override;
    HRESULT put_EncType(int16_t value) override;
    HRESULT get_SiteCamera(int16_t* value) override;
    HRESULT put_SiteCamera(int16_t value) override;
    HRESULT get_SiteID(BSTR* value) override;
    HRESULT put_SiteID(BSTR value) override;
    HRESULT get_SiteData(uint32_t* value) override;
    HRESULT put_SiteData(uint32_t value) override;

private:
    int16_t _screenCamera = 0;
    BstrField _siteName;
    BstrField _networkAddress;
    // Signed to match the interface's short; the upper half of the port range appears as negative
    // numbers.
    int16_t _networkPort = 0;
    BstrField _user;
    BstrField _password;  // in the clear, as the host gives it; never logged
    int16_t _encType = 0;
    int16_t _siteCamera = 0;
    BstrField _siteId;
    uint32_t _siteData = 0;
};
