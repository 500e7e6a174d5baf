// The info objects as the control fills them from recorder records, read back as the host reads them:
// by dispatch id.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/com/Date.h"
#include "platform/sys/CodePage.h"
#include "protocol/RemoteSystemInfo.h"
#include "zirovezo/ComCameraInfo.h"
#include "zirovezo/ComDvrStatus.h"
#include "zirovezo/ComEventInfo.h"
#include "zirovezo/ComLocalStorageInfo.h"
#include "zirovezo/ComRemoteStorageInfo.h"
#include "zirovezo/ComRemoteSystemInfo.h"
#include "zirovezo/ComTextInInfo.h"
#include "zirovezo/ComTimeSlice.h"

using namespace platform::com;

namespace {

// A new object of class T made directly, as the control makes one.
template <typename T> ComPtr<T> made(ModuleCount& module) {
    T* object = nullptr;
    EXPECT_EQ(T::createInstance(module, &object), S_OK);
    // attach takes over the reference that createInstance handed out. An extra one would keep the
    // object alive and the module count above zero after the pointer is cleared.
    return ComPtr<T>::attach(object);
}

Variant get(IDispatch* object, DISPID id) {
    Variant result;
    EXPECT_EQ(invokeByDispid(object, id, DISPATCH_PROPERTYGET, {}, &result), S_OK) << "dispid " << id;
    return result;
}

// Returns a string of its own, so the text outlives the Variant that held the BSTR.
std::wstring textOf(IDispatch* object, DISPID id) {
    Variant v = get(object, id);
    EXPECT_EQ(v.vt, VT_BSTR);
    return bstrText(v.bstrVal);
}

// Switches the ANSI code page for one scope. The old page is read in the initializer, before the
// constructor body replaces it, and comes back however the scope is left, so later tests do not
// inherit the change.
class ScopedCodePage {
public:
    explicit ScopedCodePage(platform::sys::CodePage page) : _old(platform::sys::ansiCodePage()) {
        platform::sys::setAnsiCodePage(page);
    }
    ~ScopedCodePage() { platform::sys::setAnsiCodePage(_old); }

private:
    platform::sys::CodePage _old;
};

// One moment in two forms: the records take the DateTime, and the dates read back are compared
// with the DATE. As an OLE date it is day 45351 plus 29350/86400 of a day. The leap day also
// exercises the calendar arithmetic.
const DateTime kMorning(2024, 2, 29, 8, 9, 10, 0);
const DATE kMorningDate = partsToDate({2024, 2, 29, 8, 9, 10});

TEST(InfoObjectFill, RemoteSystemInfoFormatsTheMacAndMapsTheSignal) {
    ModuleCount module;
    // The description bytes below are text only under this code page, so it must be in force while
    // the objects are filled and read.
    ScopedCodePage korean(platform::sys::CodePage::Cp949);
    RemoteSystemInfo info;
    const uint8_t mac[6] = {0x00, 0x1A, 0xFF, 0x80, 0x09, 0xC3};
    info.setMacAddress(mac);
    // The third number, 9, belongs to none of the properties: the four counts read back below are
    // 16, 4, 8 and 2. A shifted argument would show it.
    info.setCounts(16, 4, 9, 8, 2);
    info.setDescription("\xC1\xA4\xB9\xAE 1");  // "정문 1" in CP949
    struct Case {
        uint8_t code;
        int32_t shown;
    };
    // Code 1 is shown as 0 and code 2 as 1. Any other code tried here gives 3, which is also what
    // a new object shows.
    for (Case c : {Case{1, 0}, Case{2, 1}, Case{0, 3}, Case{3, 3}, Case{200, 3}}) {
        info.setVideoStandard(c.code);
        auto object = made<ComRemoteSystemInfo>(module);
        object->set(info);
        EXPECT_EQ(get(object.get(), 1).lVal, c.shown) << int(c.code);
        EXPECT_EQ(textOf(object.get(), 2), L"00:1A:FF:80:09:C3");
        EXPECT_EQ(get(object.get(), 3).iVal, 16);
        EXPECT_EQ(get(object.get(), 4).iVal, 4);
        EXPECT_EQ(get(object.get(), 5).iVal, 8);
        EXPECT_EQ(get(object.get(), 6).iVal, 2);
        EXPECT_EQ(textOf(object.get(), 7), L"\uC815\uBB38 1");
    }
}

TEST(InfoObjectFill, EventTypeIsOneKnownBitOrUnknown) {
    ModuleCount module;
    struct Case {
        uint8_t kind;
        int32_t shown;
    };
    // A single bit from 1 to 64 is shown as it is. Combinations such as 3 (1 and 2) or 12 (4 and
    // 8) give 0, and so does 128, a single bit outside the known ones.
    const Case cases[] = {{1, 1}, {2, 2}, {4, 4}, {8, 8}, {16, 16}, {32, 32}, {64, 64},
                          {0, 0}, {3, 0}, {128, 0}, {255, 0}, {12, 0}};
    for (const Case& c : cases) {
        EventEntry entry;
        entry.kind = c.kind;
        // The largest byte value: it must arrive as 255, where a signed widening would give -1.
        entry.carried = 255;
        // Channel masks are shown as VT_I4, so with the top bit set the host sees a negative
        // number, -2147483643, with the same bits.
        entry.channels = BitMask32(0x80000005u);
        entry.time = kMorning;
        entry.position = MediaPosition(7, 8, 9);
        auto object = made<ComEventInfo>(module);
        object->set(entry);
        EXPECT_EQ(get(object.get(), 1).lVal, c.shown) << int(c.kind);
        EXPECT_EQ(get(object.get(), 2).date, kMorningDate);
        EXPECT_EQ(get(object.get(), 3).lVal, 255);
        EXPECT_EQ(get(object.get(), 4).lVal, static_cast<int32_t>(0x80000005u));
        // The jump reads the item as it came.
        EXPECT_EQ(object->entry().kind, c.kind);
        EXPECT_TRUE(object->entry().position == MediaPosition(7, 8, 9));
    }
}

TEST(InfoObjectFill, TextInShowsAtMostSixtyThreeCharactersOfUtf8) {
    ModuleCount module;
    struct Case {
        std::string text;
        std::wstring shown;
    };
    // The euro sign takes three bytes in UTF-8 and must come out as one character. The 64 letters
    // are cut to 63, and an empty text stays empty.
    const Case cases[] = {
        {"Kasse 3: 12,50 \xE2\x82\xAC", L"Kasse 3: 12,50 \u20AC"},
        {std::string(64, 'A'), std::wstring(63, L'A')},
        {"", L""},
    };
    for (const Case& c : cases) {
        TextInEntry entry;
        std::memcpy(entry.text, c.text.data(), std::min(c.text.size(), sizeof entry.text));  // no NUL when full
        entry.time = kMorning;
        entry.channels = BitMask32(0x10);
        // Needs more than 32 bits, so a shortened id would not compare equal below. No property
        // shows it; it is read from the entry that the object keeps.
        entry.mediaId = 0x123456789ull;
        auto object = made<ComTextInInfo>(module);
        object->set(entry);
        EXPECT_EQ(get(object.get(), 1).lVal, 0x10);
        EXPECT_EQ(get(object.get(), 2).date, kMorningDate);
        EXPECT_EQ(textOf(object.get(), 3), c.shown);
        EXPECT_EQ(object->entry().mediaId, 0x123456789ull);
    }
}

TEST(InfoObjectFill, TimeSliceDatesAreZeroWhenTheTimeMakesNoDate) {
    ModuleCount module;
    auto object = made<ComTimeSlice>(module);
    // The interval has a start but a default DateTime as its end, so the two dates read below show
    // a real date next to the zero for a time that makes none.
    object->set(TimeSlice(0x80000001u, Interval(kMorning, DateTime()), BitMask32(0xFFFF)));
    EXPECT_EQ(get(object.get(), 1).lVal, static_cast<int32_t>(0x80000001u));
    EXPECT_EQ(get(object.get(), 2).date, kMorningDate);
    EXPECT_EQ(get(object.get(), 3).date, 0.0);
    EXPECT_EQ(get(object.get(), 4).lVal, 0xFFFF);
}

TEST(InfoObjectFill, RemoteStorageTypeBeyondArchiveIsUnknown) {
    ModuleCount module;
    struct Case {
        uint32_t type;
        int32_t shown;
    };
    // Types 0 to 2 pass through and anything from 3 up is shown as 3. The largest value guards
    // against a signed comparison, in which it would count as -1 and slip under the limit.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{7, 3}, Case{0xFFFFFFFFu, 3}}) {
        auto object = made<ComRemoteStorageInfo>(module);
        object->set(IdNamePair(c.type, "REC-0001"));
        EXPECT_EQ(get(object.get(), 2).lVal, c.shown) << c.type;
        EXPECT_EQ(textOf(object.get(), 1), L"REC-0001");
    }
}

TEST(InfoObjectFill, LocalStorageKeepsItsTextsSizeAndInterval) {
    ModuleCount module;
    auto object = made<ComLocalStorageInfo>(module);
    ASSERT_EQ(object->setPath(L"/media/backup/Hall.strg"), S_OK);
    ASSERT_EQ(object->setName(L"Hall.strg"), S_OK);
    ASSERT_EQ(object->setDescription(L"Halle \u00d6st"), S_OK);
    object->setType(1);
    object->setInterval(kMorning, DateTime());
    // 5368709120 bytes, more than 32 bits can hold, so the size must stay 64 bits wide all the way
    // to the VT_I8 property.
    object->setSize(5LL << 30);
    EXPECT_EQ(textOf(object.get(), 1), L"/media/backup/Hall.strg");
    EXPECT_EQ(get(object.get(), 2).lVal, 1);
    EXPECT_EQ(textOf(object.get(), 3), L"Halle \u00d6st");
    EXPECT_EQ(get(object.get(), 4).date, kMorningDate);
    EXPECT_EQ(get(object.get(), 5).date, 0.0);
    Variant size = get(object.get(), 6);
    EXPECT_EQ(size.vt, VT_I8);
    EXPECT_EQ(size.llVal, 5LL << 30);
    EXPECT_EQ(textOf(object.get(), 7), L"Hall.strg");
    // A second text replaces the first; an empty text is kept as such.
    ASSERT_EQ(object->setPath(L""), S_OK);
    EXPECT_EQ(textOf(object.get(), 1), L"");
}

TEST(InfoObjectFill, DvrStatusShowsEachPairOfItsOwnCopy) {
    ModuleCount module;
    DvrStatusRecord record;
    record.version = "4.2.1";
    record.recordFrom = kMorning;
    record.archiveTo = kMorning;
    for (int pair = 0; pair < DvrStatusRecord::PairCount; ++pair) {
        // Each pair gets a count and a mask found in no other pair: pair 2 has count 3 and mask
        // 0x400. A property wired to the wrong pair therefore cannot pass.
        record.pairs[pair] = {pair + 1, BitMask32(0x100u << pair)};
    }
    auto object = made<ComDvrStatus>(module);
    object->setRecord(record);
    record.pairs[DvrStatusRecord::Cameras].count = 99;  // the object holds a copy
    record.version = "changed";

    EXPECT_EQ(textOf(object.get(), 1), L"4.2.1");
    EXPECT_EQ(get(object.get(), 2).date, kMorningDate);
    // recordTo and archiveFrom were never set in the record, so both must read as zero while their
    // neighbours show the date.
    EXPECT_EQ(get(object.get(), 3).date, 0.0);
    EXPECT_EQ(get(object.get(), 4).date, 0.0);
    EXPECT_EQ(get(object.get(), 5).date, kMorningDate);
    struct Shown {
        DISPID id;
        bool isCount;
        DvrStatusRecord::Pair pair;
    };
    // Lists which half of which pair each dispatch id shows. Cameras, sensors, text-in and alarm
    // outputs show count and mask; motion, motion stay and sabotage show only the mask.
    const Shown shown[] = {
        {6, true, DvrStatusRecord::Cameras},   {7, false, DvrStatusRecord::Cameras},
        {8, false, DvrStatusRecord::Motion},   {9, true, DvrStatusRecord::Sensors},
        {10, false, DvrStatusRecord::Sensors}, {11, true, DvrStatusRecord::TextIn},
        {12, false, DvrStatusRecord::TextIn}, {13, true, DvrStatusRecord::AlarmOutputs},
        {14, false, DvrStatusRecord::AlarmOutputs},  {15, false, DvrStatusRecord::MotionStay},
        {16, false, DvrStatusRecord::Sabotage},
    };
    for (const Shown& s : shown) {
        Variant v = get(object.get(), s.id);
        if (s.isCount) {
            EXPECT_EQ(v.iVal, s.pair + 1) << s.id;
        } else {
            EXPECT_EQ(v.ulVal, 0x100u << s.pair) << s.id;
        }
    }
    // The reserved pair has no property of its own, so its presence in the copy can only be
    // checked through record().
    EXPECT_EQ(object->record().pairs[DvrStatusRecord::Reserved].count, DvrStatusRecord::Reserved + 1);
}

// A dispatch object of another origin that claims the status interface.
class ForeignStatus : public DispatchObject, public RefCounted {
public:
    ForeignStatus() : DispatchObject(_description, _enums) {}
    // Both ids lead to the same IDispatch pointer, so asking this object for the status interface
    // succeeds although it is no ComDvrStatus. own therefore cannot rely on that answer alone.
    COM_UNKNOWN_METHODS({&IID_IDispatch, static_cast<IDispatch*>(this)},
                        {&zirovezo::IID_IComDvrStatus, static_cast<IDispatch*>(this)})

protected:
    HRESULT invokeMember(const MemberDescription&, bool, const DispatchArguments&, Variant&) override {
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    InterfaceDescription _description{"IComDvrStatus", zirovezo::IID_IComDvrStatus, {}};
    std::vector<EnumDescription> _enums;
};

TEST(InfoObjectFill, TheControlKnowsOnlyItsOwnObjects) {
    ModuleCount module;
    auto status = made<ComDvrStatus>(module);
    auto camera = made<ComCameraInfo>(module);
    ComPtr<IDispatch> foreign = ComPtr<IDispatch>::attach(new ForeignStatus);
    // own gives back the very object for one of its class, and null for another class, for a
    // foreign object with the same interface id and for null.
    EXPECT_EQ(ComDvrStatus::own(static_cast<IDispatch*>(status.get())), status.get());
    EXPECT_EQ(ComDvrStatus::own(static_cast<IDispatch*>(camera.get())), nullptr);
    EXPECT_EQ(ComDvrStatus::own(foreign.get()), nullptr);
    EXPECT_EQ(ComDvrStatus::own(nullptr), nullptr);
    // Two, not three: the foreign object was made without the module, so it does not count.
    EXPECT_EQ(module.value(), 2);  // each object holds the module while it lives
    status = nullptr;
    camera = nullptr;
    EXPECT_EQ(module.value(), 0);
    EXPECT_EQ(ComDvrStatus::createInstance(module, nullptr), E_POINTER);
}

TEST(InfoObjectFill, AccessorsRefuseANullSlotAndKeepANullText) {
    ModuleCount module;
    auto camera = made<ComCameraInfo>(module);
    EXPECT_EQ(camera->get_Title(nullptr), E_POINTER);
    EXPECT_EQ(camera->get_PtzModel(nullptr), E_POINTER);
    BSTR title = SysAllocString(u"Dock");
    ASSERT_EQ(camera->put_Title(title), S_OK);
    SysFreeString(title);  // the object keeps its own copy
    BSTR out = nullptr;
    ASSERT_EQ(camera->get_Title(&out), S_OK);
    EXPECT_EQ(bstrText(out), L"Dock");
    SysFreeString(out);
    ASSERT_EQ(camera->put_Title(nullptr), S_OK);
    // Starts as a non-null value, so the null found below must have been written by the getter and
    // not merely left over.
    out = reinterpret_cast<BSTR>(1);
    ASSERT_EQ(camera->get_Title(&out), S_OK);
    // A null text comes back as null, not as an empty string.
    EXPECT_EQ(out, nullptr);
    auto storage = made<ComLocalStorageInfo>(module);
    EXPECT_EQ(storage->get_Path(nullptr), E_POINTER);
}

} // namespace
