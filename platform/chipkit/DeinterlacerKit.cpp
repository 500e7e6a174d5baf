/*
 * Weaves separate fields into whole frames by copying a field's rows to every second row of the
 * output. The state holds only the checked sizes and strides, so the two fields may come in either
 * order. A call writes only the rows of its own field; the picture is complete once both fields
 * have gone to the same output planes.
 */
#include "platform/chipkit/DeinterlacerKit.h"

#include <new>

#include "platform/chipkit/PlaneCopy.h"

namespace platform::chipkit {

struct DeinterlacerState {
    int32_t width;
    int32_t fieldHeight;
    int32_t inputLumaStride;
    int32_t inputChromaStride;
    int32_t outputLumaStride;
    int32_t outputChromaStride;
};

namespace {
constexpr int32_t MaxSide = 8192;
}

int32_t deinterlacerCreate(DeinterlacerState** state, int32_t width, int32_t fieldHeight,
                           int32_t inputLumaStride, int32_t inputChromaStride, int32_t outputLumaStride,
                           int32_t outputChromaStride) {
    if (state == nullptr) {
        return DeinterlaceNullPointer;
    }
    const int32_t chromaWidth = width / 2;
    // Even sizes give the 4:2:0 chroma planes whole columns and rows. On a bad size *state is left
    // as it was, while a failed allocation sets it to null.
    if (width <= 0 || fieldHeight <= 0 || width > MaxSide || fieldHeight > MaxSide || width % 2 != 0 ||
        fieldHeight % 2 != 0 || inputLumaStride < width || outputLumaStride < width ||
        inputChromaStride < chromaWidth || outputChromaStride < chromaWidth) {
        return DeinterlaceBadSize;
    }
    *state = new (std::nothrow) DeinterlacerState{
        width, fieldHeight, inputLumaStride, inputChromaStride, outputLumaStride, outputChromaStride};
    return *state != nullptr ? DeinterlaceOk : DeinterlaceNoSpace;
}

int32_t deinterlacerProcess(DeinterlacerState* state, uint8_t* outY, uint8_t* outU, uint8_t* outV,
                            const uint8_t* inY, const uint8_t* inU, const uint8_t* inV, uint32_t fieldFlag) {
    if (state == nullptr || outY == nullptr || outU == nullptr || outV == nullptr || inY == nullptr ||
        inU == nullptr || inV == nullptr) {
        return DeinterlaceNullPointer;
    }
    if (fieldFlag != FirstField && fieldFlag != SecondField) {
        return DeinterlaceBadFieldFlag;
    }
    const int32_t firstRow = fieldFlag == FirstField ? 0 : 1;
    const int32_t chromaWidth = state->width / 2;
    // Doubling the stride skips the other field's rows. With an output luma stride of 720, the
    // second field starts at byte 720 and advances by 1440, filling rows 1, 3, 5 and so on.
    copyPlane(outY + firstRow * state->outputLumaStride, 2 * state->outputLumaStride, inY,
              state->inputLumaStride, state->width, state->fieldHeight);
    // A field of 288 luma rows has 144 rows in each chroma plane, woven into 288.
    copyPlane(outU + firstRow * state->outputChromaStride, 2 * state->outputChromaStride, inU,
              state->inputChromaStride, chromaWidth, state->fieldHeight / 2);
    copyPlane(outV + firstRow * state->outputChromaStride, 2 * state->outputChromaStride, inV,
              state->inputChromaStride, chromaWidth, state->fieldHeight / 2);
    return DeinterlaceOk;
}

int32_t deinterlacerDestroy(DeinterlacerState* state) {
    if (state == nullptr) {
        return DeinterlaceNullPointer;
    }
    delete state;
    return DeinterlaceOk;
}

} // namespace platform::chipkit
