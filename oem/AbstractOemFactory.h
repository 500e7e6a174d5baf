#pragma once

#include <cstdint>
#include <memory>

#include "oem/Oem.h"

// Makes the edition object of an edition code.
class AbstractOemFactory {
public:
    virtual ~AbstractOemFactory() = default;
    // A new edition, or null for a code the factory does not know.
    virtual std::unique_ptr<Oem> create(int32_t code) = 0;
};
