#pragma once

#include <cstdint>

#include "basekit/Exception.h"

// A failure of a drawing back-end.
class DrawingContextException : public Exception {
public:
    using Exception::Exception;
};

// A failed surface operation: the operation's signature as message, the result as code and the result's
// symbolic name as extra text.
class DirectDrawException : public DrawingContextException {
public:
    DirectDrawException(int32_t line, const char* function, int32_t result);
};

// A failed GDI call, with the system's error code.
class GdiException : public DrawingContextException {
public:
    GdiException(int32_t line, const char* function, int32_t code);
};

// The exception of a Direct3D back-end; none is built here, so nothing throws it.
class DirectD3d9Exception : public DrawingContextException {
public:
    using DrawingContextException::DrawingContextException;
};

#define THROW_DIRECTDRAW(result) throw DirectDrawException(__LINE__, __PRETTY_FUNCTION__, (result))
