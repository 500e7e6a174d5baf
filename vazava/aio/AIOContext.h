#pragma once

#include <atomic>
#include <cstdint>
#include <map>

#include "basekit/thread/ISingleton.h"
#include "basekit/thread/Mutex.h"
#include "vazava/aio/AIOControlBlock.h"
#include "vazava/aio/IODevice.h"

// The process-wide transfer service of the storages. Each transfer is a positioned read or write that
// loops over interrupted and short system calls. A handle bound here also gets an unbuffered (O_DIRECT)
// twin when its file system allows one; a transfer whose buffer, offset and length meet the twin's
// alignment goes through it, every other one through the handle itself, followed by a data sync for
// writes. Failures raise IOException; a read that ends early at the end of a file is one as well.
class AIOContext : public ISingleton {
public:
    static AIOContext* instance();

    // Opens a file or device for reading (readOnly) or reading and writing and binds it; -1 with the
    // system error set when the system refuses.
    int32_t openHandle(const char* path, bool readOnly);
    // Unbinds and closes a handle; false when the system refused to close it.
    bool closeHandle(int32_t handle);
    // Prepares the unbuffered twin of a handle opened elsewhere; it is released by closeHandle or unbind.
    void bind(int32_t handle);
    void unbind(int32_t handle);
    // Whether transfers on the handle can go unbuffered.
    bool isUnbuffered(int32_t handle);
    // The transfer size that keeps unbuffered transfers on whole blocks of the file system (smaller ones
    // are allowed but slow): the larger of the unbuffered alignment and the file system's block size,
    // 512 when neither is known.
    uint32_t blockSize(int32_t handle);

    // One read; when it fails it is issued once more, and the second failure passes on.
    void read(int32_t handle, void* buffer, uint64_t offset, uint32_t length);
    // One write, no retry.
    void write(int32_t handle, const void* buffer, uint64_t offset, uint32_t length);
    // Performs the blocks in order, one at a time.
    void request(const AIOControlBlock blocks[], int32_t count);

    // Whether offset + length is the size of the file; false (with a debug line) when the size cannot be
    // read.
    bool isEndOfFile(int32_t handle, uint64_t offset, uint64_t length);
    // Bytes of the file or device behind the handle; SystemException when the system refuses.
    uint64_t size(int32_t handle);
    // Grows a regular file to at least size bytes, so that every page written lies whole in the file
    // (the new bytes read as zeros); devices and larger files are left alone. IOException on failure.
    void reserve(int32_t handle, uint64_t size);

    // Puts a device in place of the system's calls (null restores them).
    void setDevice(IIODevice* device);

private:
    AIOContext() = default;
    ~AIOContext() override;
    template <class T> friend T* singletonInstance();

    struct DirectChannel {
        int32_t handle;
        uint32_t memoryAlignment;
        uint32_t offsetAlignment;
    };

    // The handle a transfer goes through: the twin when the transfer meets its alignment.
    int32_t channelFor(int32_t handle, const void* buffer, uint64_t offset, size_t length);
    void transfer(const AIOControlBlock& block);
    IIODevice& device() { return *_device.load(); }

    Mutex _mutex;
    std::map<int32_t, DirectChannel> _direct;
    PosixIODevice _posix;
    std::atomic<IIODevice*> _device{&_posix};
};
