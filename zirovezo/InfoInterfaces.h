/*
 * Declares the binary contract between a host and the control's info objects: abstract interfaces,
 * the ids that name them and the ids of the classes behind them. A host that binds early calls by
 * position in the virtual table, and one that binds late goes through IDispatch, where
 * InfoObject.h forwards to the same accessors. Reordering, inserting or retyping an accessor
 * therefore breaks hosts already built against the interface, even though this program still
 * compiles.
 */
#pragma once

#include <cstdint>

#include "platform/com/Dispatch.h"

// The dual interfaces of the control's info objects as a host binds to them: IDispatch's slots, then
// one slot per accessor in dispid order, the getter before the setter. Enumerations are 32-bit.
namespace zirovezo {

inline const IID IID_IComConnectionInfo = platform::com::guid("B56CFC79-DFC1-49D0-BAC9-6486AA03A46E");
inline const IID IID_IComRemoteSystemInfo = platform::com::guid("10637513-D3D6-4877-AC3F-3CEC427A683C");
inline const IID IID_IComCameraInfo = platform::com::guid("7B06E8AB-0785-4669-9CEC-A388C780BF13");
inline const IID IID_IComDvrStatus = platform::com::guid("E390827C-2F27-4CFF-B64B-BABA4978DA2C");
inline const IID IID_ITimeSlice = platform::com::guid("CC8B8133-7BD2-4807-A63A-EF1B9C1E08A2");
inline const IID IID_IEventInfo = platform::com::guid("9E05A8B0-D169-43EC-84C8-39FCE21D9C25");
inline const IID IID_ITextInInfo = platform::com::guid("9914D83D-DB60-4707-A9E3-DAAE29CE1D6E");
inline const IID IID_ILocalStorageInfo = platform::com::guid("4CE6F340-1159-4AED-A545-7BF6E254AB67");
inline const IID IID_IRemoteStorageInfo = platform::com::guid("BCA551E0-7895-4E38-8943-3CCC0BC19D39");

// A class id serves twice: it names the class to create, and InfoObject::own() passes it to
// QueryInterface to recognise the control's own objects. It must therefore differ from every
// interface id the objects answer.
inline const CLSID CLSID_ComConnectionInfo = platform::com::guid("82680570-D374-4C18-8C4A-D03EA42E627B");
inline const CLSID CLSID_ComRemoteSystemInfo = platform::com::guid("B6F6338B-BB47-498B-8895-7440392610BB");
inline const CLSID CLSID_ComCameraInfo = platform::com::guid("1A1A9475-BD1E-4E1C-98D2-463158978B12");
inline const CLSID CLSID_ComDvrStatus = platform::com::guid("1795D24C-04A2-47EC-B916-139D82F9F62B");
inline const CLSID CLSID_TimeSlice = platform::com::guid("65E3498B-038B-4131-8D47-1B346EEE55DF");
inline const CLSID CLSID_ComEventInfo = platform::com::guid("A1207730-EF00-4899-B0CE-418EFC558CEC");
inline const CLSID CLSID_ComTextInInfo = platform::com::guid("DF41E0D1-7375-4DEF-8052-BDD50BD15271");
inline const CLSID CLSID_ComLocalStorageInfo = platform::com::guid("0B72BF31-A276-4C24-B793-E07A4B2C899D");
inline const CLSID CLSID_ComRemoteStorageInfo = platform::com::guid("C7EB4690-2EB4-4271-8C5D-E97CD13C5965");

} // namespace zirovezo

// IDispatch fills slots 0 to 6, so the first getter is slot 7 and its setter slot 8. With a pair
// for each property, the tenth, SiteData, has dispid 10 and slots 25 and 26.
struct IComConnectionInfo : IDispatch {
    virtual HRESULT get_ScreenCamera(int16_t* value) = 0;
    virtual HRESULT put_ScreenCamera(int16_t value) = 0;
    // The getter must hand over a new string, because the caller frees it; on the dispatch path
    // store() puts it into the result without copying.
    virtual HRESULT get_SiteName(BSTR* value) = 0;
    // The string stays the caller's. On the dispatch path it is still owned by the argument list,
    // so an implementation that keeps the text has to copy it.
    virtual HRESULT put_SiteName(BSTR value) = 0;
    virtual HRESULT get_NetworkAddress(BSTR* value) = 0;
    virtual HRESULT put_NetworkAddress(BSTR value) = 0;
    // Sixteen signed bits cannot show a port above 32767 as a positive number: 40000 travels as
    // -25536, and hostConnection() casts it back.
    virtual HRESULT get_NetworkPort(int16_t* value) = 0;
    virtual HRESULT put_NetworkPort(int16_t value) = 0;
    virtual HRESULT get_User(BSTR* value) = 0;
    virtual HRESULT put_User(BSTR value) = 0;
    virtual HRESULT get_Password(BSTR* value) = 0;
    virtual HRESULT put_Password(BSTR value) = 0;
    virtual HRESULT get_EncType(int16_t* value) = 0;
    virtual HRESULT put_EncType(int16_t value) = 0;
    virtual HRESULT get_SiteCamera(int16_t* value) = 0;
    virtual HRESULT put_SiteCamera(int16_t value) = 0;
    virtual HRESULT get_SiteID(BSTR* value) = 0;
    virtual HRESULT put_SiteID(BSTR value) = 0;
    virtual HRESULT get_SiteData(uint32_t* value) = 0;
    virtual HRESULT put_SiteData(uint32_t value) = 0;

protected:
    // Protected, so nobody can delete an object through the interface and Release() stays the way
    // to end its life. Not virtual, so it adds no slot to the table the host sees.
    ~IComConnectionInfo() = default;
};

// Without setters a host can only read it; newRemoteSystemInfoObject() fills the object through
// its class before handing it out. Each property takes one slot here, so CameraCount, dispid 3, is
// slot 9.
struct IComRemoteSystemInfo : IDispatch {
    virtual HRESULT get_VideoSignalType(int32_t* value) = 0;
    virtual HRESULT get_MacAddress(BSTR* value) = 0;
    virtual HRESULT get_CameraCount(int16_t* value) = 0;
    virtual HRESULT get_AudioCount(int16_t* value) = 0;
    virtual HRESULT get_SensorCount(int16_t* value) = 0;
    virtual HRESULT get_AlarmCount(int16_t* value) = 0;
    virtual HRESULT get_Description(BSTR* value) = 0;

protected:
    ~IComRemoteSystemInfo() = default;
};

struct IComCameraInfo : IDispatch {
    virtual HRESULT get_Title(BSTR* value) = 0;
    virtual HRESULT put_Title(BSTR value) = 0;
    virtual HRESULT get_Status(int32_t* value) = 0;
    virtual HRESULT put_Status(int32_t value) = 0;
    virtual HRESULT get_CovertLevel(int32_t* value) = 0;
    virtual HRESULT put_CovertLevel(int32_t value) = 0;
    // VARIANT_BOOL is 16 bits wide with -1 for true, so it shares the int16_t branch of store()
    // and argument() in InfoObject.h.
    virtual HRESULT get_PtzAvailable(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_PtzAvailable(VARIANT_BOOL value) = 0;
    virtual HRESULT get_VoiceAvailable(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_VoiceAvailable(VARIANT_BOOL value) = 0;
    virtual HRESULT get_PtzModel(int16_t* value) = 0;
    virtual HRESULT put_PtzModel(int16_t value) = 0;

protected:
    ~IComCameraInfo() = default;
};

// Read-only to the host; copyDvrStatus() replaces the contents through the implementing class.
struct IComDvrStatus : IDispatch {
    virtual HRESULT get_Version(BSTR* value) = 0;
    virtual HRESULT get_RecordFrom(DATE* value) = 0;
    virtual HRESULT get_RecordTo(DATE* value) = 0;
    virtual HRESULT get_ArchiveFrom(DATE* value) = 0;
    virtual HRESULT get_ArchiveTo(DATE* value) = 0;
    // Dispid 6 here, but dispid 3 in IComRemoteSystemInfo: a late-bound caller must look ids up
    // for each interface and not reuse them by name.
    virtual HRESULT get_CameraCount(int16_t* value) = 0;
    virtual HRESULT get_VideoLossInfo(uint32_t* value) = 0;
    virtual HRESULT get_MotionInfo(uint32_t* value) = 0;
    virtual HRESULT get_SensorCount(int16_t* value) = 0;
    virtual HRESULT get_SensorInfo(uint32_t* value) = 0;
    virtual HRESULT get_TextInCount(int16_t* value) = 0;
    virtual HRESULT get_TextInInfo(uint32_t* value) = 0;
    virtual HRESULT get_AlarmCount(int16_t* value) = 0;
    virtual HRESULT get_AlarmInfo(uint32_t* value) = 0;
    virtual HRESULT get_MotionStayInfo(uint32_t* value) = 0;
    virtual HRESULT get_SabotageInfo(uint32_t* value) = 0;

protected:
    ~IComDvrStatus() = default;
};

struct ITimeSlice : IDispatch {
    virtual HRESULT get_SectionID(int32_t* value) = 0;
    // DATE is a double counting days from 30 December 1899, the fraction being the time of day:
    // 1.25 is 6:00 on 31 December 1899.
    virtual HRESULT get_from(DATE* value) = 0;
    virtual HRESULT get_to(DATE* value) = 0;
    virtual HRESULT get_ChannelMask(int32_t* value) = 0;

protected:
    ~ITimeSlice() = default;
};

struct IEventInfo : IDispatch {
    virtual HRESULT get_type(int32_t* value) = 0;
    virtual HRESULT get_Time(DATE* value) = 0;
    virtual HRESULT get_ID(int32_t* value) = 0;
    virtual HRESULT get_ChannelMask(int32_t* value) = 0;

protected:
    ~IEventInfo() = default;
};

struct ITextInInfo : IDispatch {
    virtual HRESULT get_ChannelMask(int32_t* value) = 0;
    virtual HRESULT get_Time(DATE* value) = 0;
    virtual HRESULT get_Text(BSTR* value) = 0;

protected:
    ~ITextInInfo() = default;
};

struct ILocalStorageInfo : IDispatch {
    virtual HRESULT get_Path(BSTR* value) = 0;
    virtual HRESULT get_type(int32_t* value) = 0;
    virtual HRESULT get_Description(BSTR* value) = 0;
    virtual HRESULT get_from(DATE* value) = 0;
    virtual HRESULT get_to(DATE* value) = 0;
    // store() has a branch for 64 bits, but argument() has none for int64_t or DATE, so adding a
    // dispatch setter of either type fails to compile until one is written.
    virtual HRESULT get_Size(int64_t* value) = 0;
    virtual HRESULT get_name(BSTR* value) = 0;

protected:
    ~ILocalStorageInfo() = default;
};

struct IRemoteStorageInfo : IDispatch {
    // A text here, whereas the ID of IEventInfo is a 32-bit number.
    virtual HRESULT get_ID(BSTR* value) = 0;
    virtual HRESULT get_StorageType(int32_t* value) = 0;

protected:
    ~IRemoteStorageInfo() = default;
};
