/*
 * Creates the edition object for a code and, as a side effect, sets the setup defaults that go
 * with it. The caller owns the result. An unknown code gives null and leaves the defaults
 * untouched.
 */
#include "oem/OemFactory.h"

#include "appdata/SetupDefaults.h"
#include "oem/OemALDER.h"
#include "oem/OemBIRCH.h"
#include "oem/OemCEDAR.h"
#include "oem/OemCode.h"
#include "oem/OemDIVEZ11.h"
#include "oem/OemDIVEZ11Poplar.h"
#include "oem/OemDIVEZ11_Oakt.h"
#include "oem/OemDIVEZ11_Willow.h"
#include "oem/OemHAZEL.h"
#include "oem/OemLARCH.h"
#include "oem/OemMAPLE.h"
#include "oem/OemROROR12.h"
#include "oem/OemROWAN.h"
#include "oem/OemROWANPlus.h"
#include "oem/OemSPRUCE.h"

namespace {
// An edition added here also needs its constant, and an entry in the brand word table if oemCodeOf
// is to find it.
std::unique_ptr<Oem> newEdition(int32_t code) {
    switch (code) {
    case kOemDIVEZ11:
        return std::make_unique<OemDIVEZ11>();
    case kOemROROR12:
        return std::make_unique<OemROROR12>();
    case kOemSPRUCE:
        return std::make_unique<OemSPRUCE>();
    case kOemHAZEL:
        return std::make_unique<OemHAZEL>();
    case kOemMAPLE:
        return std::make_unique<OemMAPLE>();
    case kOemLARCH:
        return std::make_unique<OemLARCH>();
    case kOemROWAN:
        return std::make_unique<OemROWAN>();
    case kOemCEDAR:
        return std::make_unique<OemCEDAR>();
    case kOemALDER:
        return std::make_unique<OemALDER>();
    case kOemBIRCH:
        return std::make_unique<OemBIRCH>();
    case kOemROWANPlus:
        return std::make_unique<OemROWANPlus>();
    case kOemDIVEZ11Poplar:
        return std::make_unique<OemDIVEZ11Poplar>();
    case kOemDIVEZ11_Oakt:
        return std::make_unique<OemDIVEZ11_Oakt>();
    case kOemDIVEZ11_Willow:
        return std::make_unique<OemDIVEZ11_Willow>();
    default:
        return nullptr;
    }
}
} // namespace

std::unique_ptr<Oem> OemFactory::create(int32_t code) {
    std::unique_ptr<Oem> edition = newEdition(code);
    if (edition) {
        const bool larch = code == kOemLARCH;
        // The code alone selects the values: kOemLARCH passes 1041, 2, 1 and false, kOemMAPLE
        // passes 1033, 0, 0 and true, and the other known codes pass 1033, 0, 0 and false.
        SetupDefaults::set(larch ? 1041 : 1033, larch ? 2 : 0, larch ? 1 : 0, code == kOemMAPLE);
    }
    return edition;
}
