#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basekit/DateTime.h"
#include "platform/com/Variant.h"

// Reading the values the viewer control's events carry.
namespace reelwick {

// A number of any integer type; 0 for anything else.
int64_t numberOf(const VARIANT* value);
std::wstring textOf(const VARIANT* value);
DATE dateOf(const VARIANT* value);
// The elements of an array argument (none when it holds no array).
std::vector<DATE> datesOf(const VARIANT* value);
std::vector<int64_t> numbersOf(const VARIANT* value);
// The objects of an array argument, each referenced for the caller, who releases them.
std::vector<IDispatch*> objectsOf(const VARIANT* value);
// A property of an object by dispatch id; empty when it fails.
platform::com::Variant propertyOf(IDispatch* object, DISPID id);
// The date and time of an automation date, each field -1 when it does not convert.
DateTime dateTimeOf(DATE value);
DATE toDate(const DateTime& time);

} // namespace reelwick
