/*
 * Returns a function-local static by reference, so callers share one object.
 */
#include "protocol/FeatureSwitchOption.h"

NewAliveCheckOption& sharedNewAliveCheckOption() {
    static NewAliveCheckOption option;
    return option;
}
