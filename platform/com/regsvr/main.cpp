// regsvr [/s] [/u] library: calls the library's DllRegisterServer (or DllUnregisterServer with /u).
// Exit codes: 0 done, 1 bad arguments, 2 set-up failed, 3 library not loaded, 4 entry missing,
// 5 entry failed. /s keeps it silent.
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <string>

#include "platform/com/ClassRegistry.h"

namespace {

enum ExitCode { kDone = 0, kBadArguments = 1, kSetUp = 2, kLoad = 3, kEntryMissing = 4, kEntryFailed = 5 };

// The capital is worked out from the small letter: 's' - 'a' + 'A' gives 'S', so letter must be a
// lower-case ASCII letter.
bool isSwitch(const std::string& argument, char letter) {
    return argument.size() == 2 && (argument[0] == '/' || argument[0] == '-') &&
           (argument[1] == letter || argument[1] == letter - 'a' + 'A');
}

} // namespace

int main(int argc, char** argv) {
    bool silent = false;
    bool unregister = false;
    std::string library;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // Two characters led by '/' or '-' are always read as a switch, so "/x" is refused, while
        // an absolute path such as "/opt/a.so" passes as the library.
        bool isOption = argument.size() == 2 && (argument[0] == '/' || argument[0] == '-');
        if (isSwitch(argument, 's')) {
            silent = true;
        } else if (isSwitch(argument, 'u')) {
            unregister = true;
        } else if (library.empty() && !argument.empty() && !isOption) {
            library = argument;
        } else {
            // Emptying the name sends bad input down the same usage path as a missing library.
            library.clear();
            break;  // an unknown switch or a second library
        }
    }
    auto report = [&](FILE* to, const std::string& text) {
        if (!silent) std::fprintf(to, "%s\n", text.c_str());
    };
    if (library.empty()) {
        report(stderr, "Usage: regsvr [/s] [/u] library");
        return kBadArguments;
    }
    std::error_code error;
    auto store = std::filesystem::path(platform::sys::RegistryStore().path()).parent_path();
    // A directory that already exists is no error here. This runs before the library is loaded, so
    // the store's directory is there when the entry is called.
    std::filesystem::create_directories(store, error);
    if (error) {
        report(stderr, "The registry store " + store.string() + " cannot be made: " + error.message());
        return kSetUp;
    }
    // dlopen looks up a name without a slash in the system's library directories; the prefix makes
    // "a.so" mean the one in the current directory.
    std::string path = library.find('/') == std::string::npos ? "./" + library : library;
    // RTLD_NOW resolves the library's undefined functions at once, so a missing one ends here with
    // kLoad and not in the middle of registration.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        report(stderr, "The module \"" + library + "\" failed to load: " + (why ? why : ""));
        return kLoad;
    }
    const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto entry = reinterpret_cast<DllRegisterFunction>(::dlsym(handle, entryName));
    if (!entry) {
        report(stderr, "The module \"" + library + "\" was loaded but the entry point " + entryName + " was not found.");
        return kEntryMissing;
    }
    HRESULT hr = entry();
    // FAILED is true for negative codes only, so S_FALSE still counts as success.
    if (FAILED(hr)) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
        report(stderr, "The module \"" + library + "\" was loaded but the call to " + entryName +
                           " failed with error code " + code + ".");
        return kEntryFailed;
    }
    report(stdout, std::string(entryName) + " in " + library + " succeeded.");
    return kDone;
}
