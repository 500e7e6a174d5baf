/*
 * Runs the decoder behind one command function that reports memory sizes, builds a context on the
 * caller's blocks, changes settings and decodes one buffer per call. A decode call parses the
 * headers into State, picks one of three pictures as the target, lets VopDecoder fill it and
 * writes out the picture due for display. Pictures 0 and 1 take turns as the older and newest
 * reference, while picture 2 receives the B-VOPs. State carries reference order, times and
 * settings from call to call, so buffers have to arrive in stream order.
 */
#include "MarlinCore.h"

#include "Headers.h"
#include "Motion.h"
#include "State.h"
#include "Vop.h"
#include "Writers.h"

#include <cstring>
#include <new>

using namespace marlin;

namespace {

constexpr int kDefaultTimeIncrementResolution = 15;

// Strides, rows and byte counts include the border on both sides; chromaWidth and chromaHeight are
// the visible size.
struct Geometry {
    int lumaStride, lumaRows, chromaWidth, chromaHeight, chromaStride, chromaRows;
    std::size_t lumaBytes, chromaBytes;
};

bool supported(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxWidth && height <= kMaxHeight;
}

Geometry geometryOf(int width, int height) {
    Geometry g;
    g.lumaStride = width + 2 * kLumaBorder;
    g.lumaRows = height + 2 * kLumaBorder;
    // Odd sizes round up, so the last luma column or row still has chroma: a width of 175 gives
    // 88.
    g.chromaWidth = (width + 1) / 2;
    g.chromaHeight = (height + 1) / 2;
    g.chromaStride = g.chromaWidth + 2 * kChromaBorder;
    g.chromaRows = g.chromaHeight + 2 * kChromaBorder;
    g.lumaBytes = std::size_t(g.lumaStride) * std::size_t(g.lumaRows);
    g.chromaBytes = std::size_t(g.chromaStride) * std::size_t(g.chromaRows);
    return g;
}

intptr_t querySizes(const Size* size, BlockSizes* sizes) {
    if (size == nullptr || sizes == nullptr || !supported(size->width, size->height))
        return kBadArgument;
    Geometry g = geometryOf(size->width, size->height);
    for (uint32_t& picture : sizes->picture)
        picture = uint32_t(g.lumaBytes + 2 * g.chromaBytes);
    // The output has no borders: 176x144 needs 25344 + 2 * 6336 = 38016 bytes.
    sizes->output = uint32_t(std::size_t(size->width) * std::size_t(size->height) +
                             2 * std::size_t(g.chromaWidth) * std::size_t(g.chromaHeight));
    sizes->state = sizeof(State);
    sizes->tables = sizeof(Tables);
    sizes->reader = sizeof(Reader);
    return 0;
}

// An unknown type is ignored and the current writer stays.
void selectWriter(State& s, int type) {
    if (writerFor(type) == nullptr)
        return;
    s.writerType = type;
    s.writerDirection = writerDirection(type);
}

// The caller's blocks must outlive the context and have at least the sizes querySizes reports. A
// missing block, an unsupported size or a failed allocation gives null, and these checks all come
// before the first write to a block.
MarlinContext* create(const Blocks* blocks, int* immediateOutput) {
    if (blocks == nullptr || !supported(blocks->width, blocks->height) || blocks->state == nullptr ||
        blocks->tables == nullptr || blocks->reader == nullptr || blocks->output == nullptr)
        return nullptr;
    for (uint8_t* picture : blocks->picture)
        if (picture == nullptr)
            return nullptr;
    auto* context = new (std::nothrow) MarlinContext{};
    if (context == nullptr)
        return nullptr;
    int width = blocks->width, height = blocks->height;
    Geometry g = geometryOf(width, height);
    context->state = static_cast<State*>(blocks->state);
    context->tables = static_cast<Tables*>(blocks->tables);
    context->reader = static_cast<Reader*>(blocks->reader);
    // Zero is a meaningful start: references at 0 means there is no earlier picture to show, and
    // refused at 0 lets a VOP decode before any layer header, using the defaults below.
    std::memset(context->state, 0, sizeof(State));
    new (context->reader) Reader{};
    buildTables(*context->tables);

    State& s = *context->state;
    s.width = width;
    s.height = height;
    s.verid = 1;
    s.priority = 1;
    s.quantPrecision = 5;
    s.bitsPerPixel = 8;
    s.complexityEstimationDisable = 1;
    s.resyncMarkerDisable = 1;
    s.timeIncrementResolution = kDefaultTimeIncrementResolution;
    // Must match the default resolution: 4 bits are what bitsFor gives for 15, and parseVop reads
    // the increment with this width.
    s.timeIncrementBits = 4;
    s.topFieldFirst = 1;
    std::memcpy(s.intraMatrix, context->tables->defaultIntraMatrix, 64);
    std::memcpy(s.interMatrix, context->tables->defaultInterMatrix, 64);
    // Partial macroblocks are decoded into the border.
    s.mbCols = (width + 15) / 16;
    s.mbRows = (height + 15) / 16;
    s.mbCount = s.mbCols * s.mbRows;
    s.newest = 0;
    s.older = 1;
    s.immediateOutput = immediateOutput != nullptr ? *immediateOutput : 0;
    for (BlockPrediction& p : s.luma)
        p.dc = 1024;
    s.unavailable.dc = 1024;
    for (auto& plane : s.chroma)
        for (BlockPrediction& p : plane)
            p.dc = 1024;
    // Set before the caller's choice is tried, so an unknown type leaves writer 1 selected.
    s.writerType = 1;
    s.writerDirection = 1;
    selectWriter(s, blocks->writerType);

    for (int i = 0; i < 3; ++i) {
        uint8_t* base = blocks->picture[i];
        std::memset(base, 0, g.lumaBytes + 2 * g.chromaBytes);
        // Plane pointers aim at the first visible pixel, past the top border rows and the left
        // border, so the border is reached with negative offsets.
        context->pictures[i].plane[0] = {base + kLumaBorder * g.lumaStride + kLumaBorder, g.lumaStride, width,
                                         height};
        for (int p = 1; p < 3; ++p)
            context->pictures[i].plane[p] = {base + g.lumaBytes + std::size_t(p - 1) * g.chromaBytes +
                                                 kChromaBorder * g.chromaStride + kChromaBorder,
                                             g.chromaStride, g.chromaWidth, g.chromaHeight};
    }
    // Luma, then the two chroma planes, packed without borders: for 176x144 they start at 0, 25344
    // and 31680.
    context->output[0] = blocks->output;
    context->output[1] = blocks->output + std::size_t(width) * std::size_t(height);
    context->output[2] = context->output[1] + std::size_t(g.chromaWidth) * std::size_t(g.chromaHeight);
    return context;
}

void write(const State& s, const Picture& picture, const DecodeInput& input) {
    Writer writer = writerFor(s.writerType);
    writer(picture.plane[0].data, picture.plane[0].stride, picture.plane[1].data, picture.plane[2].data,
           picture.plane[1].stride, input.output, s.width, s.writerDirection * s.height, input.stride);
}

// Keeps the times of the two references and of a B-VOP for direct-mode scaling.
void advanceTime(State& s) {
    int64_t resolution = s.timeIncrementResolution;
    if (s.codingType == kBVop) {
        // The newest reference is later in display order and has already moved secondsBase on, so
        // a B-VOP counts from the base before it. With resolution 15, a past time of 13 and a
        // future time of 16, a B-VOP with modulo 0 and increment 14 gets time 14, a distance of 1.
        s.bTime = (s.previousSecondsBase + s.moduloTimeBase) * resolution + s.timeIncrement;
        int64_t distance = s.bTime - s.pastTime;
        // Keeps the shortest positive distance seen so far as the frame period.
        if (distance > 0 && (s.framePeriod == 0 || distance < s.framePeriod))
            s.framePeriod = distance;
        return;
    }
    // The order matters: the old base and the old future time are saved before they are replaced.
    s.previousSecondsBase = s.secondsBase;
    s.secondsBase += s.moduloTimeBase;
    s.pastTime = s.futureTime;
    s.futureTime = s.secondsBase * resolution + s.timeIncrement;
    if (s.fixedVopRate && s.fixedVopIncrement > 0)
        s.framePeriod = s.fixedVopIncrement;
}

int decode(MarlinContext& context, const DecodeInput* input, const Blocks* blocks) {
    if (input == nullptr || input->data == nullptr || input->length <= 0)
        return kFailed;
    // Both pointers are taken over together or not at all. Nothing is initialised here, so the
    // blocks must already hold a set-up State and Tables.
    if (blocks != nullptr && blocks->state != nullptr && blocks->tables != nullptr) {
        context.state = static_cast<State*>(blocks->state);
        context.tables = static_cast<Tables*>(blocks->tables);
    }
    State& s = *context.state;
    const Tables& t = *context.tables;
    BitReader& bits = context.reader->bits;
    bits.reset(input->data, std::size_t(input->length));
    if (!findStart(bits))
        return kFailed;
    if (bits.peek(32) == kVideoObjectStartCode) {
        // The refusal is remembered, so later VOPs without a header fail as well until a layer
        // header is accepted.
        s.refused = !parseVol(s, t, bits);
        if (s.refused)
            return kFailed;
    }
    if (s.refused)
        return kFailed;
    skipGovAndUserData(bits);
    // Failing here leaves the times and reference order untouched. A buffer with headers alone
    // also answers kFailed, though its layer settings stay in State.
    if (!parseVop(s, bits))
        return kFailed;
    // A VOP that is not coded counts as a P-VOP: it advances the reference times, and its target
    // is filled by repeatPast.
    if (!s.vopCoded)
        s.codingType = kPVop;
    advanceTime(s);

    int target, shown;
    if (s.codingType == kBVop) {
        target = 2;
        VopDecoder vop(s, t, *context.reader, context.pictures[2], context.pictures[s.older],
                       context.pictures[s.newest]);
        vop.decodeBidirectional();
        shown = 2;
    } else {
        target = s.older;
        int past = s.newest;
        VopDecoder vop(s, t, *context.reader, context.pictures[target], context.pictures[past],
                       context.pictures[past]);
        if (s.vopCoded)
            vop.decodeIntraOrPredicted();
        else
            vop.repeatPast();
        // Done for references alone, since no later VOP is predicted from picture 2, and after
        // decoding, because partial macroblocks spill into the border.
        extendBorders(context.pictures[target]);
        s.older = past;
        s.newest = target;
        // A reference is held back until the next one arrives, so that B-VOPs between them come
        // out first; the very first one therefore shows nothing.
        shown = s.references > 0 ? past : -1;
        ++s.references;
    }
    // Gives up display order for no delay: the picture just decoded is shown, even the first.
    if (s.immediateOutput)
        shown = target;
    ++s.frames;
    if (shown < 0)
        return kNothingShown;
    if (input->write && input->output != nullptr)
        write(s, context.pictures[shown], *input);
    return kDecoded;
}

} // namespace

intptr_t marlinCommand(MarlinContext* context, uint32_t code, const void* in, void* out) {
    switch (code) {
    case kQuerySizes:
        return querySizes(static_cast<const Size*>(in), static_cast<BlockSizes*>(out));
    case kCreate:
        // The context pointer travels as the integer answer, with 0 for failure; the `context`
        // argument is not used.
        return reinterpret_cast<intptr_t>(create(static_cast<const Blocks*>(in), static_cast<int*>(out)));
    case kDestroy:
        delete context;
        return 0;
    case kSetQuality: {
        // A null input becomes -1, which the range check then rejects.
        int quality = in != nullptr ? *static_cast<const int*>(in) : -1;
        if (context == nullptr || quality < 0 || quality > 100)
            return kBadArgument;
        context->state->quality = quality;
        return 0;
    }
    case kSelectWriter:
        // Answers 0 even when the context or input is null or the type is unknown, so the caller
        // cannot tell from it whether the writer changed.
        if (context != nullptr && in != nullptr)
            selectWriter(*context->state, *static_cast<const int*>(in));
        return 0;
    default:
        if (context == nullptr)
            return kBadArgument;
        return decode(*context, static_cast<const DecodeInput*>(in), static_cast<const Blocks*>(out));
    }
}
