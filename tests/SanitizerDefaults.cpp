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

// Qt's libraries are not instrumented: what they hand to the threads of their own pools (image conversion
// and painting, PNG writing) is synchronised where the thread checker cannot see it. Those reports are
// Qt's: a race whose stacks pass through Qt's image and painting library or the PNG library, or whose
// first frame is Qt's own code (our code's accesses are never in Qt), or one in the pool's tasks. The window-message layer's
// hand-overs are annotated (platform/ui/ThreadHandOver.h) and stay checked.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libQt6Gui.so.6\n"
           "race_top:libQt6Core.so.6\n"
           "race:libpng16.so.16\n"
           // The pool's own tasks, their wait conditions and the Qt arrays they grow.
           "race:QRunnable\n"
           "race:QThreadPool\n"
           "race:QWaitCondition::~QWaitCondition\n"
           "race:QArrayData::allocate\n"
           "race:QArrayData::reallocateUnaligned\n";
}
