/*
 * Carries the connection parameters of one site camera from whoever sets them to whoever reads
 * them. Numbers are stored and returned unchanged, while texts go through BstrField, whose result
 * becomes the result of the call. No setter looks at another field, so the object can be filled in
 * any order and may be read half filled; checking that the parameters make sense together is left
 * to the reader.
 */
#include "zirovezo/ComConnectionInfo.h"

const InfoClassIdentity& ComConnectionInfo::identity() {
    // A function-local static, made on the first call, so the returned reference stays valid after
    // the call.
    static const InfoClassIdentity identity{"ComConnectionInfo", "IComConnectionInfo", zirovezo::CLSID_ComConnectionInfo,
                                            zirovezo::IID_IComConnectionInfo, false};
    return identity;
}

const std::vector<InfoProperty<IComConnectionInfo>>& ComConnectionInfo::properties() {
    using I = IComConnectionInfo;
    // A new property needs a row here as well as its accessor pair, since the table does not
    // follow from the interface by itself. Each row names both a getter and a putter, which makes
    // the whole object writable.
    static const std::vector<InfoProperty<I>> properties = {
        {"ScreenCamera", "short", accessProperty<&I::get_ScreenCamera, &I::put_ScreenCamera>},
        {"SiteName", "BSTR", accessProperty<&I::get_SiteName, &I::put_SiteName>},
        {"NetworkAddress", "BSTR", accessProperty<&I::get_NetworkAddress, &I::put_NetworkAddress>},
        {"NetworkPort", "short", accessProperty<&I::get_NetworkPort, &I::put_NetworkPort>},
        {"User", "BSTR", accessProperty<&I::get_User, &I::put_User>},
        {"Password", "BSTR", accessProperty<&I::get_Password, &I::put_Password>},
        {"EncType", "short", accessProperty<&I::get_EncType, &I::put_EncType>},
        {"SiteCamera", "short", accessProperty<&I::get_SiteCamera, &I::put_SiteCamera>},
        {"SiteID", "BSTR", accessProperty<&I::get_SiteID, &I::put_SiteID>},
        {"SiteData", "unsigned long", accessProperty<&I::get_SiteData, &I::put_SiteData>},
    };
    return properties;
}

HRESULT ComConnectionInfo::get_ScreenCamera(int16_t* value) { return giveValue(value, _screenCamera); }
HRESULT ComConnectionInfo::put_ScreenCamera(int16_t value) { _screenCamera = value; return S_OK; }
HRESULT ComConnectionInfo::get_SiteName(BSTR* value) { return _siteName.copyTo(value); }
// A text setter can fail, so its result matters to the caller; the numeric setters below and above
// always return S_OK.
HRESULT ComConnectionInfo::put_SiteName(BSTR value) { return _siteName.assign(value); }
HRESULT ComConnectionInfo::get_NetworkAddress(BSTR* value) { return _networkAddress.copyTo(value); }
HRESULT ComConnectionInfo::put_NetworkAddress(BSTR value) { return _networkAddress.assign(value); }
HRESULT ComConnectionInfo::get_NetworkPort(int16_t* value) { return giveValue(value, _networkPort); }
// The interface type is a signed 16-bit number, so a port above 32767 is held as its bit pattern:
// 40000 is kept as -25536. Convert to uint16_t before using it as a port.
HRESULT ComConnectionInfo::put_NetworkPort(int16_t value) { _networkPort = value; return S_OK; }
HRESULT ComConnectionInfo::get_User(BSTR* value) { return _user.copyTo(value); }
HRESULT ComConnectionInfo::put_User(BSTR value) { return _user.assign(value); }
HRESULT ComConnectionInfo::get_Password(BSTR* value) { return _password.copyTo(value); }
HRESULT ComConnectionInfo::put_Password(BSTR value) { return _password.assign(value); }
HRESULT ComConnectionInfo::get_EncType(int16_t* value) { return giveValue(value, _encType); }
HRESULT ComConnectionInfo::put_EncType(int16_t value) { _encType = value; return S_OK; }
HRESULT ComConnectionInfo::get_SiteCamera(int16_t* value) { return giveValue(value, _siteCamera); }
HRESULT ComConnectionInfo::put_SiteCamera(int16_t value) { _siteCamera = value; return S_OK; }
HRESULT ComConnectionInfo::get_SiteID(BSTR* value) { return _siteId.copyTo(value); }
HRESULT ComConnectionInfo::put_SiteID(BSTR value) { return _siteId.assign(value); }
HRESULT ComConnectionInfo::get_SiteData(uint32_t* value) { return giveValue(value, _siteData); }
HRESULT ComConnectionInfo::put_SiteData(uint32_t value) { _siteData = value; return S_OK; }
