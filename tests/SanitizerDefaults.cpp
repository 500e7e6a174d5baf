// The sanitizers' defaults for every test program and program of a sanitizer build (linked only there). Built
// into the program, they hold whichever environment ctest gives a test, and in the programs a test starts.

#include <cstdlib>

namespace {
// Our programs draw without OpenGL, and the browser engine then draws in software. Mesa's software driver,
// which Qt's X11 platform loads otherwise, keeps a block of its own and is unloaded before the leak check, so
// that no suppression can name it: a sanitizer run loads no GL. Set as the program loads, before any thread.
struct NoGl {
    NoGl() { setenv("QT_XCB_GL_INTEGRATION", "none", 0); }
} noGl;
} // namespace

// A test may ask for more memory than there is, to see the failure handled. (The browser engine's own sized
// deletes are left out of their check in SanitizerEngineAllocations.cpp.)
// The thread-local blocks of a library loaded after start are not followed through __tls_get_addr: this
// runtime takes a block 16 bytes past a page boundary for one with the header an old C library put before
// it, reads a size from the bytes before it, and the leak check's tracer crashes on that range at exit
// (regsvr loading the control, whose TLS libraries land where they land by the count of earlier
// allocations). The C library here allocates those blocks with malloc, so the leak check still finds them,
// and what they point to, from each thread's block table.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:intercept_tls_get_addr=0";
}

// A report makes the program end with a failure.
extern "C" const char* __tsan_default_options() {
    return "allocator_may_return_null=1:second_deadlock_stack=1";
}

// Qt's libraries are not instrumented: their threads (the thread pool that converts, scales and paints
// images, and keeps its own queue of tasks) synchronise with futexes the thread checker cannot see, while
// the memcpy, memmove, memset and free they call are intercepted and recorded. Those calls are ignored
// where Qt's core or image and painting library makes them (the locks they take are still seen), and where
// GLib, which Qt's event loop and thread pool run on, makes them; under a real X server the same holds for
// Qt's X11 platform plug-in and libxcb (the plug-in's reader thread allocates each X event, the main thread
// frees it) and for Qt's bus thread. A called_from_lib entry cannot name a function, and no narrower entry
// fits: the checker's stacks hold our instrumented frames and, from Qt, only the return address of a call
// into an interceptor or into our code, and Qt's libraries have no symbols below their exported functions
// (a pooled worker's stack is a library offset alone). A race: entry naming Qt or one of its functions
// would match wherever Qt calls our code, every message handler included, and hide our races there.
// What they leave out is small: Qt's own loads and stores are never seen anyway. Where Qt reads a picture
// of ours on the window's thread, the read is told to the checker (platform/ui/WindowPicture.cpp), so a
// drawing thread that writes it out of order is reported; a hand-over of ours through a Qt queue is
// annotated (platform/ui/ThreadHandOver.h).
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libglib-2.0.so.0\n"
           "called_from_lib:libQt6XcbQpa.so.6\n"
           "called_from_lib:libxcb.so.1\n"
           "called_from_lib:libQt6DBus.so.6\n"
           // The sound library's mixer thread and its caller copy the same buffer under the library's own
           // (uninstrumented) synchronisation.
           "called_from_lib:libopenal.so.1\n"
           // The bus library takes its own connection and close locks in either order (both taken inside
           // libdbus, on one thread, while the discovery look-up closes its bus connection).
           "deadlock:libdbus-1.so.3\n"
           // The browser engine (Chromium inside Qt WebEngine, not instrumented) runs its own threads and
           // synchronises them, and its hand-overs to the user-interface thread, in ways the checker cannot
           // see. Our code runs on the user-interface thread only and is never called from the engine's
           // threads, so a race with a frame of the engine in either stack is the engine's own.
           "called_from_lib:libQt6WebEngineCore.so.6\n"
           "race:libQt6WebEngineCore.so.6\n"
           // Its threads that end on their own are never joined. A thread's report names the stack that
           // started it, and that stack is the engine's offsets alone below pthread_create (the engine
           // exports no function of its thread code), so only the library can be named.
           "thread:libQt6WebEngineCore.so.6\n"
           // The system libraries its threads use: the event library of its message pumps, the device
           // monitor and the font configuration.
           "called_from_lib:libevent-2.1.so.7\n"
           "race:libevent-2.1.so.7\n"
           "called_from_lib:libudev.so.1\n"
           "race:libudev.so.1\n"
           "race:libfontconfig.so.1\n"
           // Xlib destroys a display lock of its own that is still held when the program ends.
           "mutex:libX11.so.6\n";
}
