#pragma once

#include <cstdint>
#include <string>

// A system file handle with exception-reporting operations. Every failure of a throwing operation is a
// SystemException with the system's error code; a throwing operation leaves the File as it was.
// Names are UTF-8 paths (wide names are converted) and are looked up without regard to case.
class File {
public:
    // Open flags.
    enum OpenFlag : uint32_t {
        OpenRead = 1,
        OpenWrite = 2,
        OpenWriteThrough = 4,
        // Create the file, replacing an existing one; without it the file must exist.
        OpenCreate = 8,
    };

    File() = default;
    File(const std::string& name, uint32_t flags);
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    ~File();

    // Opening an open File closes the old handle once the new one is open.
    void open(const std::string& name, uint32_t flags);
    void openw(const std::wstring& name, uint32_t flags);

    // One read; 0 at the end of the file.
    uint32_t read(void* array, uint32_t count);
    // Writes all bytes (or throws); answers the count.
    uint32_t write(const void* array, uint32_t count);
    // Moves to the offset from the start.
    void seek(uint64_t offset);
    uint64_t tell();
    // Cuts (or extends) the file at the current offset.
    void truncate();
    void truncate(uint32_t offset);
    // Flushes the system's buffers to the device.
    void flush();
    uint64_t size();

    // Adopts the handle (closing a different one that this File held).
    void setHandle(int32_t handle);
    int32_t getHandle() const { return _handle; }
    // False only when the system refused to close; the handle is -1 afterwards.
    bool close();

    static bool closeHandle(int32_t handle);

    // Creates a new file (it must not exist) of the size, write-through; the file is closed again, and
    // no file is left behind when it throws.
    static void create(const std::string& name, uint64_t size);
    static void createw(const std::wstring& name, uint64_t size);
    static uint64_t size(const std::string& name);
    static uint64_t sizew(const std::wstring& name);
    // Whether the file has no write permission for anyone.
    static bool isReadOnly(const std::string& name);
    // The free bytes of the folder's file system available to the caller.
    static uint64_t freeSize(const std::string& folder);

    static bool exists(const std::string& name);
    static bool existsw(const std::wstring& name);
    // Deletes a file (never a folder).
    static bool remove(const std::string& name);
    static bool removew(const std::wstring& name);
    // Fails when another file of the new name exists.
    static bool rename(const std::string& oldName, const std::string& newName);
    // Whether the path is a recorder disk's device path.
    static bool isPhysicalDrive(const std::string& path);
    // Copies in chunks of 128 KiB, replacing the target; failures go to the debug output.
    static bool copy(const std::string& source, const std::string& target);

    // The text before the last separator ('\\', '/', or the ':' of a drive), the whole path when it has none.
    static std::string directoryOf(const std::string& path);
    // The file name after the last separator, without its last extension.
    static std::string baseName(const std::string& path);

    static constexpr uint32_t blockSize() { return 1024; }

    // A unique temporary file name of at most 13 characters, always terminated.
    static void tempName(char name[14]);

private:
    int32_t _handle = -1;
};
