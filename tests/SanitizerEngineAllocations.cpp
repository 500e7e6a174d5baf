// The browser engine's own allocations and deletes under the address sanitizer (linked into every program
// and test program of that build). The engine (Qt WebEngine, not instrumented, without symbols below its
// exported functions) keeps its process-wide objects to the process's end, on its own threads too, and
// frees some of its objects with the size of a base class. The sanitizer's options and suppressions can
// only name whole libraries, which would take in every stack with a frame of the engine below our code; so
// the program's global new and delete take aside the calls made from the engine's own code: what it
// allocates is left out of the leak check (with what hangs from it), and its sized deletes go on unsized.
// Every other call is checked as before.
#include <dlfcn.h>
#include <link.h>
#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace {
struct CodeRange {
    uintptr_t begin = 0;
    uintptr_t end = 0;
};

int findEngine(dl_phdr_info* info, size_t, void* data) {
    if (!info->dlpi_name || !std::strstr(info->dlpi_name, "/libQt6WebEngineCore.so")) {
        return 0;
    }
    auto* range = static_cast<CodeRange*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type == PT_LOAD && (header.p_flags & PF_X)) {
            range->begin = info->dlpi_addr + header.p_vaddr;
            range->end = range->begin + header.p_memsz;
        }
    }
    return 1;
}

// The engine is linked at load time: its code is where it is before the first allocation.
bool fromEngine(const void* returnAddress) {
    static const CodeRange engine = [] {
        CodeRange found;
        dl_iterate_phdr(&findEngine, &found);
        return found;
    }();
    const auto address = reinterpret_cast<uintptr_t>(returnAddress);
    return address >= engine.begin && address < engine.end;
}

// The sanitizer's own function of the name, which ours stand in front of.
template <class Function>
Function sanitizers(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void* keptByEngine(void* pointer, const void* returnAddress) {
    if (pointer && fromEngine(returnAddress)) {
        __lsan_ignore_object(pointer);
    }
    return pointer;
}
} // namespace

void* operator new(std::size_t size) {
    static const auto next = sanitizers<void* (*)(std::size_t)>("_Znwm");
    return keptByEngine(next(size), __builtin_return_address(0));
}

void* operator new[](std::size_t size) {
    static const auto next = sanitizers<void* (*)(std::size_t)>("_Znam");
    return keptByEngine(next(size), __builtin_return_address(0));
}

void operator delete(void* pointer) noexcept {
    static const auto next = sanitizers<void (*)(void*)>("_ZdlPv");
    next(pointer);
}

void operator delete(void* pointer, std::size_t size) noexcept {
    static const auto next = sanitizers<void (*)(void*, std::size_t)>("_ZdlPvm");
    if (fromEngine(__builtin_return_address(0))) {
        ::operator delete(pointer);
        return;
    }
    next(pointer, size);
}
