/*
 * Turns the VARIANT arguments of control events into plain numbers, texts, dates and lists, and
 * converts between automation dates and DateTime. The readers first pass their argument through
 * unwrapped, then check its type tag; a null or mismatched scalar gives zero or an empty text
 * instead of an error. The list readers share elementsOf, which copies an array element by
 * element.
 */
#include "reelwick/EventValues.h"

#include "platform/com/Bstr.h"
#include "platform/com/Date.h"
#include "platform/com/Dispatch.h"
#include "platform/com/SafeArray.h"

using namespace platform::com;

namespace reelwick {
namespace {
// T has to have the width of the array's elements, because SafeArrayGetElement copies one whole
// element into item. numbersOf therefore picks T from the type tag.
template <class T> std::vector<T> elementsOf(const VARIANT* value) {
    std::vector<T> items;
    if (!value || !(value->vt & VT_ARRAY) || !value->parray) {
        return items;
    }
    // 0 and -1 describe an empty range, so the loop does not run if the bounds are not written.
    // The lower bound need not be 0: bounds 1 and 3 give three elements.
    int32_t lower = 0;
    int32_t upper = -1;
    SafeArrayGetLBound(value->parray, 1, &lower);
    SafeArrayGetUBound(value->parray, 1, &upper);
    for (int32_t index = lower; index <= upper; ++index) {
        T item{};
        if (SUCCEEDED(SafeArrayGetElement(value->parray, &index, &item))) {
            items.push_back(item);
        }
    }
    return items;
}

// Follows a single level of reference, and only to another VARIANT. A reference to a plain value
// comes back as it is, and numberOf then reads it as 0.
const VARIANT* unwrapped(const VARIANT* value) {
    if (value && (value->vt & VT_BYREF) && (value->vt & ~VT_BYREF) == VT_VARIANT) {
        return static_cast<const VARIANT*>(value->byref);
    }
    return value;
}
} // namespace

int64_t numberOf(const VARIANT* value) {
    value = unwrapped(value);
    if (!value) {
        return 0;
    }
    switch (value->vt) {
    case VT_I2: return value->iVal;
    case VT_I4: return value->lVal;
    case VT_UI4: return value->ulVal;
    case VT_I8: return value->llVal;
    case VT_UI8: return static_cast<int64_t>(value->ullVal);
    // VARIANT_TRUE is -1; the comparison makes it 1.
    case VT_BOOL: return value->boolVal != VARIANT_FALSE;
    default: return 0;
    }
}

std::wstring textOf(const VARIANT* value) {
    value = unwrapped(value);
    return value && value->vt == VT_BSTR ? bstrText(value->bstrVal) : std::wstring();
}

DATE dateOf(const VARIANT* value) {
    value = unwrapped(value);
    return value && value->vt == VT_DATE ? value->date : 0.0;
}

std::vector<DATE> datesOf(const VARIANT* value) {
    return elementsOf<DATE>(unwrapped(value));
}

std::vector<int64_t> numbersOf(const VARIANT* value) {
    value = unwrapped(value);
    std::vector<int64_t> numbers;
    if (!value || !(value->vt & VT_ARRAY)) {
        return numbers;
    }
    // With the array flag masked off, the element type is left. Each width is read as itself and
    // then widened, so signed values keep their sign.
    switch (value->vt & ~VT_ARRAY) {
    case VT_I4:
        for (int32_t n : elementsOf<int32_t>(value)) numbers.push_back(n);
        break;
    case VT_UI4:
        for (uint32_t n : elementsOf<uint32_t>(value)) numbers.push_back(n);
        break;
    case VT_I2:
        for (int16_t n : elementsOf<int16_t>(value)) numbers.push_back(n);
        break;
    default:
        break;
    }
    return numbers;
}

std::vector<IDispatch*> objectsOf(const VARIANT* value) {
    return elementsOf<IDispatch*>(unwrapped(value));
}

Variant propertyOf(IDispatch* object, DISPID id) {
    Variant value;
    DISPPARAMS none{};
    if (object) {
        object->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
    }
    return value;
}

DateTime dateTimeOf(DATE value) {
    const DateParts parts = dateToParts(value);
    // A negative year marks a date that did not convert.
    if (parts.year < 0) {
        return DateTime();
    }
    return DateTime(Date(parts.year, parts.month, parts.day), Time(parts.hour, parts.minute, parts.second, 0));
}

DATE toDate(const DateTime& time) {
    // Goes down to whole seconds; any finer part of the time is dropped.
    return partsToDate({time.getYear(), time.getMonth(), time.getDay(), time.getHour(), time.getMinute(),
                        time.getSecond()});
}

} // namespace reelwick
