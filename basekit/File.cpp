/*
 * Wraps a system file descriptor in an owning, movable object and adds operations on files by
 * name. Names pass through lookupPath before they reach the system, and wide names are first
 * converted to UTF-8. The helpers below report failure as a return value, some with the reason in
 * errno; the methods turn it into a SystemException or, for exists, remove, rename and copy, into
 * false. In an open object, -1 stands for no file, and every change of handle keeps to that.
 */
#include "basekit/File.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "basekit/PathLookup.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/SecureRandom.h"

// Throws the system error with the signature of the function it stands in.
#define THROW_SYSTEM_ERROR(code) throw SystemException(EXCEPTION_SITE(SystemException), (code))

namespace {
// Bytes moved per step of copy; the buffer of this size lives on the heap, not the stack.
constexpr size_t copyChunk = 131072;

// A failed status query counts as not a folder.
bool isDirectory(int descriptor) {
    struct stat info;
    return ::fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode);
}

// Opens as the open flags say; the descriptor, or -1 with errno set. A folder is not a file (EISDIR).
int openDescriptor(const std::string& name, uint32_t flags) {
    // Reading is the default: without OpenWrite the file opens read-only whether or not OpenRead
    // is set.
    int mode = O_RDONLY;
    if ((flags & File::OpenWrite) != 0) {
        mode = (flags & File::OpenRead) != 0 ? O_RDWR : O_WRONLY;
    }
    // Keeps the descriptor from leaking into programs started with exec.
    mode |= O_CLOEXEC;
    if ((flags & File::OpenCreate) != 0) {
        // An existing file is emptied, not refused; createFile is the one that refuses.
        mode |= O_CREAT | O_TRUNC;
    }
    if ((flags & File::OpenWriteThrough) != 0) {
        // Each write then returns only once its data has reached the device.
        mode |= O_DSYNC;
    }
    const std::string path = lookupPath(name);
    int descriptor;
    // A signal can interrupt open before it finishes; that is no failure, so the call is repeated.
    do {
        descriptor = ::open(path.c_str(), mode, 0666);
    } while (descriptor < 0 && errno == EINTR);
    // The system lets a folder be opened for reading, so it has to be detected after the open.
    if (descriptor >= 0 && isDirectory(descriptor)) {
        ::close(descriptor);
        // Set after the close, which may itself change errno.
        errno = EISDIR;
        return -1;
    }
    return descriptor;
}

// 0, or the error that stopped the creation (the file is then gone again).
int createFile(const std::string& name, uint64_t size) {
    const std::string path = lookupPath(name);
    // O_EXCL makes the open fail when the name exists, so the unlink below can only remove a file
    // that this call made.
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_DSYNC | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        return errno;
    }
    int error = 0;
    // off_t is signed; a larger size would turn negative in the cast.
    if (size > static_cast<uint64_t>(LLONG_MAX)) {
        error = EINVAL;
    } else if (::lseek(descriptor, static_cast<off_t>(size), SEEK_SET) < 0 ||
               ::ftruncate(descriptor, static_cast<off_t>(size)) != 0) {
        // Saved at once, since the close and unlink that follow may overwrite errno.
        error = errno;
    }
    ::close(descriptor);
    if (error != 0) {
        ::unlink(path.c_str());
    }
    return error;
}

// 0 with the file's status, or the error.
int fileStatus(const std::string& name, struct stat& info) {
    // stat follows links, so the result describes the link's target.
    if (::stat(lookupPath(name).c_str(), &info) != 0) {
        return errno;
    }
    return S_ISDIR(info.st_mode) ? EISDIR : 0;
}

bool existsFile(const std::string& name) {
    const std::string path = lookupPath(name);
    // A folder opens for reading as well, so folders count as existing.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::close(descriptor);
        return true;
    }
    // These two errors prove that the name is absent. Others, such as a lack of read permission,
    // do not, so access then asks for mere presence.
    if (errno == ENOENT || errno == ENOTDIR) {
        return false;
    }
    return ::access(path.c_str(), F_OK) == 0;
}

bool removeFile(const std::string& name) {
    return ::unlink(lookupPath(name).c_str()) == 0;
}

// The last folder separator: '\\', '/', or the colon of a leading drive letter; npos when there is none.
size_t lastSeparator(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    // The colon counts only when no slash is found: "C:name" gives 1, while "C:\name" gives 2, the
    // backslash.
    if (slash == std::string::npos && path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
        return 1;
    }
    return slash;
}

using FilePointer = std::unique_ptr<FILE, int (*)(FILE*)>;

FilePointer openStream(const std::string& name, const char* mode) {
    FilePointer stream(std::fopen(lookupPath(name).c_str(), mode), std::fclose);
    // fopen can open a folder for reading; the reset closes it again and answers null.
    if (stream && isDirectory(fileno(stream.get()))) {
        stream.reset();
    }
    return stream;
}
} // namespace

// When this throws the destructor does not run, but then no descriptor is held either.
File::File(const std::string& name, uint32_t flags) {
    _handle = openDescriptor(name, flags);
    if (_handle < 0) {
        THROW_SYSTEM_ERROR(errno);
    }
}

// The source is left at -1, so its destructor closes nothing.
File::File(File&& other) noexcept : _handle(std::exchange(other._handle, -1)) {}

File& File::operator=(File&& other) noexcept {
    // Without this test a self-move would close the file and end up with -1.
    if (this != &other) {
        close();
        _handle = std::exchange(other._handle, -1);
    }
    return *this;
}

// The result of the close is dropped here; a caller who needs it must call close() first.
File::~File() {
    close();
}

void File::open(const std::string& name, uint32_t flags) {
    // The new file is opened before the old one is given up, so a failed open leaves the current
    // file in place.
    const int descriptor = openDescriptor(name, flags);
    if (descriptor < 0) {
        THROW_SYSTEM_ERROR(errno);
    }
    setHandle(descriptor);
}

// Throws here and not in a shared helper, because the macro records the signature of the function
// around it.
void File::openw(const std::wstring& name, uint32_t flags) {
    const int descriptor = openDescriptor(platform::sys::wideToUtf8(name), flags);
    if (descriptor < 0) {
        THROW_SYSTEM_ERROR(errno);
    }
    setHandle(descriptor);
}

// Makes one successful read, which may deliver fewer bytes than asked; 0 means the end of the
// file. Callers that need the full count must loop.
uint32_t File::read(void* array, uint32_t count) {
    ssize_t done;
    do {
        done = ::read(_handle, array, count);
    } while (done < 0 && errno == EINTR);
    if (done < 0) {
        THROW_SYSTEM_ERROR(errno);
    }
    return static_cast<uint32_t>(done);
}

uint32_t File::write(const void* array, uint32_t count) {
    const auto* bytes = static_cast<const uint8_t*>(array);
    uint32_t written = 0;
    // The system may accept only part: if 60 of 100 bytes are taken, the next round starts at byte
    // 60 with 40 left. A count of 0 makes no call.
    while (written < count) {
        const ssize_t done = ::write(_handle, bytes + written, count - written);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        // A result of 0 with bytes still left becomes EIO, as looping on it might never end. Bytes
        // written before the throw stay in the file.
        if (done <= 0) {
            THROW_SYSTEM_ERROR(done < 0 ? errno : EIO);
        }
        written += static_cast<uint32_t>(done);
    }
    return written;
}

void File::seek(uint64_t offset) {
    // Larger offsets would become negative in the signed off_t.
    if (offset > static_cast<uint64_t>(LLONG_MAX)) {
        THROW_SYSTEM_ERROR(EINVAL);
    }
    if (::lseek(_handle, static_cast<off_t>(offset), SEEK_SET) < 0) {
        THROW_SYSTEM_ERROR(errno);
    }
}

uint64_t File::tell() {
    // Moving by 0 from the current place answers the position without changing it.
    const off_t offset = ::lseek(_handle, 0, SEEK_CUR);
    if (offset < 0) {
        THROW_SYSTEM_ERROR(errno);
    }
    return static_cast<uint64_t>(offset);
}

// Makes the current position the end of the file; the position itself stays.
void File::truncate() {
    const off_t offset = ::lseek(_handle, 0, SEEK_CUR);
    if (offset < 0 || ::ftruncate(_handle, offset) != 0) {
        THROW_SYSTEM_ERROR(errno);
    }
}

// Also moves the position to the new end, and it has already moved if the truncation then fails.
void File::truncate(uint32_t offset) {
    if (::lseek(_handle, static_cast<off_t>(offset), SEEK_SET) < 0 ||
        ::ftruncate(_handle, static_cast<off_t>(offset)) != 0) {
        THROW_SYSTEM_ERROR(errno);
    }
}

void File::flush() {
    // Waits until the system has passed the file's data and status to the device.
    if (::fsync(_handle) != 0) {
        THROW_SYSTEM_ERROR(errno);
    }
}

uint64_t File::size() {
    struct stat info;
    if (::fstat(_handle, &info) != 0) {
        THROW_SYSTEM_ERROR(errno);
    }
    return static_cast<uint64_t>(info.st_size);
}

// Takes ownership of the handle and closes the previous one. Setting the same handle again must
// not close it, or the object would keep a dead descriptor.
void File::setHandle(int32_t handle) {
    if (_handle != handle) {
        close();
    }
    _handle = handle;
}

bool File::close() {
    const bool closed = closeHandle(_handle);
    // Cleared even when the close failed: the system may hand the same number to another file,
    // which a second close would then hit. A repeated call finds -1 and answers true.
    _handle = -1;
    return closed;
}

bool File::closeHandle(int32_t handle) {
    return handle == -1 || ::close(handle) == 0;
}

// Fails with EEXIST if the name is taken. The size is set without writing data, and the content
// reads as zeros.
void File::create(const std::string& name, uint64_t size) {
    if (const int error = createFile(name, size); error != 0) {
        THROW_SYSTEM_ERROR(error);
    }
}

void File::createw(const std::wstring& name, uint64_t size) {
    if (const int error = createFile(platform::sys::wideToUtf8(name), size); error != 0) {
        THROW_SYSTEM_ERROR(error);
    }
}

// A folder is refused with EISDIR rather than answered with its own size.
uint64_t File::size(const std::string& name) {
    struct stat info;
    if (const int error = fileStatus(name, info); error != 0) {
        THROW_SYSTEM_ERROR(error);
    }
    return static_cast<uint64_t>(info.st_size);
}

uint64_t File::sizew(const std::wstring& name) {
    struct stat info;
    if (const int error = fileStatus(platform::sys::wideToUtf8(name), info); error != 0) {
        THROW_SYSTEM_ERROR(error);
    }
    return static_cast<uint64_t>(info.st_size);
}

bool File::isReadOnly(const std::string& name) {
    struct stat info;
    if (::stat(lookupPath(name).c_str(), &info) != 0) {
        THROW_SYSTEM_ERROR(errno);
    }
    // True only when owner, group and others all lack write permission: mode 0444 is read-only,
    // 0644 is not. The caller's own rights are not considered.
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

uint64_t File::freeSize(const std::string& folder) {
    struct statvfs info;
    if (::statvfs(lookupPath(folder).c_str(), &info) != 0) {
        THROW_SYSTEM_ERROR(errno);
    }
    // Blocks available to ordinary users times the block unit: 1000 blocks of 4096 bytes give
    // 4096000. The cast comes first so that the product is computed in 64 bits.
    return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

bool File::exists(const std::string& name) {
    return existsFile(name);
}

bool File::existsw(const std::wstring& name) {
    return existsFile(platform::sys::wideToUtf8(name));
}

bool File::remove(const std::string& name) {
    return removeFile(name);
}

bool File::removew(const std::wstring& name) {
    return removeFile(platform::sys::wideToUtf8(name));
}

bool File::rename(const std::string& oldName, const std::string& newName) {
    const std::string from = lookupPath(oldName);
    std::string to = lookupPath(newName);
    struct stat source, existing;
    // The system's rename silently replaces an existing file, so a taken target is ruled out
    // first. lstat looks at a link itself, so a dangling link counts as taken too.
    if (::lstat(to.c_str(), &existing) == 0) {
        // Equal device and inode numbers mean that both names lead to the same file.
        const bool sameEntry = ::lstat(from.c_str(), &source) == 0 && source.st_dev == existing.st_dev &&
                               source.st_ino == existing.st_ino;
        if (!sameEntry) {
            // Gives the caller a reason to read in errno, as a failed system rename does.
            errno = EEXIST;
            return false;
        }
        // Only the case of the name changes: the entry takes the new name as written.
        const size_t toSlash = to.rfind('/');
        // If the lookup of "a/SAVE.dat" answered the existing "a/Save.dat", renaming to that would
        // change nothing. The folder "a/" is kept from the lookup and "SAVE.dat" is taken from the
        // caller's name.
        const size_t newSlash = newName.rfind('/');
        to = to.substr(0, toSlash == std::string::npos ? 0 : toSlash + 1) +
             newName.substr(newSlash == std::string::npos ? 0 : newSlash + 1);
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool File::isPhysicalDrive(const std::string& path) {
    // Only the start is compared, and case matters; whatever follows the prefix is accepted.
    return path.starts_with("\\\\.\\PHYSICALDRIVE");
}

// The source is opened first, so a missing source neither creates nor empties the target. A
// failure after both are open leaves the target with what was written so far.
bool File::copy(const std::string& source, const std::string& target) {
    const FilePointer in = openStream(source, "rb");
    if (!in) {
        debugPrintln("[ERROR] %d can not fopen('%s')", __LINE__, source.c_str());
        return false;
    }
    FilePointer out = openStream(target, "wb");
    if (!out) {
        debugPrintln("[ERROR] %d can not fopen('%s')", __LINE__, target.c_str());
        return false;
    }
    std::vector<char> chunk(copyChunk);
    size_t count;
    while ((count = std::fread(chunk.data(), 1, chunk.size(), in.get())) > 0) {
        if (std::fwrite(chunk.data(), 1, count, out.get()) != count) {
            debugPrintln("FileCopy Error : write");
            return false;
        }
    }
    // fread answers 0 both at the end and on an error; only this check tells them apart.
    if (std::ferror(in.get())) {
        debugPrintln("FileCopy Error : read");
        return false;
    }
    // Buffered data may reach the system only now, so a full disk can first show here. release()
    // hands the stream to fclose and keeps the deleter from closing it twice; if the flush fails,
    // the deleter still closes it.
    if (std::fflush(out.get()) != 0 || std::fclose(out.release()) != 0) {
        debugPrintln("FileCopy Error : flush");
        return false;
    }
    return true;
}

// "a/b.txt" gives "a" and "C:b.txt" gives "C"; a path without a separator comes back whole.
std::string File::directoryOf(const std::string& path) {
    const size_t separator = lastSeparator(path);
    return separator == std::string::npos ? path : path.substr(0, separator);
}

std::string File::baseName(const std::string& path) {
    const size_t separator = lastSeparator(path);
    const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
    // Only the last extension goes: "b.tar.gz" gives "b.tar". Without a dot, rfind answers npos
    // and substr keeps the whole name.
    return name.substr(0, name.rfind('.'));
}

// Fills the array exactly: 7 characters of prefix, 6 random ones and the terminating zero. It
// produces a name only and creates no file.
void File::tempName(char name[14]) {
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 64; ++attempt) {
        uint8_t random[6] = {};
        platform::sys::secureRandom(random, sizeof random);
        std::memcpy(name, "/tmp/dv", 7);
        for (size_t i = 0; i < sizeof random; ++i) {
            // The size less one leaves out the alphabet's own terminating zero, giving 36
            // characters: a random byte of 37 selects index 1, 'b'.
            name[7 + i] = alphabet[random[i] % (sizeof alphabet - 1)];
        }
        name[13] = '\0';
        struct stat info;
        // Only ENOENT shows that the name is free; any other outcome draws a new one.
        if (::lstat(name, &info) != 0 && errno == ENOENT) {
            return;
        }
    }
}
