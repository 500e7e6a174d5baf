/*
 * Reads limited settings from the store; a key missing from the limits table throws before the
 * store is asked.
 */
#include "appdata/SetupLimits.h"

#include "appdata/AbstractSetup.h"

int32_t readLimited(AbstractSetup& setup, const char* key) {
    const SetupLimit& limit = setupLimit(key);
    const int32_t value = setup.getInt(key, limit.defaultValue());
    return limit.allows(value) ? value : limit.defaultValue();
}

bool readLimitedTruth(AbstractSetup& setup, const char* key) {
    return readLimited(setup, key) != 0;
}
