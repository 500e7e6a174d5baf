#pragma once

#include <cstdint>

// The script of the fake discovery library. Each browse reply queued makes the browse socket readable;
// each DNSServiceProcessResult delivers one queued reply. A resolve is answered at once when its name has
// an answer, else when fakeDnsSdAnswerResolves is called.
extern "C" {
void fakeDnsSdReset();
void fakeDnsSdBrowseReply(uint32_t flags, uint32_t interfaceIndex, const char* name, int32_t error);
// The TXT record in its wire form: items each led by their length byte.
void fakeDnsSdSetAnswer(const char* name, const char* host, uint16_t port, const uint8_t* txt, uint16_t txtLength,
                        int32_t error);
// Answers the resolves that are waiting with the answers set since.
void fakeDnsSdAnswerResolves();
int32_t fakeDnsSdResolveCalls();
// References made and not released.
int32_t fakeDnsSdOpenReferences();
// The interface index and name of the last resolve asked.
uint32_t fakeDnsSdLastResolveInterface();
}
