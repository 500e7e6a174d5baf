#pragma once

#include <cstdint>
#include <dlfcn.h>
#include <stdexcept>
#include <string>

// The script of the fake discovery library (FAKE_DNSSD_PATH). Each browse reply queued makes the browse
// socket readable; each DNSServiceProcessResult delivers one queued reply. A resolve is answered at once
// when its name has an answer, else when fakeDnsSdAnswerResolves is called. The library is loaded privately,
// as the program loads the discovery library, so that its functions never stand in for another library's.
namespace fakednssd {
template <class F> F control(const char* name) {
    static void* library = ::dlopen(FAKE_DNSSD_PATH, RTLD_NOW | RTLD_LOCAL);
    void* symbol = library ? ::dlsym(library, name) : nullptr;
    if (!symbol) {
        throw std::runtime_error(std::string("fake discovery library lacks ") + name);
    }
    return reinterpret_cast<F>(symbol);
}
} // namespace fakednssd

inline void fakeDnsSdReset() { fakednssd::control<void (*)()>("fakeDnsSdReset")(); }
inline void fakeDnsSdBrowseReply(uint32_t flags, uint32_t interfaceIndex, const char* name, int32_t error) {
    fakednssd::control<void (*)(uint32_t, uint32_t, const char*, int32_t)>("fakeDnsSdBrowseReply")(
        flags, interfaceIndex, name, error);
}
// The TXT record in its wire form: items each led by their length byte.
inline void fakeDnsSdSetAnswer(const char* name, const char* host, uint16_t port, const uint8_t* txt,
                               uint16_t txtLength, int32_t error) {
    fakednssd::control<void (*)(const char*, const char*, uint16_t, const uint8_t*, uint16_t, int32_t)>(
        "fakeDnsSdSetAnswer")(name, host, port, txt, txtLength, error);
}
// Answers the resolves that are waiting with the answers set since.
inline void fakeDnsSdAnswerResolves() { fakednssd::control<void (*)()>("fakeDnsSdAnswerResolves")(); }
inline int32_t fakeDnsSdResolveCalls() { return fakednssd::control<int32_t (*)()>("fakeDnsSdResolveCalls")(); }
// References made and not released.
inline int32_t fakeDnsSdOpenReferences() { return fakednssd::control<int32_t (*)()>("fakeDnsSdOpenReferences")(); }
// The interface index of the last resolve asked.
inline uint32_t fakeDnsSdLastResolveInterface() {
    return fakednssd::control<uint32_t (*)()>("fakeDnsSdLastResolveInterface")();
}
