#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "basekit/thread/ISingleton.h"
#include "oem/AbstractOemFactory.h"
#include "oem/Oem.h"

// The identification of the installation's edition from the brand word of its look-and-feel theme.
class OemIdentifier : public ISingleton {
public:
    static OemIdentifier* getInstance();

    // Maps the brand word to its code (any letter case, the whole word) and creates the edition with the
    // factory. An unknown word throws Exception "OEM undefined" and changes nothing.
    void init(AbstractOemFactory& factory, const std::wstring& brandWord);
    // Back to no edition.
    void release();

    int32_t getCode() const { return _code; }
    // Null until init succeeds.
    Oem* getOem() const { return _oem.get(); }

private:
    template <class T> friend T* singletonInstance();
    OemIdentifier() = default;

    int32_t _code = 0;
    std::unique_ptr<Oem> _oem;
};
