#pragma once

#include <cstdint>
#include <optional>

#include "basekit/Interval.h"
#include "platform/com/Types.h"

class MediaFrame;

// The playback road's small rules: dates from the host, the layout that shows a set of tiles, the codes
// the host receives, and what a picture says of covert recording.

// The interval between two automation dates (platform::com::fromVariantDate of each).
Interval automationInterval(DATE from, DATE to);
// 1900-01-01 00:00:00 to 2100-12-31 23:59:59.
Interval fullSearchRange();

// The smallest layout code (0 one tile, 1 four, 2 nine, 3 sixteen) whose group holds every tile of the mask.
int32_t layoutShowing(uint64_t tiles);

// The host's zrvPlayStopReason of a client's stop reason.
int32_t playStopReason(uint32_t reason);
// The host's zrvBackupResult of a backup agent's failure reason.
int32_t backupResult(int32_t reason);
// The host's zrvPlayType of a play-start kind (1 play, 2 step, 3 jump).
int32_t playTypeOfKind(uint32_t kind);

// A key frame of one of the two recorders' covert pictures, known by its size and first bytes.
bool isCovertPicture(const MediaFrame& frame);
// The covert mark of a key frame: the little-endian value of tag 9 (its first four bytes) for a covert
// picture that carries one, else 0; none for a covert picture whose tag 9 cannot be read.
std::optional<uint32_t> covertMark(const MediaFrame& frame);
