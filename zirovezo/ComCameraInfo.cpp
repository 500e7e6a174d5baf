/*
 * Holds one camera's state as plain fields behind COM getters and setters. The property table
 * pairs each name and type text with its accessors, so a property can be reached through the table
 * or by a direct interface call, and both end in the same field. The fields do not affect one
 * another, so they can be set in any order.
 */
#include "zirovezo/ComCameraInfo.h"

const InfoClassIdentity& ComCameraInfo::identity() {
    static const InfoClassIdentity identity{"ComCameraInfo", "IComCameraInfo", zirovezo::CLSID_ComCameraInfo,
                                            zirovezo::IID_IComCameraInfo, false};
    return identity;
}

const std::vector<InfoProperty<IComCameraInfo>>& ComCameraInfo::properties() {
    using I = IComCameraInfo;
    // Built once, on the first call, and shared by all objects of the class. The type text has to
    // agree with the accessor's parameter: "short" goes with int16_t, and the enumeration names go
    // with int32_t.
    static const std::vector<InfoProperty<I>> properties = {
        {"Title", "BSTR", accessProperty<&I::get_Title, &I::put_Title>},
        {"Status", "zrvCameraStatus", accessProperty<&I::get_Status, &I::put_Status>},
        {"CovertLevel", "zrvCovertLevel", accessProperty<&I::get_CovertLevel, &I::put_CovertLevel>},
        {"PtzAvailable", "VARIANT_BOOL", accessProperty<&I::get_PtzAvailable, &I::put_PtzAvailable>},
        {"VoiceAvailable", "VARIANT_BOOL", accessProperty<&I::get_VoiceAvailable, &I::put_VoiceAvailable>},
        {"PtzModel", "short", accessProperty<&I::get_PtzModel, &I::put_PtzModel>},
    };
    return properties;
}

HRESULT ComCameraInfo::get_Title(BSTR* value) { return _title.copyTo(value); }
HRESULT ComCameraInfo::put_Title(BSTR value) { return _title.assign(value); }
HRESULT ComCameraInfo::get_Status(int32_t* value) { return giveValue(value, _status); }
// Stores the number without checking it against the enumeration, so a reader must be ready for
// values outside it.
HRESULT ComCameraInfo::put_Status(int32_t value) { _status = value; return S_OK; }
HRESULT ComCameraInfo::get_CovertLevel(int32_t* value) { return giveValue(value, _covertLevel); }
HRESULT ComCameraInfo::put_CovertLevel(int32_t value) { _covertLevel = value; return S_OK; }
HRESULT ComCameraInfo::get_PtzAvailable(VARIANT_BOOL* value) { return giveValue(value, _ptzAvailable); }
// The value is kept as given and not normalised: a 1 is read back as 1, not as VARIANT_TRUE, which
// is -1. Test it against VARIANT_FALSE.
HRESULT ComCameraInfo::put_PtzAvailable(VARIANT_BOOL value) { _ptzAvailable = value; return S_OK; }
HRESULT ComCameraInfo::get_VoiceAvailable(VARIANT_BOOL* value) { return giveValue(value, _voiceAvailable); }
HRESULT ComCameraInfo::put_VoiceAvailable(VARIANT_BOOL value) { _voiceAvailable = value; return S_OK; }
HRESULT ComCameraInfo::get_PtzModel(int16_t* value) { return giveValue(value, _ptzModel); }
HRESULT ComCameraInfo::put_PtzModel(int16_t value) { _ptzModel = value; return S_OK; }
