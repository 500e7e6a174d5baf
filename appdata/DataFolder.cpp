/*
 * Finds or creates the per-user folder of a program and seeds data files in it. The folder's path
 * joins the local application data folder with the program folder's last element, and file then
 * resolves single names inside it. File system failures show in the results, since the calls take
 * an error code.
 */
#include "appdata/DataFolder.h"

#include <filesystem>

#include "platform/sys/CodePage.h"
#include "platform/sys/Folders.h"

namespace DataFolder {

bool lastPathComponent(const std::string& path, std::string& element) {
    size_t end = path.size();
    // Trailing slashes are skipped: for "/opt/app//" end drops from 10 to 8, the slash before it
    // is at 4, and characters 5 to 7 give "app".
    while (end > 0 && path[end - 1] == '/') {
        --end;
    }
    if (end == 0) {
        return false;
    }
    const size_t start = path.rfind('/', end - 1);
    element = path.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
    return true;
}

bool localAppDataFolder(std::string& folder) {
    const std::string local = platform::sys::localAppDataFolder();
    std::error_code error;
    std::filesystem::create_directories(local, error);
    // The directory test decides, not the error of the creation, so a folder that already exists
    // counts as success.
    if (local.empty() || !std::filesystem::is_directory(local, error)) {
        return false;
    }
    folder = local;
    return true;
}

std::string of(const std::string& programFolder, bool encrypted) {
    std::string local;
    std::string name;
    if (!localAppDataFolder(local) || !lastPathComponent(programFolder, name)) {
        return {};
    }
    const std::string folder = local + "/" + name + (encrypted ? "_enc" : "");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error) ? folder : std::string();
}

std::string file(const std::string& programFolder, const std::string& dataFolder, const std::wstring& name) {
    const std::string file = platform::sys::wideToUtf8(name);
    const std::filesystem::path target = std::filesystem::path(dataFolder) / file;
    const std::filesystem::path shipped = std::filesystem::path(programFolder) / file;
    std::error_code error;
    // Copies only when the target is missing, so a file the user's programs have changed is never
    // replaced by the shipped one.
    if (!std::filesystem::exists(target, error) && std::filesystem::exists(shipped, error)) {
        std::filesystem::copy_file(shipped, target, std::filesystem::copy_options::overwrite_existing, error);
    }
    // The path is returned even if nothing was copied; it does not prove that the file exists.
    return target.string();
}

} // namespace DataFolder
