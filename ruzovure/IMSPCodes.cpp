/*
 * Maps the numeric command and encoding codes to the names of the text header form. The results
 * are string literals, never null, so callers need neither check nor free them, but an unknown
 * code shows only as an empty name.
 */
#include "IMSPCodes.h"

const char* CommandName(int32_t command) {
    switch (command) {
    case IMSP_KEEPALIVE:
        return "KeepAlive";
    case IMSP_LOGIN:
        return "Login";
    case IMSP_REPORTEVENT:
        return "ReportEvent";
    case IMSP_GETIPDEVICES:
        return "GetIPDevices";
    case IMSP_GETIPDEVICE:
        return "GetIPDevice";
    case IMSP_GETCAMERAS:
        return "GetCameras";
    case IMSP_GETCAMERASTATUS:
        return "GetCameraStatus";
    case IMSP_GETSERVERS:
        return "GetServers";
    case IMSP_PRESETMOVE:
        return "PresetMove";
    default:
        return "";
    }
}

const char* ContentEncodingName(int32_t encoding) {
    switch (encoding) {
    case IMSP_ENCODING_NONE:
        return "None";
    case IMSP_ENCODING_BASE64:
        return "Base64";
    default:
        return "";
    }
}
