// The sanitizers' defaults for every test program of a sanitizer build (linked only there). Built into the
// program, they hold whichever environment ctest gives a test.

// A test may ask for more memory than there is, to see the failure handled.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

// A report makes the program end with a failure.
extern "C" const char* __tsan_default_options() {
    return "allocator_may_return_null=1:second_deadlock_stack=1";
}

// Qt's libraries are not instrumented: their threads (the thread pool that converts, scales and paints
// images, and keeps its own queue of tasks) synchronise with futexes the thread checker cannot see, while
// the memcpy, memmove, memset and free they call are intercepted and recorded. Those calls are ignored
// where Qt's core or image and painting library makes them (the locks they take are still seen), and where
// GLib, which Qt's event loop and thread pool run on, makes them. Our code is
// instrumented, so each of its accesses stays checked, whichever library calls it; the window-message
// layer's hand-overs inside Qt are annotated (platform/ui/ThreadHandOver.h).
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libglib-2.0.so.0\n";
}
