#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "basekit/thread/ISingleton.h"
#include "basekit/thread/Mutex.h"
#include "lnf/Fonts.h"

// The font sets per language slot; fonts are looked up in the set of the current language.
class FontFactory : public ISingleton {
public:
    static constexpr int32_t kSlotCount = 16;

    static FontFactory* getInstance();
    ~FontFactory() override = default;

    // Keeps the theme folder (it holds the private font file) and creates the Western set of slot 0.
    void initialize(const std::wstring& folder);
    // Makes the slot of the LANGID current, creating its set on first use.
    void setLanguage(int32_t languageId);

    // A font of the current set (ids 0 to 6); null when there is none.
    const platform::gfx::Font* getFont(int32_t id) const;
    // The current set; null before initialize.
    const Fonts* getFonts() const;
    int32_t getCurrentSlot() const;
    // The set of a slot; null while it has not been created.
    const Fonts* getSet(int32_t slot) const;

    // The slot of a LANGID: 0 for English and every language not listed.
    static int32_t slotOf(int32_t languageId);

private:
    template <class T> friend T* singletonInstance();
    FontFactory() = default;
    static std::unique_ptr<Fonts> createSet(int32_t slot, const std::wstring& folder);

    mutable Mutex _lock;
    std::array<std::unique_ptr<Fonts>, kSlotCount> _sets;
    int32_t _currentSlot = 0;
    std::wstring _folder;
};
