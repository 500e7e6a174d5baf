#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Every target is a function over one input. The fuzzing build compiles each target on its own with
// DVR_FUZZ_ENTRY, which makes it the fuzzer's entry point; every other build links them all into the
// replay test.
#ifdef DVR_FUZZ_ENTRY
#define DVR_FUZZ_TARGET(name)                                                                                \
    int name(const uint8_t* data, size_t size);                                                             \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return name(data, size); }    \
    int name(const uint8_t* data, size_t size)
#else
#define DVR_FUZZ_TARGET(name) int name(const uint8_t* data, size_t size)
#endif

int fuzzStorage(const uint8_t* data, size_t size);
int fuzzProtocol(const uint8_t* data, size_t size);
int fuzzTheme(const uint8_t* data, size_t size);
int fuzzLanguage(const uint8_t* data, size_t size);
int fuzzMedia(const uint8_t* data, size_t size);
int fuzzBackup(const uint8_t* data, size_t size);
int fuzzAppData(const uint8_t* data, size_t size);
int fuzzEvent(const uint8_t* data, size_t size);
int fuzzStorageGroup(const uint8_t* data, size_t size);
int fuzzJpeg(const uint8_t* data, size_t size);
int fuzzImsp(const uint8_t* data, size_t size);
int fuzzMpeg4(const uint8_t* data, size_t size);
int fuzzDdns(const uint8_t* data, size_t size);
int fuzzGps(const uint8_t* data, size_t size);
int fuzzEventLog(const uint8_t* data, size_t size);
int fuzzImsDevices(const uint8_t* data, size_t size);

namespace fuzz {
// A folder of the process's own, made on first use and removed at exit.
const std::string& scratchFolder();
// Writes the bytes as the whole file at the path.
void writeFile(const std::string& path, const uint8_t* data, size_t size);
// Sends the debug output nowhere, so that a run is not slowed by its lines.
void quietDebugOutput();
} // namespace fuzz
