/*
 * Reads, writes and searches a bounded list of service entries, each taking three bytes behind a
 * one-byte count.
 */
#include "protocol/ProfileList.h"

#include "basekit/ByteBuffer.h"

void ProfileList::read(ByteBuffer& buffer) {
    _count = 0;
    // Read as signed, so a count byte of 0xFF is -1 and the loop does not run.
    const int32_t announced = static_cast<int8_t>(buffer.get());
    for (int32_t i = 0; i < announced; ++i) {
        Profile profile;
        const uint8_t service = buffer.get();
        profile.service = service >= 1 && service <= 3 ? service : 0;
        profile.second = buffer.get();
        profile.flag = buffer.getBool();
        // The answer is ignored on purpose of the wire position: with 20 entries announced, all 60
        // bytes are consumed although only the first 16 entries are kept.
        add(profile);
    }
}

void ProfileList::write(ByteBuffer& buffer) const {
    buffer.put(static_cast<uint8_t>(_count));
    for (int32_t i = 0; i < _count; ++i) {
        buffer.put(_profiles[i].service);
        buffer.put(_profiles[i].second);
        buffer.putBool(_profiles[i].flag);
    }
}

bool ProfileList::hasProfile(uint8_t service) const {
    for (int32_t i = 0; i < _count; ++i) {
        if (_profiles[i].service == service) {
            return true;
        }
    }
    return false;
}

bool ProfileList::add(const Profile& profile) {
    if (_count >= kCapacity) {
        return false;
    }
    _profiles[_count++] = profile;
    return true;
}
