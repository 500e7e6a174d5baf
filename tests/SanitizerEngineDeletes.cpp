// The address sanitizer's check of sized deletes, left out for the browser engine's own calls only (linked
// into every program and test program of that build). The engine (Qt WebEngine, not instrumented) frees
// some of its objects with the size of a base class; the sanitizer's options can switch the check off only
// for the whole program, so the program's global delete takes the engine's calls aside: one made from the
// engine's code goes on unsized, every other one is checked as before.
#include <dlfcn.h>
#include <link.h>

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

// The engine is linked at load time: its code is where it is before the first delete.
bool fromEngine(const void* returnAddress) {
    static const CodeRange engine = [] {
        CodeRange found;
        dl_iterate_phdr(&findEngine, &found);
        return found;
    }();
    const auto address = reinterpret_cast<uintptr_t>(returnAddress);
    return address >= engine.begin && address < engine.end;
}

template <class Function>
Function sanitizerDelete(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
} // namespace

void operator delete(void* pointer) noexcept {
    static const auto next = sanitizerDelete<void (*)(void*)>("_ZdlPv");
    next(pointer);
}

void operator delete(void* pointer, std::size_t size) noexcept {
    static const auto next = sanitizerDelete<void (*)(void*, std::size_t)>("_ZdlPvm");
    if (fromEngine(__builtin_return_address(0))) {
        ::operator delete(pointer);
        return;
    }
    next(pointer, size);
}
