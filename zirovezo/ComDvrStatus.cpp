/*
 * Presents a stored recorder status record as read-only COM properties. The getters read the
 * record the object holds at that moment, so a later setRecord changes what the next read gives.
 * Counts and bit masks come from the record's pairs through two shared helpers, while dates and
 * the version text are converted anew on each read.
 */
#include "zirovezo/ComDvrStatus.h"

#include "platform/sys/CodePage.h"
#include "platform/com/VariantDate.h"

const InfoClassIdentity& ComDvrStatus::identity() {
    static const InfoClassIdentity identity{"ComDvrStatus", "IComDvrStatus", zirovezo::CLSID_ComDvrStatus,
                                            zirovezo::IID_IComDvrStatus, false};
    return identity;
}

const std::vector<InfoProperty<IComDvrStatus>>& ComDvrStatus::properties() {
    using I = IComDvrStatus;
    // The rows name a getter and no putter, which is what makes the properties read-only. The
    // record can be replaced only as a whole, through setRecord.
    static const std::vector<InfoProperty<I>> properties = {
        {"Version", "BSTR", accessProperty<&I::get_Version>},
        {"RecordFrom", "DATE", accessProperty<&I::get_RecordFrom>},
        {"RecordTo", "DATE", accessProperty<&I::get_RecordTo>},
        {"ArchiveFrom", "DATE", accessProperty<&I::get_ArchiveFrom>},
        {"ArchiveTo", "DATE", accessProperty<&I::get_ArchiveTo>},
        {"CameraCount", "short", accessProperty<&I::get_CameraCount>},
        {"VideoLossInfo", "unsigned long", accessProperty<&I::get_VideoLossInfo>},
        {"MotionInfo", "unsigned long", accessProperty<&I::get_MotionInfo>},
        {"SensorCount", "short", accessProperty<&I::get_SensorCount>},
        {"SensorInfo", "unsigned long", accessProperty<&I::get_SensorInfo>},
        {"TextInCount", "short", accessProperty<&I::get_TextInCount>},
        {"TextInInfo", "unsigned long", accessProperty<&I::get_TextInInfo>},
        {"AlarmCount", "short", accessProperty<&I::get_AlarmCount>},
        {"AlarmInfo", "unsigned long", accessProperty<&I::get_AlarmInfo>},
        {"MotionStayInfo", "unsigned long", accessProperty<&I::get_MotionStayInfo>},
        {"SabotageInfo", "unsigned long", accessProperty<&I::get_SabotageInfo>},
    };
    return properties;
}

// Picks the count half of a pair. The pair is used directly as an index with no range check, so
// pass only the named enumerators that stand for real entries, as the getters below do.
HRESULT ComDvrStatus::count(DvrStatusRecord::Pair pair, int16_t* value) const {
    // The cast narrows to the interface's short, so a count has to stay within 32767 to come out
    // unchanged.
    return giveValue(value, static_cast<int16_t>(_record.pairs[pair].count));
}

// Picks the mask half of the same pairs, as a 32-bit set of flags. The precondition on the index
// is the same as for count.
HRESULT ComDvrStatus::mask(DvrStatusRecord::Pair pair, uint32_t* value) const {
    return giveValue(value, _record.pairs[pair].mask.getFlags());
}

// The version text is narrow, in the ANSI code page.
HRESULT ComDvrStatus::get_Version(BSTR* value) {
    // A BSTR holds wide characters, so the narrow text must be widened before it is copied out.
    return copyTextTo(platform::sys::ansiToWide(_record.version), value);
}
// The record keeps its own time form; the conversion to the automation DATE happens here, on
// reading, and leaves the record unchanged.
HRESULT ComDvrStatus::get_RecordFrom(DATE* value) { return giveValue(value, platform::com::toVariantDate(_record.recordFrom)); }
HRESULT ComDvrStatus::get_RecordTo(DATE* value) { return giveValue(value, platform::com::toVariantDate(_record.recordTo)); }
HRESULT ComDvrStatus::get_ArchiveFrom(DATE* value) { return giveValue(value, platform::com::toVariantDate(_record.archiveFrom)); }
HRESULT ComDvrStatus::get_ArchiveTo(DATE* value) { return giveValue(value, platform::com::toVariantDate(_record.archiveTo)); }
HRESULT ComDvrStatus::get_CameraCount(int16_t* value) { return count(DvrStatusRecord::Cameras, value); }
// The Cameras pair serves two properties: its count is CameraCount and its mask is the video loss
// information.
HRESULT ComDvrStatus::get_VideoLossInfo(uint32_t* value) { return mask(DvrStatusRecord::Cameras, value); }
// Motion, like MotionStay and Sabotage below, gives out only its mask; no property reads the count
// of these pairs.
HRESULT ComDvrStatus::get_MotionInfo(uint32_t* value) { return mask(DvrStatusRecord::Motion, value); }
HRESULT ComDvrStatus::get_SensorCount(int16_t* value) { return count(DvrStatusRecord::Sensors, value); }
HRESULT ComDvrStatus::get_SensorInfo(uint32_t* value) { return mask(DvrStatusRecord::Sensors, value); }
HRESULT ComDvrStatus::get_TextInCount(int16_t* value) { return count(DvrStatusRecord::TextIn, value); }
HRESULT ComDvrStatus::get_TextInInfo(uint32_t* value) { return mask(DvrStatusRecord::TextIn, value); }
HRESULT ComDvrStatus::get_AlarmCount(int16_t* value) { return count(DvrStatusRecord::AlarmOutputs, value); }
HRESULT ComDvrStatus::get_AlarmInfo(uint32_t* value) { return mask(DvrStatusRecord::AlarmOutputs, value); }
HRESULT ComDvrStatus::get_MotionStayInfo(uint32_t* value) { return mask(DvrStatusRecord::MotionStay, value); }
HRESULT ComDvrStatus::get_SabotageInfo(uint32_t* value) { return mask(DvrStatusRecord::Sabotage, value); }
