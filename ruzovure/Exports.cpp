// The library's exported functions. None lets an exception out.
#include "CRuzovure.h"
#include "DeviceRecord.h"
#include "Ruzovure.h"

#include <vector>

namespace {

// The handle is the session's own address, so it must come from IMSCreate and not have been closed
// yet.
CRuzovure* Session(IMS_HANDLE handle) {
    return static_cast<CRuzovure*>(handle);
}

// A null text from the host counts as empty; building a string straight from null would be
// undefined.
std::u16string Text(const char16_t* text) {
    return text ? std::u16string(text) : std::u16string();
}

} // namespace

extern "C" {

// Linux has no socket library to start: a handle is always made.
IMS_HANDLE IMSCreate(void) {
    try {
        return static_cast<IMS_HANDLE>(new CRuzovure());
    } catch (...) {
        return nullptr;
    }
}

void IMSClose(IMS_HANDLE* handle) {
    // A null handle, or one already closed through the same variable, is ignored, because the last
    // line clears the caller's variable. Copies the host has made are not cleared and must not be
    // used again.
    if (!handle || !*handle)
        return;
    try {
        CRuzovure* session = Session(*handle);
        session->Logoff(true);
        delete session;
    } catch (...) {
    }
    *handle = nullptr;
}

const char16_t* IMSGetProperty(IMS_HANDLE handle, int32_t id) {
    try {
        return Session(handle)->GetProperty(id);
    } catch (...) {
        return nullptr;
    }
}

void IMSSetProperty(IMS_HANDLE handle, int32_t id, const char16_t* text) {
    try {
        Session(handle)->SetProperty(id, Text(text));
    } catch (...) {
    }
}

int32_t IMSLogin(IMS_HANDLE handle, const char16_t* address, int32_t port, const char16_t* user,
                 const char16_t* password) {
    try {
        return Session(handle)->LoginSingle(Text(address), port, Text(user), Text(password));
    } catch (...) {
        // An exception reaches the host as the same code as a missing connection, 601.
        return IMS_NO_CONNECTION;
    }
}

int32_t IMSLoginWith(IMS_HANDLE handle, const IMSServer* servers, int32_t count, const char16_t* user,
                     const char16_t* password, int32_t wait) {
    try {
        std::vector<CServerInfo> list;
        // A null array or a count of 0 or less gives an empty list, which still replaces the old
        // one below. Each address is read within its 50 units, terminated or not; the size member
        // is not looked at.
        for (int32_t i = 0; servers && i < count; ++i)
            list.emplace_back(FieldText(servers[i].address, std::size(servers[i].address)), servers[i].port);
        CRuzovure* session = Session(handle);
        // The new list replaces the whole old one: no server the host no longer names is tried.
        session->ReplaceServers(list);
        return session->LoginWith(Text(user), Text(password), wait);
    } catch (...) {
        return IMS_NO_CONNECTION;
    }
}

void IMSLogoff(IMS_HANDLE handle) {
    try {
        Session(handle)->Logoff(true);
    } catch (...) {
    }
}

int32_t IMSGetIPDeviceCount(IMS_HANDLE handle) {
    try {
        return Session(handle)->RefreshDeviceList();
    } catch (...) {
        // Here an exception gives -2, which cannot be mistaken for one of the positive IMS_ codes.
        return -2;
    }
}

const IMSIPDevice* IMSGetIPDevices(IMS_HANDLE handle) {
    try {
        // RefreshDeviceList is called from IMSGetIPDeviceCount and not here, so a host that wants
        // new records asks for the count first.
        return Session(handle)->GetDevices();
    } catch (...) {
        return nullptr;
    }
}

int32_t IMSGetIPDevice(IMS_HANDLE handle, const char16_t* address, IMSIPDevice* device) {
    try {
        // The call works on a copy that starts with the caller's own values, so members it leaves
        // alone, such as the size, keep them. The caller's record changes only on IMS_OK. With a
        // null device the request is still made and its status returned.
        IMSIPDevice record = device ? *device : IMSIPDevice{};
        const int32_t status = Session(handle)->GetIPDevice(Text(address), record);
        if (status == IMS_OK && device)
            *device = record;
        return status;
    } catch (...) {
        return IMS_NO_ANSWER;
    }
}

int32_t IMSReportEvent(IMS_HANDLE handle, int64_t deviceId, const char16_t* eventType,
                       const char16_t* description, int64_t time) {
    try {
        return Session(handle)->ReportEvent(deviceId, Text(eventType), Text(description), time);
    } catch (...) {
        // As in the other request calls, an exception is reported as 600, so the host cannot tell
        // it from a missing answer.
        return IMS_NO_ANSWER;
    }
}

int32_t IMSReportEventByAddress(IMS_HANDLE handle, const char16_t* address, const char16_t* eventType,
                                const char16_t* description, int64_t time) {
    try {
        return Session(handle)->ReportEventByAddress(Text(address), Text(eventType), Text(description), time);
    } catch (...) {
        return IMS_NO_ANSWER;
    }
}

int32_t IMSPresetMove(IMS_HANDLE handle, int32_t deviceId, int32_t second, int32_t preset) {
    try {
        return Session(handle)->PresetMove(deviceId, second, preset);
    } catch (...) {
        return IMS_NO_ANSWER;
    }
}

int32_t IMSIsAlive(IMS_HANDLE handle) {
    try {
        return Session(handle)->IsAlive() ? 1 : 0;
    } catch (...) {
        // A check that throws counts as not alive.
        return 0;
    }
}

void IMSSetMessageHandler(IMS_HANDLE handle, IMSMessageHandler handler, void* user) {
    try {
        Session(handle)->SetMessageHandler(handler, user);
    } catch (...) {
    }
}

int32_t IMSGetCurrentServer(IMS_HANDLE handle, IMSServer* server) {
    try {
        std::u16string address;
        int32_t port = 0;
        const bool set = Session(handle)->GetCurrentServer(address, port);
        // A null server just asks whether one is set. Otherwise address and port are written even
        // when the result is 0, and the size member is left as it was.
        if (server) {
            CopyText(server->address, address);
            server->port = port;
        }
        return set ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

} // extern "C"
