/*
 * Carries storage transfers as loops of positioned system calls on a replaceable device. read and
 * write pack their arguments into a control block, request hands blocks on in order, and transfer
 * picks a channel for each pass and moves cursor, offset and remainder on until nothing is left.
 * The map from a handle to its unbuffered twin is shared state under the mutex; bind fills it and
 * unbind removes entries. A handle that was never bound still works, using buffered transfers
 * alone.
 */
#include "vazava/aio/AIOContext.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "basekit/DebugOutput.h"
#include "vazava/aio/IOException.h"

namespace {

bool isAligned(uint64_t value, uint32_t alignment) { return alignment != 0 && value % alignment == 0; }

// Raises the IOException of a transfer with the given system error.
[[noreturn]] void failTransfer(int32_t error, const AIOControlBlock& block) {
    // The exception carries the last system error, so errno is set just before it is built.
    errno = error;
    throw IOException(EXCEPTION_SITE(IOException), block.handle, block.offset, block.length);
}

} // namespace

AIOContext* AIOContext::instance() { return singletonInstance<AIOContext>(); }

AIOContext::~AIOContext() {
    // Closes the twins alone; the handles they belong to remain with whoever opened them.
    for (const auto& [handle, channel] : _direct) {
        ::close(channel.handle);
    }
}

int32_t AIOContext::openHandle(const char* path, bool readOnly) {
    const int32_t handle = ::open(path, (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (handle >= 0) {
        bind(handle);
    }
    return handle;
}

bool AIOContext::closeHandle(int32_t handle) {
    if (handle < 0) {
        return false;
    }
    // The twin has to go first: once closed, the number may be given to the next file opened,
    // whose transfers would then find the twin of the old one.
    unbind(handle);
    return ::close(handle) == 0;
}

void AIOContext::bind(int32_t handle) {
    unbind(handle);
    struct statx attributes {};
    if (::statx(handle, "", AT_EMPTY_PATH, STATX_DIOALIGN, &attributes) != 0 ||
        !(attributes.stx_mask & STATX_DIOALIGN) || attributes.stx_dio_mem_align == 0 ||
        attributes.stx_dio_offset_align == 0) {
        return; // the file system cannot transfer this file unbuffered
    }
    const int32_t flags = ::fcntl(handle, F_GETFL);
    if (flags < 0) {
        return;
    }
    char path[64];
    // Reopening through /proc gives the twin its own open file description, so O_DIRECT does not
    // change the original handle, as it would if set on a duplicate.
    std::snprintf(path, sizeof(path), "/proc/self/fd/%d", handle);
    const int32_t twin = ::open(path, (flags & O_ACCMODE) | O_DIRECT | O_CLOEXEC);
    if (twin < 0) {
        return;
    }
    MutexLock lock(_mutex);
    _direct[handle] = DirectChannel{twin, attributes.stx_dio_mem_align, attributes.stx_dio_offset_align};
}

void AIOContext::unbind(int32_t handle) {
    MutexLock lock(_mutex);
    auto found = _direct.find(handle);
    if (found != _direct.end()) {
        ::close(found->second.handle);
        _direct.erase(found);
    }
}

bool AIOContext::isUnbuffered(int32_t handle) {
    MutexLock lock(_mutex);
    return _direct.count(handle) != 0;
}

uint32_t AIOContext::blockSize(int32_t handle) {
    struct statx attributes {};
    if (::statx(handle, "", AT_EMPTY_PATH, STATX_DIOALIGN | STATX_BLOCKS, &attributes) != 0) {
        return 512;
    }
    uint32_t size = attributes.stx_blksize;
    if ((attributes.stx_mask & STATX_DIOALIGN) && attributes.stx_dio_offset_align > size) {
        size = attributes.stx_dio_offset_align;
    }
    // Only a power of two of at least 512 passes: 4096 & 4095 is 0, so 4096 is kept, while 1536 &
    // 1535 is 1024 and yields 512.
    return size >= 512 && (size & (size - 1)) == 0 ? size : 512;
}

int32_t AIOContext::channelFor(int32_t handle, const void* buffer, uint64_t offset, size_t length) {
    MutexLock lock(_mutex);
    auto found = _direct.find(handle);
    if (found == _direct.end()) {
        return handle;
    }
    const DirectChannel& channel = found->second;
    const bool aligned = isAligned(reinterpret_cast<uintptr_t>(buffer), channel.memoryAlignment) &&
                         isAligned(offset, channel.offsetAlignment) &&
                         isAligned(length, channel.offsetAlignment);
    return aligned ? channel.handle : handle;
}

void AIOContext::transfer(const AIOControlBlock& block) {
    if (block.operation != AIOControlBlock::Read && block.operation != AIOControlBlock::Write) {
        failTransfer(EINVAL, block);
    }
    const bool reading = block.operation == AIOControlBlock::Read;
    uint8_t* cursor = static_cast<uint8_t*>(block.buffer);
    uint64_t offset = block.offset;
    size_t remaining = block.length;
    bool buffered = false;
    while (remaining > 0) {
        // Chosen anew on every pass, since a short transfer can break the alignment: at an
        // alignment of 512, 1000 of 4096 bytes done leaves 3096, no multiple of 512, and the rest
        // goes through the handle.
        const int32_t channel = channelFor(block.handle, cursor, offset, remaining);
        buffered = buffered || channel == block.handle;
        const ssize_t done = reading ? device().read(channel, cursor, remaining, offset)
                                     : device().write(channel, cursor, remaining, offset);
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            failTransfer(errno, block);
        }
        if (done == 0) {
            // A read that meets the end of the file, or a write the system takes nothing of.
            failTransfer(reading ? ENODATA : EIO, block);
        }
        cursor += done;
        offset += static_cast<uint64_t>(done);
        remaining -= static_cast<size_t>(done);
    }
    // One pass through the handle is enough to need the sync, even when others went through the
    // twin; an empty write makes no pass and skips it.
    if (!reading && buffered) {
        while (device().sync(block.handle) != 0) {
            if (errno != EINTR) {
                failTransfer(errno, block);
            }
        }
    }
}

void AIOContext::read(int32_t handle, void* buffer, uint64_t offset, uint32_t length) {
    AIOControlBlock block;
    block.handle = handle;
    block.operation = AIOControlBlock::Read;
    block.buffer = buffer;
    block.offset = offset;
    block.length = length;
    try {
        request(&block, 1);
    } catch (const Exception&) {
        // The second attempt starts over from the first byte, because transfer advances only its
        // own copies and leaves the block untouched.
        request(&block, 1);
    }
}

void AIOContext::write(int32_t handle, const void* buffer, uint64_t offset, uint32_t length) {
    AIOControlBlock block;
    block.handle = handle;
    block.operation = AIOControlBlock::Write;
    block.buffer = const_cast<void*>(buffer);
    block.offset = offset;
    block.length = length;
    request(&block, 1);
}

void AIOContext::request(const AIOControlBlock blocks[], int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        // A block that throws ends the request: earlier blocks stay transferred, later ones are
        // not started.
        transfer(blocks[i]);
    }
}

uint64_t AIOContext::size(int32_t handle) {
    struct stat attributes {};
    if (::fstat(handle, &attributes) != 0) {
        throw SystemException(EXCEPTION_SITE(SystemException));
    }
    // For a block device st_size does not give the capacity, so the kernel is asked for it.
    if (S_ISBLK(attributes.st_mode)) {
        uint64_t bytes = 0;
        if (::ioctl(handle, BLKGETSIZE64, &bytes) != 0) {
            throw SystemException(EXCEPTION_SITE(SystemException));
        }
        return bytes;
    }
    return static_cast<uint64_t>(attributes.st_size);
}

bool AIOContext::isEndOfFile(int32_t handle, uint64_t offset, uint64_t length) {
    try {
        return offset + length == size(handle);
    } catch (const SystemException& e) {
        debugPrintExceptionln(e);
        return false;
    }
}

void AIOContext::reserve(int32_t handle, uint64_t size) {
    struct stat attributes {};
    // The size test matters because ftruncate would also cut a longer file down.
    if (::fstat(handle, &attributes) != 0 || !S_ISREG(attributes.st_mode) ||
        static_cast<uint64_t>(attributes.st_size) >= size) {
        return;
    }
    while (::ftruncate(handle, static_cast<off_t>(size)) != 0) {
        if (errno != EINTR) {
            AIOControlBlock block;
            block.handle = handle;
            block.operation = AIOControlBlock::Write;
            block.offset = static_cast<uint64_t>(attributes.st_size);
            block.length = static_cast<uint32_t>(size - block.offset);
            failTransfer(errno, block);
        }
    }
}

// Keeps just the pointer, so a device must stay alive for as long as it is installed.
void AIOContext::setDevice(IIODevice* device) { _device.store(device ? device : &_posix); }
