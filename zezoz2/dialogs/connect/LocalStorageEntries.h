#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "basekit/DateTime.h"

// A local storage as the viewer control describes it, read into plain values: its name (a disk's device
// path, or a backup's file name), its recorded size in bytes and its recording period.
struct LocalStorageEntry {
    std::wstring name;
    uint64_t size = 0;
    DateTime from;
    DateTime to;
};

// Lists the local storages of a path: an empty path for the recorder disks, a pattern for backup files.
using LocalStorageSource = std::function<std::vector<LocalStorageEntry>(const std::wstring& path)>;

// The main window's listing through the viewer control; nothing without a main window.
std::vector<LocalStorageEntry> listMainWindowStorages(const std::wstring& path);

// Whole decimal units: "999B", "1KB", "999MB", "2.5TB" (terabytes with their tenths, truncated).
std::wstring formatStorageSize(uint64_t bytes);
// One rounded decimal: "999B", "1000.0KB", "1.0MB", "1.5TB".
std::wstring formatBackupSize(uint64_t bytes);
// "from ~ to", each as the application's date pattern, a space and its time pattern.
std::wstring formatStoragePeriod(const DateTime& from, const DateTime& to);
