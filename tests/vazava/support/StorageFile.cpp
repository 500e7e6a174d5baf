/*
 * Keeps one storage file on disk and gives two ways into it: a lasting handle from AIOContext, and
 * short-lived plain descriptors or paths that read, patch or resize the file directly. The direct
 * calls leave the handle as it is, so a caller that wants a fresh one uses reopen().
 */
#include "support/StorageFile.h"

#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "vazava/aio/AIOContext.h"

StorageFile::StorageFile(const std::string& folder) {
    _path = (folder.empty() ? _dir.path() : folder) + "/storage.vzv";
    const int fd = ::open(_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw std::runtime_error("cannot create " + _path);
    }
    ::close(fd);
    reopen();
}

StorageFile::~StorageFile() {
    // This body runs before the member _dir is destroyed, so the file is already gone when the
    // folder's turn comes.
    AIOContext::instance()->closeHandle(_handle);
    ::unlink(_path.c_str());
}

void StorageFile::reopen() {
    // On the constructor's call the handle is still -1 and there is nothing to close.
    if (_handle >= 0) {
        AIOContext::instance()->closeHandle(_handle);
    }
    _handle = AIOContext::instance()->openHandle(_path.c_str(), false);
}

std::vector<uint8_t> StorageFile::bytes(uint64_t offset, uint32_t length) const {
    std::vector<uint8_t> out(length);
    const int fd = ::open(_path.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = ::pread(fd, out.data(), length, static_cast<off_t>(offset));
    ::close(fd);
    // A read past the end is cut to the bytes that exist; a failed read gives an empty vector.
    out.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return out;
}

uint64_t StorageFile::size() const {
    struct stat attributes {};
    ::stat(_path.c_str(), &attributes);
    return static_cast<uint64_t>(attributes.st_size);
}

void StorageFile::patch(uint64_t offset, const std::vector<uint8_t>& bytes) const {
    const int fd = ::open(_path.c_str(), O_WRONLY | O_CLOEXEC);
    if (::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) != static_cast<ssize_t>(bytes.size())) {
        ::close(fd);
        throw std::runtime_error("cannot patch " + _path);
    }
    ::fsync(fd);
    ::close(fd);
}

void StorageFile::truncate(uint64_t size) const {
    if (::truncate(_path.c_str(), static_cast<off_t>(size)) != 0) {
        throw std::runtime_error("cannot truncate " + _path);
    }
}
