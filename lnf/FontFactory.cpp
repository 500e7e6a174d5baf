/*
 * Chooses the interface fonts by language. A LANGID is mapped to a slot, the slot to a font set
 * built on first use, and lookups go to the set of the current slot. Call initialize first,
 * because sets created later load from the folder it stores.
 */
#include "lnf/FontFactory.h"

namespace {
// LANGIDs of slots 0 to 15.
constexpr int32_t kSlotLanguages[FontFactory::kSlotCount] = {1033, 1042, 1041, 1028, 2052, 1045, 1040, 1049,
                                                             1055, 3082, 1031, 1048, 1032, 1054, 1035, 1036};
} // namespace

FontFactory* FontFactory::getInstance() {
    return singletonInstance<FontFactory>();
}

int32_t FontFactory::slotOf(int32_t languageId) {
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        if (kSlotLanguages[slot] == languageId) {
            return slot;
        }
    }
    return 0;
}

// The cases follow the order of kSlotLanguages: LANGID 1041 is slot 2 and gets Japanese fonts,
// while 1045 is slot 5 and gets a Western set of its own.
std::unique_ptr<Fonts> FontFactory::createSet(int32_t slot, const std::wstring& folder) {
    switch (slot) {
    case 1:
        return std::make_unique<KoreanFonts>(folder);
    case 2:
        return std::make_unique<JapaneseFonts>(folder);
    case 3:
        return std::make_unique<ChineseTraditionalFonts>(folder);
    case 4:
        return std::make_unique<ChineseSimplifiedFonts>(folder);
    default:
        return std::make_unique<WesternFonts>(folder);
    }
}

void FontFactory::initialize(const std::wstring& folder) {
    _folder = folder;
    _sets[0] = createSet(0, folder);
}

void FontFactory::setLanguage(int32_t languageId) {
    MutexLock guard(_lock);
    const int32_t slot = slotOf(languageId);
    // Sets already built are kept, so switching languages leaves font pointers handed out earlier
    // valid.
    if (!_sets[static_cast<size_t>(slot)]) {
        _sets[static_cast<size_t>(slot)] = createSet(slot, _folder);
    }
    _currentSlot = slot;
}

const platform::gfx::Font* FontFactory::getFont(int32_t id) const {
    MutexLock guard(_lock);
    // The current slot has no set until initialize or setLanguage has run.
    const Fonts* set = _sets[static_cast<size_t>(_currentSlot)].get();
    return set ? set->getFont(id) : nullptr;
}

const Fonts* FontFactory::getFonts() const {
    MutexLock guard(_lock);
    return _sets[static_cast<size_t>(_currentSlot)].get();
}

int32_t FontFactory::getCurrentSlot() const {
    MutexLock guard(_lock);
    return _currentSlot;
}

const Fonts* FontFactory::getSet(int32_t slot) const {
    MutexLock guard(_lock);
    // The range check comes first, so a bad slot never indexes the array.
    return slot >= 0 && slot < kSlotCount ? _sets[static_cast<size_t>(slot)].get() : nullptr;
}
