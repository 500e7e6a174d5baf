/*
 * Declares the C interface through which a host program uses the library. The host makes a handle
 * with IMSCreate, may set a message handler, logs in, then asks for devices, reports events or
 * moves presets with that handle, and ends with IMSClose. Results come back as status codes and
 * fixed-layout records, and connection changes as messages to the handler.
 */
#pragma once

/* The integration-server client library: sixteen exported functions, three records and one
   callback type. All text is UTF-16, zero-terminated. */

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#if defined(RUZOVURE_BUILD)
/* Keeps the functions visible when the library is built with hidden symbols; a host that includes
   this header gets the empty form. */
#define RUZOVURE_EXPORT __attribute__((visibility("default")))
#else
#define RUZOVURE_EXPORT
#endif

/* Opaque to the host; inside the library it is the address of the session object. */
typedef void* IMS_HANDLE;

/* Result codes; any other value is the server's own status (405 and 406 refuse a login). */
#define IMS_OK 200
/* The device, event and preset requests also return this when they fail inside the library. */
#define IMS_NO_ANSWER 600
/* Also the result of a login that fails inside the library. */
#define IMS_NO_CONNECTION 601
#define IMS_DEVICE_NO_CONNECTION 602
#define IMS_NOT_CONNECTED_OR_UNKNOWN 603

/* Message types and the reasons of a lost connection. */
#define IMS_MESSAGE_CONNECTION_LOST 1
#define IMS_MESSAGE_LOGGED_IN 2
/* These four have the same numbers as the transport's DisconnectReason; its 0, the silent end, has
   no counterpart here. */
#define IMS_REASON_LOGOFF 1
#define IMS_REASON_CLOSED_BY_SERVER 2
#define IMS_REASON_SOCKET_ERROR 3
#define IMS_REASON_NO_ANSWER 4

#pragma pack(push, 4)

/* 4 + 50 * 2 + 4 = 108 bytes. The library writes at most 49 units of address and a terminator, but
   accepts all 50 filled on input. */
typedef struct IMSServer {
    int32_t size; /* 108 */
    char16_t address[50];
    int32_t port;
} IMSServer;

/* The 4-byte packing keeps deviceId at offset 4; natural 64-bit alignment would move it to 8 and
   shift all that follows. Changing a length or the order breaks hosts built with the old layout. */
typedef struct IMSIPDevice {
    int32_t size; /* 772 */
    int64_t deviceId;
    char16_t deviceName[40];
    char16_t manufacturerName[80];
    char16_t modelName[30];
    char16_t address[50];
    int32_t port;
    int32_t searchPort;
    /* Longer text is cut to fit, here to 19 units and the terminator. */
    char16_t loginName[20];
    char16_t password[64];
    int32_t videoInCount;
    int32_t audioInCount;
    int32_t audioOutCount;
    int32_t sensorCount;
    int32_t relayCount;
    char16_t description[80];
    int32_t enabled;
} IMSIPDevice;

#pragma pack(pop)

/* Declared outside the packing: 4 + 4 + 8 = 16 bytes with 64-bit pointers. With 32-bit pointers
   the layout check below stops a C++ build. */
typedef struct IMSMessage {
    int32_t size; /* 16 */
    int32_t type;
    /* Type 1: the reason. Type 2: the address of the text "address:port", valid during the call. */
    intptr_t value;
} IMSMessage;

typedef void (*IMSMessageHandler)(IMS_HANDLE handle, const IMSMessage* message, void* user);

#ifdef __cplusplus
/* The layouts are checked only when compiled as C++; a C host has to match them through its own
   compiler's packing. */
static_assert(sizeof(IMSServer) == 108 && offsetof(IMSServer, address) == 4 && offsetof(IMSServer, port) == 104,
              "IMSServer layout");
static_assert(sizeof(IMSIPDevice) == 772 && offsetof(IMSIPDevice, deviceId) == 4 &&
                  offsetof(IMSIPDevice, deviceName) == 12 && offsetof(IMSIPDevice, manufacturerName) == 92 &&
                  offsetof(IMSIPDevice, modelName) == 252 && offsetof(IMSIPDevice, address) == 312 &&
                  offsetof(IMSIPDevice, port) == 412 && offsetof(IMSIPDevice, searchPort) == 416 &&
                  offsetof(IMSIPDevice, loginName) == 420 && offsetof(IMSIPDevice, password) == 460 &&
                  offsetof(IMSIPDevice, videoInCount) == 588 && offsetof(IMSIPDevice, audioInCount) == 592 &&
                  offsetof(IMSIPDevice, audioOutCount) == 596 && offsetof(IMSIPDevice, sensorCount) == 600 &&
                  offsetof(IMSIPDevice, relayCount) == 604 && offsetof(IMSIPDevice, description) == 608 &&
                  offsetof(IMSIPDevice, enabled) == 768,
              "IMSIPDevice layout");
static_assert(sizeof(IMSMessage) == 16 && offsetof(IMSMessage, type) == 4 && offsetof(IMSMessage, value) == 8,
              "IMSMessage layout");
#endif

RUZOVURE_EXPORT IMS_HANDLE IMSCreate(void);
/* Takes the address of the handle, so that it can set the host's variable to null. */
RUZOVURE_EXPORT void IMSClose(IMS_HANDLE* handle);
RUZOVURE_EXPORT const char16_t* IMSGetProperty(IMS_HANDLE handle, int32_t id);
/* A null text is passed on as an empty one. */
RUZOVURE_EXPORT void IMSSetProperty(IMS_HANDLE handle, int32_t id, const char16_t* text);
RUZOVURE_EXPORT int32_t IMSLogin(IMS_HANDLE handle, const char16_t* address, int32_t port, const char16_t* user,
                                 const char16_t* password);
/* The array replaces the session's whole server list, and may be null for an empty one. */
RUZOVURE_EXPORT int32_t IMSLoginWith(IMS_HANDLE handle, const IMSServer* servers, int32_t count,
                                     const char16_t* user, const char16_t* password, int32_t wait);
RUZOVURE_EXPORT void IMSLogoff(IMS_HANDLE handle);
/* Gives -2 when the call fails inside the library. */
RUZOVURE_EXPORT int32_t IMSGetIPDeviceCount(IMS_HANDLE handle);
RUZOVURE_EXPORT const IMSIPDevice* IMSGetIPDevices(IMS_HANDLE handle);
/* The device may be null; it is written only when the result is IMS_OK. */
RUZOVURE_EXPORT int32_t IMSGetIPDevice(IMS_HANDLE handle, const char16_t* address, IMSIPDevice* device);
RUZOVURE_EXPORT int32_t IMSReportEvent(IMS_HANDLE handle, int64_t deviceId, const char16_t* eventType,
                                       const char16_t* description, int64_t time);
RUZOVURE_EXPORT int32_t IMSReportEventByAddress(IMS_HANDLE handle, const char16_t* address,
                                                const char16_t* eventType, const char16_t* description,
                                                int64_t time);
RUZOVURE_EXPORT int32_t IMSPresetMove(IMS_HANDLE handle, int32_t deviceId, int32_t second, int32_t preset);
RUZOVURE_EXPORT int32_t IMSIsAlive(IMS_HANDLE handle);
RUZOVURE_EXPORT void IMSSetMessageHandler(IMS_HANDLE handle, IMSMessageHandler handler, void* user);
/* Returns 1 when a server is set, else 0; the server pointer may be null. */
RUZOVURE_EXPORT int32_t IMSGetCurrentServer(IMS_HANDLE handle, IMSServer* server);

#ifdef __cplusplus
}
#endif
