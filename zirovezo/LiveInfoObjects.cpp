/*
 * Bridges live session data to the COM objects a host receives. New objects are created against
 * the module's count and filled before they are returned; an existing status object is filled in
 * place once it is recognised as the control's own.
 */
#include "zirovezo/LiveInfoObjects.h"

#include "platform/com/Bstr.h"
#include "zirovezo/ComCameraInfo.h"
#include "zirovezo/ComDvrStatus.h"
#include "zirovezo/ComRemoteSystemInfo.h"
#include "zirovezo/Module.h"

IDispatch* newCameraInfoObject(const LiveCameraState& state) {
    ComCameraInfo* object = nullptr;
    if (FAILED(ComCameraInfo::createInstance(zirovezoModule().count, &object))) return nullptr;
    BSTR title = platform::com::allocBstr(state.title);
    object->put_Title(title);
    // The put has to have copied the title, since this temporary string ends here.
    SysFreeString(title);
    object->put_Status(state.status);
    object->put_CovertLevel(state.covertLevel);
    object->put_PtzModel(state.ptzModel);
    object->put_PtzAvailable(state.ptzAvailable ? VARIANT_TRUE : VARIANT_FALSE);
    object->put_VoiceAvailable(state.voiceAvailable ? VARIANT_TRUE : VARIANT_FALSE);
    // The reference from createInstance() passes to the caller, who must release it.
    return object;
}

IDispatch* newRemoteSystemInfoObject(const RemoteSystemInfo& info) {
    ComRemoteSystemInfo* object = nullptr;
    if (FAILED(ComRemoteSystemInfo::createInstance(zirovezoModule().count, &object))) return nullptr;
    object->set(info);
    return object;
}

bool copyDvrStatus(IDispatch* object, const DvrStatusRecord& record) {
    // No reference is taken, so the caller's own must last through the call.
    ComDvrStatus* status = ComDvrStatus::own(object);
    if (!status) return false;
    status->setRecord(record);
    return true;
}
