/*
 * Reads the storages that the main window lists as automation objects into plain entries, and
 * turns sizes and periods into display text. The listing depends on the main window being there,
 * while the formatters work from the values they are given. They build narrow text first and widen
 * it for the result.
 */
#include "zezoz2/dialogs/connect/LocalStorageEntries.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "basekit/CalendarFormat.h"
#include "platform/sys/CodePage.h"
#include "uikit/AppConstants.h"
#include "zezoz2/MainWindowUtilities.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/Zezoz2Dlg.h"

namespace {
// The properties of the control's local storage objects.
constexpr DISPID kStorageFrom = 4;
constexpr DISPID kStorageTo = 5;
constexpr DISPID kStorageSize = 6;
constexpr DISPID kStorageName = 7;

// A failed read gives 0, and so does a value that cannot become a 64-bit integer: the type is
// tested after the conversion instead of its result code.
uint64_t sizeOf(IDispatch* object) {
    platform::com::Variant value;
    if (FAILED(platform::com::invokeByDispid(object, kStorageSize, DISPATCH_PROPERTYGET, {}, &value))) {
        return 0;
    }
    platform::com::Variant converted;
    VariantChangeType(&converted, &value, 0, VT_I8);
    return converted.vt == VT_I8 ? static_cast<uint64_t>(converted.llVal) : 0;
}

// Declared apart from its body because GCC takes no attribute after the parameter list of a
// definition. The attribute lets the compiler check the arguments against the format.
std::wstring printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::wstring printed(const char* format, ...) {
    // The longest result is that of the largest 64-bit count, 18446744.0TB, which fits easily;
    // longer text would be cut.
    char text[64];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return platform::sys::ansiToWide(text);
}

std::wstring dateAndTime(const DateTime& value) {
    const AppConstants& constants = *AppConstants::getInstance();
    return platform::sys::ansiToWide(formatDate(constants.getDateFormat(constants.getDateFormatId()), value.getDate()) +
                                     " " +
                                     formatTime(constants.getTimeFormat(constants.getTimeFormatId()), value.getTime()));
}
} // namespace

std::vector<LocalStorageEntry> listMainWindowStorages(const std::wstring& path) {
    std::vector<LocalStorageEntry> entries;
    Zezoz2Dlg* main = ProgramState::mainWindow();
    if (!main) {
        return entries;
    }
    std::vector<platform::com::ComPtr<IDispatch>> objects;
    main->listLocalStorages(path, objects);
    // An object whose size cannot be read still gets an entry, with size 0.
    for (const auto& object : objects) {
        LocalStorageEntry entry;
        entry.name = MainWindowUtilities::textProperty(object.get(), kStorageName);
        entry.size = sizeOf(object.get());
        MainWindowUtilities::dateTimeProperty(object.get(), kStorageFrom, entry.from);
        MainWindowUtilities::dateTimeProperty(object.get(), kStorageTo, entry.to);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::wstring formatStorageSize(uint64_t bytes) {
    constexpr uint64_t kTera = UINT64_C(1000000000000);
    if (bytes >= kTera) {
        // 2570000000000 leaves 570000000000 after the whole terabytes, which holds 5 full tenths:
        // 2.5TB.
        return printed("%" PRIu64 ".%" PRIu64 "TB", bytes / kTera, (bytes % kTera) / UINT64_C(100000000000));
    }
    if (bytes >= UINT64_C(1000000000)) {
        return printed("%" PRIu64 "GB", bytes / UINT64_C(1000000000));
    }
    if (bytes >= UINT64_C(1000000)) {
        return printed("%" PRIu64 "MB", bytes / UINT64_C(1000000));
    }
    if (bytes >= UINT64_C(1000)) {
        return printed("%" PRIu64 "KB", bytes / UINT64_C(1000));
    }
    return printed("%" PRIu64 "B", bytes);
}

std::wstring formatBackupSize(uint64_t bytes) {
    const double count = static_cast<double>(bytes);
    // The unit is picked before rounding: 999999 is below a million, so 999.999 is printed as
    // 1000.0KB.
    if (bytes >= UINT64_C(1000000000000)) {
        return printed("%.1fTB", count / 1e12);
    }
    if (bytes >= UINT64_C(1000000000)) {
        return printed("%.1fGB", count / 1e9);
    }
    if (bytes >= UINT64_C(1000000)) {
        return printed("%.1fMB", count / 1e6);
    }
    if (bytes >= UINT64_C(1000)) {
        return printed("%.1fKB", count / 1e3);
    }
    return printed("%" PRIu64 "B", bytes);
}

std::wstring formatStoragePeriod(const DateTime& from, const DateTime& to) {
    return dateAndTime(from) + L" ~ " + dateAndTime(to);
}
