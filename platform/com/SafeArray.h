#pragma once

#include "platform/com/Variant.h"

// A one-dimensional array of automation values with a lower bound. Elements of texts, variants and
// interfaces are owned by the array.
struct SAFEARRAY {
    VARTYPE vt;
    int32_t lowerBound;
    uint32_t count;
    uint32_t elementSize;
    void* data;
};

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, int32_t lowerBound, uint32_t count);
HRESULT SafeArrayDestroy(SAFEARRAY* array);
HRESULT SafeArrayCopy(const SAFEARRAY* source, SAFEARRAY** copy);
HRESULT SafeArrayGetLBound(const SAFEARRAY* array, uint32_t dimension, int32_t* bound);
HRESULT SafeArrayGetUBound(const SAFEARRAY* array, uint32_t dimension, int32_t* bound);
// Put copies the value (a new text, another reference): a text or an interface is passed as itself,
// any other value by its address. Get writes a copy the caller owns to the address given.
HRESULT SafeArrayPutElement(SAFEARRAY* array, const int32_t* index, const void* value);
HRESULT SafeArrayGetElement(const SAFEARRAY* array, const int32_t* index, void* value);
