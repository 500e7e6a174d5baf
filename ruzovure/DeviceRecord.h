#pragma once

#include "Ruzovure.h"

#include <cstddef>
#include <string>

class CIMSPIPDevice;

// Copies the text into a field of `capacity` units: cut on a whole character (never between the
// halves of a surrogate pair) and always terminated.
void CopyText(char16_t* field, size_t capacity, const std::u16string& text);
template <size_t N> void CopyText(char16_t (&field)[N], const std::u16string& text) {
    CopyText(field, N, text);
}

// The text of a terminated field of `capacity` units.
std::u16string FieldText(const char16_t* field, size_t capacity);

// Fills every field of the record but its size from the device.
void FillDeviceRecord(IMSIPDevice& record, const CIMSPIPDevice& device);

// The time, seconds since 1970-01-01 00:00:00 UTC, as "YYYY/MM/DD hh:mm:ss" in UTC; empty when
// it lies beyond the calendar conversion.
std::u16string EventDateTimeText(int64_t time);
