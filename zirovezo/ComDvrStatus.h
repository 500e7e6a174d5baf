#pragma once

#include "zirovezo/DvrStatusRecord.h"
#include "zirovezo/InfoFields.h"
#include "zirovezo/InfoInterfaces.h"
#include "zirovezo/InfoObject.h"

// A read-only view of one recorder status record; the host makes it, the control copies a site's
// record into it. A new object holds an empty record.
class ComDvrStatus final : public InfoObject<ComDvrStatus, IComDvrStatus> {
public:
    using InfoObject::InfoObject;
    static const InfoClassIdentity& identity();
    static const std::vector<InfoProperty<IComDvrStatus>>& properties();

    const DvrStatusRecord& record() const { return _record; }
    // Copies every field of the record.
    void setRecord(const DvrStatusRecord& record) { _record = record; }

    HRESULT get_Version(BSTR* value) override;
    HRESULT get_RecordFrom(DATE* value) override;
    HRESULT get_RecordTo(DATE* value) override;
    HRESULT get_ArchiveFrom(DATE* value) override;
    HRESULT get_ArchiveTo(DATE* value) override;
    HRESULT get_CameraCount(int16_t* value) override;
    HRESULT get_VideoLossInfo(uint32_t* value) override;
    HRESULT get_MotionInfo(uint32_t* value) override;
    HRESULT get_SensorCount(int16_t* value) override;
    HRESULT get_SensorInfo(uint32_t* value) override;
    HRESULT get_TextInCount(int16_t* value) override;
    HRESULT get_TextInInfo(uint32_t* value) override;
    HRESULT get_AlarmCount(int16_t* value) override;
    HRESULT get_AlarmInfo(uint32_t* value) override;
    HRESULT get_MotionStayInfo(uint32_t* value) override;
    HRESULT get_SabotageInfo(uint32_t* value) override;

private:
    HRESULT count(DvrStatusRecord::Pair pair, int16_t* value) const;
    HRESULT mask(DvrStatusRecord::Pair pair, uint32_t* value) const;

    DvrStatusRecord _record;
};
