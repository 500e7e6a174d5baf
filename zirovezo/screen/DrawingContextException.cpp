/*
 * Builds the two back-end exceptions, giving the function's signature both as the place of the
 * failure and as the message; only the DirectDraw one adds a symbolic name for its code.
 */
#include "zirovezo/screen/DrawingContextException.h"

#include "platform/gfx/Surface.h"

DirectDrawException::DirectDrawException(int32_t line, const char* function, int32_t result)
    : DrawingContextException("DirectDrawException", ".\\screen\\DirectDrawDrawingContext", line, function, result,
                              function, platform::gfx::directDrawErrorName(result)) {}

GdiException::GdiException(int32_t line, const char* function, int32_t code)
    : DrawingContextException("GdiException", ".\\screen\\GdiDrawingContext", line, function, code, function,
                              nullptr) {}
