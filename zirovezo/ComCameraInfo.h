#pragma once

#include "zirovezo/InfoFields.h"
#include "zirovezo/InfoInterfaces.h"
#include "zirovezo/InfoObject.h"

// The state of one camera: passed by the host with a tile drop, and made by the control for the
// camera information it receives. Every field starts at 0 or empty.
class ComCameraInfo final : public InfoObject<ComCameraInfo, IComCameraInfo> {
public:
    using InfoObject::InfoObject;
    static const InfoClassIdentity& identity();
    static const std::vector<InfoProperty<IComCameraInfo>>& properties();

    HRESULT get_Title(BSTR* value) override;
    HRESULT put_Title(BSTR value) override;
    HRESULT get_Status(int32_t* value) override;
    HRESULT put_Status(int32_t value) override;
    HRESULT get_CovertLevel(int32_t* value) override;
    HRESULT put_CovertLevel(int32_t value) override;
    HRESULT get_PtzAvailable(VARIANT_BOOL* value) override;
    HRESULT put_PtzAvailable(VARIANT_BOOL value) override;
    HRESULT get_VoiceAvailable(VARIANT_BOOL* value) override;
    HRESULT put_VoiceAvailable(VARIANT_BOOL value) override;
    HRESULT get_PtzModel(int16_t* value) override;
    HRESULT put_PtzModel(int16_t value) override;

private:
    BstrField _title;
    int32_t _status = 0;       // zrvCameraStatus
    int32_t _covertLevel = 0;  // zrvCovertLevel
    VARIANT_BOOL _ptzAvailable = VARIANT_FALSE;
    VARIANT_BOOL _voiceAvailable = VARIANT_FALSE;
    int16_t _ptzModel = 0;
};
