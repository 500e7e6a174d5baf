#pragma once

#include "basekit/thread/ISingleton.h"

// Starts the drawing library for the process on first use and stops it at process end. The program makes
// it first, before any window, so that it outlives every picture and font. Qt draws through the program's
// application object, which the program makes before anything else.
class GdiplusLauncher : public ISingleton {
public:
    static GdiplusLauncher* getInstance();
    ~GdiplusLauncher() override = default;

    // Whether pictures and fonts can be made: the application object is there.
    bool isStarted() const;

private:
    template <class T> friend T* singletonInstance();
    GdiplusLauncher() = default;
};
