/*
 * Hands out one shared instance and draws four fresh bytes for each value.
 */
#include "protocol/util/Random.h"

#include "platform/sys/SecureRandom.h"

Random* Random::instance() { return singletonInstance<Random>(); }

uint32_t Random::next() {
    uint32_t value = 0;
    platform::sys::secureRandom(&value, sizeof(value));
    return value;
}
