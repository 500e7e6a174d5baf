/*
 * Exercises the COM-style value types: variants converted between types, length-prefixed strings,
 * safe arrays and dates kept as day counts. Most tests are tables of an input and the result or
 * error it must give. Conversion rows start from a known target, so a refused conversion can be
 * seen to have changed nothing. The string and array tests also follow ownership, freeing the raw
 * strings they receive themselves. The date tests run in both directions, including the two ends
 * of the supported range.
 */
#include <gtest/gtest.h>

#include "platform/com/Date.h"
#include "platform/com/SafeArray.h"

using namespace platform::com;

namespace {

// For a row that must fail, expected stays empty, since the test then looks at the error and the
// untouched target instead.
struct Coercion {
    Variant source;
    VARTYPE target;
    HRESULT hr;
    Variant expected;
};

// The type is compared first because it decides which union member holds the value. Strings
// compare by text, as equal strings may sit at different addresses. VT_BOOL shares the 16-bit
// member with VT_I2, and the default compares all 64 bits, which the VT_I8 and VT_UI8 rows need.
bool same(const VARIANT& a, const VARIANT& b) {
    if (a.vt != b.vt) return false;
    switch (a.vt) {
    case VT_BSTR: return bstrText(a.bstrVal) == bstrText(b.bstrVal);
    case VT_R8: return a.dblVal == b.dblVal;
    case VT_R4: return a.fltVal == b.fltVal;
    case VT_DATE: return a.date == b.date;
    case VT_I2: case VT_BOOL: return a.iVal == b.iVal;
    case VT_I4: case VT_UI4: return a.lVal == b.lVal;
    default: return a.ullVal == b.ullVal;
    }
}

} // namespace

TEST(VariantChangeType, CoercesAsScriptsExpect) {
    // The overflow rows sit outside the target's range: 40000 is above 32767, the largest VT_I2,
    // and 3e6 days is past 2958465, the last date. A true VT_BOOL is stored as -1, so it becomes
    // the number -1 and not 1. An empty variant converts to 0 or to an empty text.
    const Coercion cases[] = {
        {Variant::i4(7), VT_I2, S_OK, Variant::i2(7)},
        {Variant::i4(40000), VT_I2, DISP_E_OVERFLOW, {}},
        {Variant::i4(-1), VT_UI4, DISP_E_OVERFLOW, {}},
        {Variant::r8(2.5), VT_I2, S_OK, Variant::i2(2)},    // halves round to even
        {Variant::r8(3.5), VT_I2, S_OK, Variant::i2(4)},
        {Variant::r8(-2.5), VT_I4, S_OK, Variant::i4(-2)},
        {Variant::text(L" 42 "), VT_I2, S_OK, Variant::i2(42)},
        {Variant::text(L"4x"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {Variant::text(L"1.5"), VT_R8, S_OK, Variant::r8(1.5)},
        {Variant::text(L"True"), VT_BOOL, S_OK, Variant::boolean(true)},
        {Variant::text(L"0"), VT_BOOL, S_OK, Variant::boolean(false)},
        {Variant::i2(5), VT_BOOL, S_OK, Variant::boolean(true)},
        {Variant::boolean(true), VT_I4, S_OK, Variant::i4(-1)},
        {Variant::i4(-3), VT_BSTR, S_OK, Variant::text(L"-3")},
        {Variant::r8(0.25), VT_BSTR, S_OK, Variant::text(L"0.25")},
        {Variant::ui8(18446744073709551615ull), VT_BSTR, S_OK, Variant::text(L"18446744073709551615")},
        {Variant::ui8(18446744073709551615ull), VT_I8, DISP_E_OVERFLOW, {}},
        {Variant::i8(-5), VT_UI8, DISP_E_OVERFLOW, {}},
        {Variant::i8(4294967295ll), VT_UI4, S_OK, Variant::ui4(4294967295u)},
        {Variant::text(L"9223372036854775807"), VT_I8, S_OK, Variant::i8(9223372036854775807ll)},
        {Variant(), VT_I4, S_OK, Variant::i4(0)},
        {Variant(), VT_BSTR, S_OK, Variant::text(L"")},
        {Variant::r8(1e300), VT_R4, DISP_E_OVERFLOW, {}},
        {Variant::r8(3e6), VT_DATE, DISP_E_OVERFLOW, {}},
        {Variant::i4(2), VT_DATE, S_OK, Variant::dateValue(2.0)},
    };
    for (const auto& c : cases) {
        // The 99 marks the target, so a failed call that cleared or overwrote it would show below.
        Variant out = Variant::i4(99);
        HRESULT hr = VariantChangeType(&out, &c.source, 0, c.target);
        SCOPED_TRACE(testing::Message() << "from vt " << c.source.vt << " to " << c.target);
        EXPECT_EQ(hr, c.hr);
        if (c.hr == S_OK) {
            EXPECT_TRUE(same(out, c.expected));
        } else {
            EXPECT_EQ(out.vt, VT_I4);  // a failed conversion leaves the target
            EXPECT_EQ(out.lVal, 99);
        }
    }
}

TEST(VariantChangeType, NullAndObjectsMismatch) {
    // Null is not the same as empty: the default variant converts to 0 in the table above, while
    // VT_NULL has to be refused.
    Variant null;
    null.vt = VT_NULL;
    Variant out;
    EXPECT_EQ(VariantChangeType(&out, &null, 0, VT_I4), DISP_E_TYPEMISMATCH);
    // The variant still has an object type although its pointer is null, so it must not pass as
    // the number 0.
    Variant nothing = Variant::dispatch(nullptr);
    EXPECT_EQ(VariantChangeType(&out, &nothing, 0, VT_I4), DISP_E_TYPEMISMATCH);
}

TEST(VariantChangeType, ReadsThroughReferencesAndConvertsInPlace) {
    // The variant made from this string only points at the variable, so the test keeps ownership
    // and frees the string itself.
    BSTR text = allocBstr(L"12");
    Variant ref = Variant::byRef(VT_BSTR, &text);
    Variant out;
    ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_I2), S_OK);
    EXPECT_EQ(out.iVal, 12);
    EXPECT_EQ(bstrText(text), L"12");  // the caller's text is only read
    SysFreeString(text);

    // Source and target are the same variant here, so the text has to be read before the number
    // replaces it.
    Variant value = Variant::text(L"300");
    ASSERT_EQ(VariantChangeType(&value, &value, 0, VT_I4), S_OK);
    EXPECT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, 300);
}

TEST(Bstr, LengthPrefixNullIsEmptyAndSurrogates) {
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(bstrText(nullptr), L"");
    Bstr text(L"a\U0001F600b");
    EXPECT_EQ(SysStringLen(text.get()), 4u);  // the emoji is two UTF-16 units
    EXPECT_EQ(text.text(), L"a\U0001F600b");
    // The length comes from the prefix and not from a search for a zero, so the zero in the middle
    // counts as one of the 3 units. Index 3 is the terminator that the allocation adds after them.
    BSTR embedded = SysAllocStringLen(u"x\0y", 3);
    EXPECT_EQ(SysStringLen(embedded), 3u);
    EXPECT_EQ(embedded[3], 0);
    SysFreeString(embedded);
}

TEST(SafeArray, OwnsItsTextsAndCopiesDeeply) {
    // The arguments are the lower bound and the element count, so two elements starting at 1 give
    // the valid indexes 1 and 2. Indexes 0 and 3 below are the nearest ones outside.
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 1, 2);
    ASSERT_NE(array, nullptr);
    int32_t lower = 0, upper = 0;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 2);
    Bstr first(L"first");
    int32_t index = 1;
    // For a VT_BSTR array the string itself is passed, not a pointer to it. The array stores a
    // copy, so first keeps its own text.
    ASSERT_EQ(SafeArrayPutElement(array, &index, first.get()), S_OK);
    index = 0;
    EXPECT_EQ(SafeArrayPutElement(array, &index, first.get()), DISP_E_BADINDEX);
    index = 3;
    EXPECT_EQ(SafeArrayPutElement(array, &index, first.get()), DISP_E_BADINDEX);

    Variant holder = Variant::array(VT_BSTR, array);
    Variant copy = holder;  // a copied array with copied texts
    ASSERT_NE(copy.parray, holder.parray);
    index = 1;
    BSTR got = nullptr;
    // The element comes back as a new string that the caller has to free.
    ASSERT_EQ(SafeArrayGetElement(copy.parray, &index, &got), S_OK);
    EXPECT_EQ(bstrText(got), L"first");
    SysFreeString(got);
    // Putting over an element frees the old text (checked under the address sanitizer).
    Bstr second(L"second");
    ASSERT_EQ(SafeArrayPutElement(copy.parray, &index, second.get()), S_OK);
}

TEST(SafeArray, VariantElementsHoldObjectsAndArrays) {
    SAFEARRAY* inner = SafeArrayCreateVector(VT_I4, 0, 1);
    SAFEARRAY* outer = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    Variant element = Variant::array(VT_I4, inner);
    int32_t index = 0;
    // A VT_VARIANT array takes a pointer to the variant and copies what it holds. Destroying the
    // outer array therefore frees only the copy, while element still holds the inner array.
    ASSERT_EQ(SafeArrayPutElement(outer, &index, &element), S_OK);
    EXPECT_EQ(SafeArrayDestroy(outer), S_OK);
    EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 1), nullptr);
}

TEST(Date, PartsFromDates) {
    // The whole part counts days from 30 December 1899 and the fraction is the time of day, taken
    // without its sign. So -1.25 is one day back, 29 December, at 0.25 of a day, which is 06:00
    // and not 18:00 the day before. The rows with empty parts lie one day outside the range at
    // either end.
    struct Case {
        DATE date;
        DateParts parts;
    } cases[] = {
        {0.0, {1899, 12, 30, 0, 0, 0}},
        {2.5, {1900, 1, 1, 12, 0, 0}},
        {-1.25, {1899, 12, 29, 6, 0, 0}},
        {1.0 + 0.5 / 86400.0, {1899, 12, 31, 0, 0, 1}},           // half a second rounds up
        {1.0 + 0.4 / 86400.0, {1899, 12, 31, 0, 0, 0}},
        {1.0 - 0.4 / 86400.0, {1899, 12, 31, 0, 0, 0}},           // rounds up to the next day
        {-657434.0, {100, 1, 1, 0, 0, 0}},
        {2958465.0 + 86399.0 / 86400.0, {9999, 12, 31, 23, 59, 59}},
        {-657435.0, {}},
        {2958466.0, {}},
        {45000.75, {2023, 3, 15, 18, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        DateParts p = dateToParts(c.date);
        EXPECT_EQ(p.year, c.parts.year);
        EXPECT_EQ(p.month, c.parts.month);
        EXPECT_EQ(p.day, c.parts.day);
        EXPECT_EQ(p.hour, c.parts.hour);
        EXPECT_EQ(p.minute, c.parts.minute);
        EXPECT_EQ(p.second, c.parts.second);
        // Rows whose expected year is -1 have no date to convert back.
        if (c.parts.year != -1) {
            DATE back = partsToDate(p);
            DateParts again = dateToParts(back);
            EXPECT_EQ(again.day, p.day);
            EXPECT_EQ(again.second, p.second);
        }
    }
}

TEST(Date, DatesFromParts) {
    EXPECT_DOUBLE_EQ(partsToDate({1899, 12, 30, 0, 0, 0}), 0.0);
    EXPECT_DOUBLE_EQ(partsToDate({1900, 1, 1, 12, 0, 0}), 2.5);
    EXPECT_DOUBLE_EQ(partsToDate({1899, 12, 29, 6, 0, 0}), -1.25);
    EXPECT_DOUBLE_EQ(partsToDate({100, 1, 1, 0, 0, 0}), -657434.0);
    // Parts that name no valid date give 0.0, which is also the value of 30 December 1899 at
    // midnight, so the result alone can't tell the two apart.
    EXPECT_EQ(partsToDate({99, 12, 31, 0, 0, 0}), 0.0);
    EXPECT_EQ(partsToDate({10000, 1, 1, 0, 0, 0}), 0.0);
    EXPECT_EQ(partsToDate({2023, 2, 29, 0, 0, 0}), 0.0);
    EXPECT_EQ(partsToDate({2023, 1, 1, 24, 0, 0}), 0.0);
    // 2024 is a leap year, so the day refused for 2023 is accepted here.
    EXPECT_NE(partsToDate({2024, 2, 29, 0, 0, 0}), 0.0);
}
