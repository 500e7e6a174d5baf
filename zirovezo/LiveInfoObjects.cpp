#include "zirovezo/LiveInfoObjects.h"

#include "protocol/RemoteSystemInfo.h"
#include "zirovezo/DvrStatusRecord.h"

// The info objects join with their classes; until then the events carry none.
IDispatch* newCameraInfoObject(const LiveCameraState&) { return nullptr; }
IDispatch* newRemoteSystemInfoObject(const RemoteSystemInfo&) { return nullptr; }
bool copyDvrStatus(IDispatch*, const DvrStatusRecord&) { return false; }
