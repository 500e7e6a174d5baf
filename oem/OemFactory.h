#pragma once

#include "oem/AbstractOemFactory.h"

// The editions of the code table. Creating an edition also sets the edition-dependent settings defaults
// (SetupDefaults): the MAPLE edition shows the site panel, the LARCH edition starts in language 1041 with
// date format 2 and time format 1; every other edition keeps the standard values.
class OemFactory : public AbstractOemFactory {
public:
    std::unique_ptr<Oem> create(int32_t code) override;
};
