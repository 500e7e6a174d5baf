#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "basekit/thread/ISingleton.h"
#include "lnf/Lnf.h"
#include "oem/AbstractOemFactory.h"
#include "oem/Oem.h"

// The identification of the installation's edition from the brand word of its look-and-feel theme, and
// the holder of that theme for the whole process.
class OemIdentifier : public ISingleton {
public:
    static OemIdentifier* getInstance();

    // Builds the theme of the look-and-feel folder (its exceptions pass through) and keeps it, maps its
    // brand word to an edition code (any letter case, the whole word) and creates the edition with the
    // factory. An unknown word throws Exception "OEM undefined"; the code stays and the new theme is kept.
    void init(AbstractOemFactory& factory, const std::wstring& folder);
    // Back to no edition and no theme.
    void release();

    int32_t getCode() const { return _code; }
    // Null until init succeeds.
    Oem* getOem() const { return _oem.get(); }
    // Null until init has read a theme.
    Lnf* getLnf() const { return _lnf.get(); }

private:
    template <class T> friend T* singletonInstance();
    OemIdentifier() = default;

    int32_t _code = 0;
    std::unique_ptr<Oem> _oem;
    std::unique_ptr<Lnf> _lnf;
};
