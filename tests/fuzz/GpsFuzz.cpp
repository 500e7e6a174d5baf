// GPS sentences from a recorder's data frames: split, read and written for the read-out as the GPS panel
// does with a sentence it takes. A position read is always one the map can be centred on.
#include <cmath>
#include <string>

#include "FuzzTarget.h"
#include "zezoz2/gps/GpsSentence.h"

DVR_FUZZ_TARGET(fuzzGps) {
    const std::string sentence(reinterpret_cast<const char*>(data), size);
    const GpsFix fix = GpsSentence::read(GpsSentence::split(sentence));
    fix.latitudeText();
    fix.longitudeText();
    fix.speedText();
    fix.bearingText();
    if (fix.hasPosition() && !(std::abs(*fix.latitude) <= 90 && std::abs(*fix.longitude) <= 180)) {
        return 1;
    }
    return 0;
}
