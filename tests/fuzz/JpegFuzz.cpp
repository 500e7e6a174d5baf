// A picture offered for the recorders' digital signage: the check of its JPEG markers, at the recorders'
// largest picture and at a small one.
#include "FuzzTarget.h"
#include "backup/JpegCheck.h"

DVR_FUZZ_TARGET(fuzzJpeg) {
    isAcceptableJpeg(data, size, 1920, 1080);
    isAcceptableJpeg(data, size, 16, 16);
    return 0;
}
