/*
 * Decodes the macroblocks of one VOP from the bit reader into the current picture. For a predicted
 * macroblock, the header and vectors are read, the prediction is written straight into the picture
 * and the residual is added on top, so that order is fixed. I- and P-VOPs leave vectors and flags
 * in the shared state; a following B-VOP reads them for direct mode and skipping, so they must
 * still be those of its future reference. The quantiser carries over from one macroblock to the
 * next, and packetStart keeps vector prediction inside the video packet. An invalid code ends the
 * VOP early, leaving the remaining macroblocks as they were.
 */
#include "Vop.h"

#include "Idct.h"
#include "Motion.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace marlin {

namespace {

// The numbers are those in the upper bits of the macroblock type tables, so they cannot be
// reordered.
enum Mode { kInter = 0, kInterQ = 1, kInter4v = 2, kIntra = 3, kIntraQ = 4 };
// The value is the number of 0 bits ahead of the 1 in the mode code, so these cannot be reordered
// either.
enum BMode { kDirect = 0, kInterpolated = 1, kBackward = 2, kForward = 3 };

constexpr int kDquant[4] = {-1, -2, 1, 2};
// Sixteenths of a sample to the nearest half sample, for chroma vectors of four luma vectors.
constexpr int kSixteenthToHalf[16] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2};

// Half of v, a half-sample vector, kept on the half sample when it falls between samples: a luma
// vector's chroma vector, or the mean of two vectors from their sum.
int halvedToHalfSample(int v) {
    // For an odd v the low bit is forced on, which puts the result on a half sample: 5 gives 2 | 1
    // = 3, 7 gives 3 and -3 gives -2 | 1 = -1.
    return (v >> 1) | (v & 1);
}

int chromaOfSum(int sum) {
    int magnitude = std::abs(sum);
    // The sum of four half-sample luma vectors counts sixteenths of a chroma sample. A sum of 22
    // is one whole sample (2) plus 6 sixteenths (1), giving 3. Working on the magnitude makes -22
    // give -3.
    int c = (magnitude >> 4) * 2 + kSixteenthToHalf[magnitude & 15];
    return sum < 0 ? -c : c;
}

// For 1, 5, 3 this is max(1, min(5, 3)) = 3.
int median(int a, int b, int c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

} // namespace

VopDecoder::VopDecoder(State& state, const Tables& tables, Reader& reader, Picture& current,
                       const Picture& past, const Picture& future)
    : _s(state), _t(tables), _bits(reader.bits), _block(reader.block), _current(current), _past(past),
      _future(future), _blocks(state, tables, reader.bits), _quantiser(state.quantiser) {
    // Until a resync marker is met, the whole VOP counts as one packet.
    _s.packetStart = 0;
}

uint8_t* VopDecoder::pixels(int plane, int x, int y) const {
    const Plane& p = _current.plane[plane];
    return p.data + y * p.stride + x;
}

bool VopDecoder::startCodeFollows() const {
    // This only peeks, so the reader does not move. The first test takes zeros at the current
    // position; the rest handles stuffing, a 0 followed by ones up to the byte boundary. With 3
    // bits of the byte used, n is 5 and the stuffing is 01111; on a boundary it is a full byte,
    // 01111111.
    if (_bits.peek(23) == 0)
        return true;
    int n = 8 - int(_bits.position & 7);
    if (_bits.peek(n) != (1u << (n - 1)) - 1)
        return false;
    return (_bits.peek(n + 23) & ((1u << 23) - 1)) == 0;
}

// Takes a packet header if stuffing and a marker come next; otherwise it returns with reader and
// position untouched. After a header, position is the macroblock the packet names, which may lie
// ahead of or behind the one expected.
void VopDecoder::resynchronise(int& position) {
    int n = 8 - int(_bits.position & 7);
    if (_bits.peek(n) != (1u << (n - 1)) - 1)
        return;
    // 16 zeros and a one in I-VOPs, 15 + fcode zeros in P-VOPs, at least 17 zeros in B-VOPs.
    int fcode = _s.codingType == kIVop ? 1
                : _s.codingType == kPVop ? _s.fcodeForward
                                         : std::max({_s.fcodeForward, _s.fcodeBackward, 2});
    // Counts the closing one as well: 17 bits in an I-VOP, 19 in a P-VOP with fcode 3, which is 18
    // zeros and a one.
    int markerBits = 16 + fcode;
    if ((_bits.peek(n + markerBits) & ((1u << markerBits) - 1)) != 1)
        return;
    _bits.skip(n + markerBits);
    // Finds the fewest bits that can hold mbCount - 1, and at least one: 99 macroblocks need 7
    // bits, 396 need 9.
    int numberBits = 1;
    while ((1 << numberBits) < _s.mbCount)
        ++numberBits;
    int number = int(_bits.read(numberBits));
    int quantiser = int(_bits.read(_s.quantPrecision));
    if (_bits.bit()) { // header extension: the VOP's time and coding fields again
        while (_bits.bit()) { // modulo_time_base; bits past the data read as 0
        }
        // The repeated fields are passed over and the values in the state stay in force. The
        // widths must still match exactly, or the macroblock data would be read from the wrong
        // bit.
        _bits.skip(1 + _s.timeIncrementBits + 1 + 2 + 3);
        if (_s.codingType != kIVop)
            _bits.skip(3);
        if (_s.codingType == kBVop)
            _bits.skip(3);
    }
    // A quantiser outside 1 to 31 is ignored and the running one kept; likewise, a macroblock
    // number beyond the picture leaves the position unchanged.
    if (quantiser >= 1 && quantiser <= 31)
        _quantiser = quantiser;
    // Each header takes bits, so going back cannot loop for ever.
    if (number < _s.mbCount)
        position = number;
    // Set even if the number was refused, so prediction does not reach across the marker.
    _s.packetStart = position;
}

// Reads x, then y, as differences from the predictor. On failure x may already have been written,
// so callers give up on the macroblock. fcode must be at least 1, or the shift is negative.
bool VopDecoder::readVector(Vector& vector, int fcode, Vector predictor) {
    int shift = fcode - 1, f = 1 << shift;
    int* out[2] = {&vector.x, &vector.y};
    int base[2] = {predictor.x, predictor.y};
    for (int k = 0; k < 2; ++k) {
        Vlc code = _t.mvd[_bits.peek(kMvdBits)];
        if (code.length == 0)
            return false;
        _bits.skip(code.length);
        int motion = int(code.value) - 32, difference = motion;
        // With a larger f a motion code names a group of f differences and extra bits choose
        // within it. For fcode 2 (f = 2), code -3 and extra bit 1 give (3 - 1) * 2 + 1 + 1 = 6, so
        // -6. Code 0 has no extra bits.
        if (f > 1 && motion != 0) {
            difference = (std::abs(motion) - 1) * f + int(_bits.read(shift)) + 1;
            if (motion < 0)
                difference = -difference;
        }
        int v = base[k] + difference;
        // Vectors wrap within -32 * f to 32 * f - 1, which lets a short difference cross the
        // range: with f = 1, 30 + 5 = 35 becomes -29.
        if (v < -32 * f)
            v += 64 * f;
        else if (v > 32 * f - 1)
            v -= 64 * f;
        *out[k] = v;
    }
    return true;
}

VopDecoder::Vector VopDecoder::predictor(int mbx, int mby, int block) const {
    // Candidates: left, above and above-right, as (macroblock offset, block) pairs.
    static constexpr int kCandidates[4][3][3] = {
        {{-1, 0, 1}, {0, -1, 2}, {1, -1, 2}},
        {{0, 0, 0}, {0, -1, 3}, {1, -1, 2}},
        {{-1, 0, 3}, {0, 0, 0}, {0, 0, 1}},
        {{0, 0, 2}, {0, 0, 0}, {0, 0, 1}},
    };
    Vector v[3];
    bool valid[3];
    int invalid = 0;
    for (int i = 0; i < 3; ++i) {
        int x = mbx + kCandidates[block][i][0], y = mby + kCandidates[block][i][1];
        // A candidate must lie inside the picture and not before the current packet. The second
        // test compares positions in decoding order, so the macroblock above may be valid while
        // the one to the left is not.
        valid[i] = x >= 0 && y >= 0 && x < _s.mbCols && y * _s.mbCols + x >= _s.packetStart;
        if (valid[i]) {
            const MacroblockInfo& m = _s.macroblocks[y * _s.mbCols + x];
            // Offset (0, 0) refers to the macroblock being decoded, so its earlier blocks must be
            // stored before the next one is predicted. Intra and uncoded macroblocks take part
            // with the zero vectors they were reset to.
            v[i] = {m.vector[kCandidates[block][i][2]][0], m.vector[kCandidates[block][i][2]][1]};
        } else {
            ++invalid;
        }
    }
    // A lone valid candidate is used directly. With two, the missing one enters the median as a
    // default Vector.
    if (invalid == 2)
        for (int i = 0; i < 3; ++i)
            if (valid[i])
                return v[i];
    if (invalid == 3)
        return {};
    return {median(v[0].x, v[1].x, v[2].x), median(v[0].y, v[1].y, v[2].y)};
}

uint8_t* VopDecoder::blockAt(int mbx, int mby, int b, bool dctField, int& stride) const {
    // Chroma blocks 4 and 5 belong to planes 1 and 2 and ignore dctField.
    if (b >= 4) {
        stride = _current.plane[b - 3].stride;
        return pixels(b - 3, 8 * mbx, 8 * mby);
    }
    // Field blocks take every second row: blocks 0 and 1 the top field, 2 and 3 the bottom one.
    stride = _current.plane[0].stride << int(dctField);
    int y = dctField ? 16 * mby + (b >> 1) : 16 * mby + 8 * (b >> 1);
    return pixels(0, 16 * mbx + 8 * (b & 1), y);
}

bool VopDecoder::intraMacroblock(int mbx, int mby, int cbp, bool acPrediction, bool dctField) {
    static constexpr int kThresholds[8] = {32, 13, 15, 17, 19, 21, 23, 0};
    // For quantisers 1 to 31, setting 0 gives true throughout and setting 7 gives false. With
    // setting 2 the limit is 15, so 14 gives true and 15 false. The choice is made once and holds
    // for all six blocks.
    bool dcVlc = _quantiser < kThresholds[_s.intraDcVlcThreshold];
    for (int b = 0; b < 6; ++b) {
        // Runs for blocks whose pattern bit is clear too, unlike residual, which passes over them.
        if (!_blocks.intra(_block, mbx, mby, b, _quantiser, acPrediction, dcVlc, (cbp & (32 >> b)) != 0))
            return false;
        int stride;
        uint8_t* at = blockAt(mbx, mby, b, dctField, stride);
        idctPut(_block, at, stride);
    }
    return true;
}

bool VopDecoder::residual(int mbx, int mby, int cbp, bool dctField) {
    for (int b = 0; b < 6; ++b) {
        // Bit 5 is block 0 and bit 0 is block 5, so a pattern of 36 (32 + 4) codes blocks 0 and 3.
        if (!(cbp & (32 >> b)))
            continue;
        if (!_blocks.inter(_block, _quantiser))
            return false;
        int stride;
        uint8_t* at = blockAt(mbx, mby, b, dctField, stride);
        // Adds to what the picture already holds, so the prediction must be complete by now.
        idctAdd(_block, at, stride);
    }
    return true;
}

void VopDecoder::predictFrame(const Picture& reference, int mbx, int mby, const Vector* vectors, bool four,
                              int roundingType, bool intoScratch) {
    // The scratch holds 16 x 16 luma in its first 256 bytes, then two 8 x 8 chroma blocks of 64
    // bytes each. averageScratch relies on the same layout.
    uint8_t* luma = intoScratch ? _scratch : pixels(0, 16 * mbx, 16 * mby);
    int lumaStride = intoScratch ? 16 : _current.plane[0].stride;
    int sumX = 0, sumY = 0;
    if (four) {
        for (int b = 0; b < 4; ++b) {
            int dx = 8 * (b & 1), dy = 8 * (b >> 1);
            predictBlock(luma + dy * lumaStride + dx, lumaStride, reference.plane[0], 16 * mbx + dx,
                         16 * mby + dy, vectors[b].x, vectors[b].y, 8, 8, roundingType);
            sumX += vectors[b].x;
            sumY += vectors[b].y;
        }
    } else {
        predictBlock(luma, lumaStride, reference.plane[0], 16 * mbx, 16 * mby, vectors[0].x, vectors[0].y, 16, 16,
                     roundingType);
    }
    // Both ways agree when the four vectors are equal: four times 5 sums to 20, giving 2 + 1 = 3,
    // the same as halving a single 5.
    int cx = four ? chromaOfSum(sumX) : halvedToHalfSample(vectors[0].x);
    int cy = four ? chromaOfSum(sumY) : halvedToHalfSample(vectors[0].y);
    for (int p = 1; p < 3; ++p) {
        uint8_t* chroma = intoScratch ? _scratch + 256 + 64 * (p - 1) : pixels(p, 8 * mbx, 8 * mby);
        int chromaStride = intoScratch ? 8 : _current.plane[p].stride;
        predictBlock(chroma, chromaStride, reference.plane[p], 8 * mbx, 8 * mby, cx, cy, 8, 8, roundingType);
    }
}

void VopDecoder::predictFields(const Picture& reference, int mbx, int mby, const Vector* vectors,
                               const int* fields, int roundingType, bool intoScratch) {
    for (int field = 0; field < 2; ++field) {
        // Starting at row 0 or 1 and stepping two rows interleaves the fields in the output, while
        // fields[field] chooses which field of the reference is read. Vertical positions are
        // halved because they count field rows.
        uint8_t* luma = intoScratch ? _scratch + 16 * field : pixels(0, 16 * mbx, 16 * mby + field);
        int lumaStride = (intoScratch ? 16 : _current.plane[0].stride) * 2;
        predictField(luma, lumaStride, reference.plane[0], fields[field], 16 * mbx, 8 * mby, vectors[field].x,
                     vectors[field].y, 16, 8, roundingType);
        // Chroma field vectors: the luma field vector halved toward the half sample.
        int cx = halvedToHalfSample(vectors[field].x), cy = halvedToHalfSample(vectors[field].y);
        for (int p = 1; p < 3; ++p) {
            uint8_t* chroma =
                intoScratch ? _scratch + 256 + 64 * (p - 1) + 8 * field : pixels(p, 8 * mbx, 8 * mby + field);
            int chromaStride = (intoScratch ? 8 : _current.plane[p].stride) * 2;
            predictField(chroma, chromaStride, reference.plane[p], fields[field], 8 * mbx, 4 * mby, cx, cy, 8, 4,
                         roundingType);
        }
    }
}

void VopDecoder::averageScratch(int mbx, int mby) {
    // The picture must hold one prediction and the scratch the other. This has to precede the
    // residual, which would otherwise be averaged too.
    averageInto(pixels(0, 16 * mbx, 16 * mby), _current.plane[0].stride, _scratch, 16, 16, 16);
    for (int p = 1; p < 3; ++p)
        averageInto(pixels(p, 8 * mbx, 8 * mby), _current.plane[p].stride, _scratch + 256 + 64 * (p - 1), 8, 8,
                    8);
}

void VopDecoder::skipped(int mbx, int mby) {
    Vector zero;
    // The zero vector sits on whole samples, so nothing is interpolated and the rounding type has
    // no effect.
    predictFrame(_past, mbx, mby, &zero, false, 0, false);
}

void VopDecoder::decodeIntraOrPredicted() {
    bool predicted = _s.codingType == kPVop;
    const Vlc* mcbpcTable = predicted ? _t.mcbpcP : _t.mcbpcI;
    // No step in the loop header: stuffing keeps the position and a packet header can move it, so
    // each finished macroblock advances it itself.
    for (int position = 0; position < _s.mbCount;) {
        if (startCodeFollows())
            return;
        resynchronise(position);
        int mbx = position % _s.mbCols, mby = position / _s.mbCols;
        MacroblockInfo& info = _s.macroblocks[position];
        if (predicted && _bits.bit()) {
            // Clearing gives later neighbours zero vectors, while the flag makes a B-VOP skip this
            // macroblock as well.
            info = MacroblockInfo{};
            info.notCoded = 1;
            _blocks.resetPrediction(mbx, mby);
            skipped(mbx, mby);
            ++position;
            continue;
        }
        Vlc mcbpc = mcbpcTable[_bits.peek(kMcbpcBits)];
        if (mcbpc.length == 0)
            return;
        _bits.skip(mcbpc.length);
        // Goes round again without advancing, so a start code or packet header right after the
        // stuffing is still noticed.
        if (mcbpc.value == kMcbpcStuffing)
            continue;
        int mode = mcbpc.value >> 2, cbpc = mcbpc.value & 3;
        bool intra = mode == kIntra || mode == kIntraQ;
        bool acPrediction = intra && _bits.bit();
        Vlc cbpy = _t.cbpy[_bits.peek(kCbpyBits)];
        if (cbpy.length == 0)
            return;
        _bits.skip(cbpy.length);
        // Four luma bits above two chroma bits. An intra value 9 with chroma pattern 1 gives 37
        // (32 + 4 + 1), so blocks 0, 3 and 5 are coded.
        int cbp = (intra ? cbpy.value : 15 - cbpy.value) << 2 | cbpc;
        if (mode == kInterQ || mode == kIntraQ)
            _quantiser = std::clamp(_quantiser + kDquant[_bits.read(2)], 1, 31);
        bool dctField = false, fieldPrediction = false;
        int fields[2] = {0, 1};
        if (_s.interlaced) {
            // The bit is present only if there are coefficients it could apply to; testing
            // otherwise would take a bit of the next field.
            if (intra || cbp != 0)
                dctField = _bits.bit();
            if (mode == kInter || mode == kInterQ) {
                fieldPrediction = _bits.bit();
                if (fieldPrediction) {
                    fields[0] = int(_bits.read(1));
                    fields[1] = int(_bits.read(1));
                }
            }
        }
        // Drops what the previous picture stored here before any vector is predicted. An intra
        // macroblock keeps these zero vectors for its neighbours.
        info = MacroblockInfo{};
        info.intra = uint8_t(intra);
        info.fourVectors = uint8_t(mode == kInter4v);
        info.fieldPrediction = uint8_t(fieldPrediction);
        if (intra) {
            if (!intraMacroblock(mbx, mby, cbp, acPrediction, dctField))
                return;
            ++position;
            continue;
        }
        _blocks.resetPrediction(mbx, mby);
        Vector vectors[4];
        if (mode == kInter4v) {
            for (int b = 0; b < 4; ++b) {
                // The predictor is worked out inside the loop because blocks 1 to 3 use vectors
                // stored in earlier passes.
                if (!readVector(vectors[b], _s.fcodeForward, predictor(mbx, mby, b)))
                    return;
                info.vector[b][0] = int16_t(vectors[b].x);
                info.vector[b][1] = int16_t(vectors[b].y);
            }
            predictFrame(_past, mbx, mby, vectors, true, _s.roundingType, false);
        } else if (fieldPrediction) {
            Vector p = predictor(mbx, mby, 0);
            // A field has half the rows, so the vertical part is halved, truncating toward zero:
            // -5 becomes -2. Both fields start from this same predictor.
            Vector fieldPredictor = {p.x, p.y / 2};
            for (int f = 0; f < 2; ++f)
                if (!readVector(vectors[f], _s.fcodeForward, fieldPredictor))
                    return;
            // Later macroblocks predict from the average of the two field vectors, in frame units.
            int x = halvedToHalfSample(vectors[0].x + vectors[1].x), y = vectors[0].y + vectors[1].y;
            // The vertical sum is already the mean in frame units, because a field row spans two
            // frame rows. Field vectors (3, 2) and (4, 5) store (3, 7).
            for (auto& v : info.vector)
                v[0] = int16_t(x), v[1] = int16_t(y);
            // The separate field vectors and their reference fields are kept for direct mode in a
            // later B-VOP.
            for (int f = 0; f < 2; ++f) {
                info.fieldVector[f][0] = int16_t(vectors[f].x);
                info.fieldVector[f][1] = int16_t(vectors[f].y);
                info.referenceField[f] = uint8_t(fields[f]);
            }
            predictFields(_past, mbx, mby, vectors, fields, _s.roundingType, false);
        } else {
            if (!readVector(vectors[0], _s.fcodeForward, predictor(mbx, mby, 0)))
                return;
            for (auto& v : info.vector)
                v[0] = int16_t(vectors[0].x), v[1] = int16_t(vectors[0].y);
            predictFrame(_past, mbx, mby, vectors, false, _s.roundingType, false);
        }
        if (!residual(mbx, mby, cbp, dctField))
            return;
        ++position;
    }
}

void VopDecoder::repeatPast() {
    for (int p = 0; p < 3; ++p) {
        const Plane& from = _past.plane[p];
        const Plane& to = _current.plane[p];
        int border = p == 0 ? kLumaBorder : kChromaBorder;
        int rows = from.height + 2 * border;
        // One copy takes picture and borders together, so the borders need no extending
        // afterwards. Both planes must have the same stride and height, since the byte count uses
        // the stride of one and the rows of the other.
        std::memcpy(to.data - border * to.stride - border, from.data - border * from.stride - border,
                    std::size_t(rows) * std::size_t(to.stride));
    }
    // With all macroblocks marked as not coded, a following B-VOP copies the past picture too.
    for (int i = 0; i < _s.mbCount; ++i) {
        _s.macroblocks[i] = MacroblockInfo{};
        _s.macroblocks[i].notCoded = 1;
    }
}

// Derives both vectors from the co-located macroblock of the last I- or P-VOP, scaled by time,
// plus an optional small delta. The forward prediction goes into the picture and the backward one
// into the scratch.
bool VopDecoder::direct(int mbx, int mby, bool deltaCoded, int cbp, bool dctField) {
    const MacroblockInfo& colocated = _s.macroblocks[mby * _s.mbCols + mbx];
    Vector delta;
    if (deltaCoded && !readVector(delta, 1, {}))
        return false;
    int64_t trd = _s.futureTime - _s.pastTime, trb = _s.bTime - _s.pastTime;
    auto scaled = [&](int mx, int my, int64_t b, int64_t d, Vector& f, Vector& back) {
        // Keeps the division valid when both references have the same time.
        d = std::max<int64_t>(d, 1);
        f = {int(b * mx / d) + delta.x, int(b * my / d) + delta.y};
        // Decided separately for x and y. With mx = 6, b = 1 and d = 3, no delta gives forward 2
        // and backward -2 * 6 / 3 = -4. A delta of 1 gives forward 3 and backward 3 - 6 = -3.
        back = {delta.x == 0 ? int((b - d) * mx / d) : f.x - mx, delta.y == 0 ? int((b - d) * my / d) : f.y - my};
    };
    if (_s.interlaced && colocated.fieldPrediction && !colocated.intra) {
        // Field distances: frame periods doubled, moved by one field where the co-located field
        // predicted from the other parity.
        int64_t period = _s.framePeriod > 0 ? _s.framePeriod : 1;
        // Rounds to the nearest whole number of frames, so slightly uneven time stamps do not
        // alter the field distances.
        auto periods = [&](int64_t ticks) { return (ticks + period / 2) / period; };
        Vector f[2], b[2];
        int forwardFields[2], backwardFields[2] = {0, 1};
        for (int i = 0; i < 2; ++i) {
            int select = colocated.referenceField[i];
            // Zero for equal parity, otherwise one field either way. With the top field first, a
            // top field (0) predicted from a bottom field (1) gives -1: distances of 1 and 3
            // frames become 2 - 1 = 1 and 6 - 1 = 5 fields.
            int shift = _s.topFieldFirst ? i - select : select - i;
            scaled(colocated.fieldVector[i][0], colocated.fieldVector[i][1], 2 * periods(trb) + shift,
                   2 * periods(trd) + shift, f[i], b[i]);
            forwardFields[i] = select;
        }
        // The forward fields are those the co-located fields used; the backward ones keep their
        // own parity.
        predictFields(_past, mbx, mby, f, forwardFields, 0, false);
        predictFields(_future, mbx, mby, b, backwardFields, 0, true);
    } else {
        Vector f[4], b[4];
        for (int k = 0; k < 4; ++k) {
            int mx = colocated.intra ? 0 : colocated.vector[k][0];
            int my = colocated.intra ? 0 : colocated.vector[k][1];
            scaled(mx, my, trb, trd, f[k], b[k]);
        }
        // Passing four vectors even when they are equal makes chroma use the sum of the scaled
        // vectors.
        predictFrame(_past, mbx, mby, f, true, 0, false);
        predictFrame(_future, mbx, mby, b, true, 0, true);
    }
    averageScratch(mbx, mby);
    return residual(mbx, mby, cbp, dctField);
}

bool VopDecoder::bidirectionalMacroblock(int mbx, int mby, Predictors& predictors) {
    int cbp = 0, mode = kDirect;
    // A first bit of 1 is the whole header of a direct macroblock without delta or coefficients.
    // After a 0, the next bit tells whether a pattern follows the mode.
    bool modeCoded = !_bits.bit();
    if (modeCoded) {
        bool patternCoded = !_bits.bit();
        int zeros = 0;
        while (zeros < 4 && !_bits.bit())
            ++zeros;
        // Four zeros match no mode, so decoding stops here.
        if (zeros == 4)
            return false;
        mode = zeros;
        if (patternCoded)
            cbp = int(_bits.read(6));
        // Direct mode has no quantiser change. Elsewhere 0 means unchanged, 10 lowers it by 2 and
        // 11 raises it by 2.
        if (cbp != 0 && mode != kDirect && _bits.bit())
            _quantiser = std::clamp(_quantiser + (_bits.bit() ? 2 : -2), 1, 31);
    }
    bool dctField = false, fieldPrediction = false;
    int fields[2][2] = {{0, 1}, {0, 1}}; // forward, backward
    if (_s.interlaced) {
        if (cbp != 0)
            dctField = _bits.bit();
        if (mode != kDirect) {
            fieldPrediction = _bits.bit();
            if (fieldPrediction) {
                // All reference field bits come before the first vector, forward ahead of
                // backward, so they cannot be read in the vector loop below.
                for (int direction = 0; direction < 2; ++direction)
                    if (mode == kInterpolated || mode == (direction == 0 ? kForward : kBackward)) {
                        fields[direction][0] = int(_bits.read(1));
                        fields[direction][1] = int(_bits.read(1));
                    }
            }
        }
    }
    if (mode == kDirect)
        return direct(mbx, mby, modeCoded, cbp, dctField);

    Vector vectors[2][2]; // forward, backward; one per field
    for (int direction = 0; direction < 2; ++direction) {
        if (mode != kInterpolated && mode != (direction == 0 ? kForward : kBackward))
            continue;
        // Predictors are the previous vectors of the same direction. A direction that this mode
        // does not use keeps its old ones.
        Vector* last = direction == 0 ? predictors.forward : predictors.backward;
        int fcode = direction == 0 ? _s.fcodeForward : _s.fcodeBackward;
        if (fieldPrediction) {
            for (int f = 0; f < 2; ++f) {
                // Predictors are kept in frame units: halved to predict a field vector and doubled
                // when stored. A field vector with y = 3 is saved as 6.
                if (!readVector(vectors[direction][f], fcode, {last[f].x, last[f].y / 2}))
                    return false;
                last[f] = {vectors[direction][f].x, vectors[direction][f].y * 2};
            }
        } else {
            if (!readVector(vectors[direction][0], fcode, last[0]))
                return false;
            // Both entries are set, so a field-predicted macroblock can follow a frame-predicted
            // one.
            last[0] = last[1] = vectors[direction][0];
        }
    }
    auto predict = [&](int direction, bool intoScratch) {
        const Picture& reference = direction == 0 ? _past : _future;
        if (fieldPrediction)
            predictFields(reference, mbx, mby, vectors[direction], fields[direction], 0, intoScratch);
        else
            predictFrame(reference, mbx, mby, vectors[direction], false, 0, intoScratch);
    };
    if (mode == kForward) {
        predict(0, false);
    } else if (mode == kBackward) {
        predict(1, false);
    } else {
        // The forward result must be in the picture before averaging; the backward one waits in
        // the scratch so as not to overwrite it.
        predict(0, false);
        predict(1, true);
        averageScratch(mbx, mby);
    }
    return residual(mbx, mby, cbp, dctField);
}

void VopDecoder::decodeBidirectional() {
    Predictors predictors;
    for (int position = 0; position < _s.mbCount; ++position) {
        // Macroblocks skipped with their co-located ones take no bits, so a packet header can come
        // while the position is still in front of its first macroblock.
        int resumed = position;
        resynchronise(resumed);
        // Fills in the skipped macroblocks the new packet has jumped over; others in the gap are
        // left as they are.
        for (; position < resumed; ++position)
            if (_s.macroblocks[position].notCoded)
                skipped(position % _s.mbCols, position / _s.mbCols);
        position = resumed;
        int mbx = position % _s.mbCols, mby = position / _s.mbCols;
        // Vector prediction restarts at the left edge of each row and at the start of a packet.
        if (mbx == 0 || position == _s.packetStart)
            predictors = {};
        // Tested before the start code, since such macroblocks take no bits: those at the end of
        // the picture are still copied once the data has run out.
        if (_s.macroblocks[position].notCoded) {
            skipped(mbx, mby);
            continue;
        }
        if (startCodeFollows() || !bidirectionalMacroblock(mbx, mby, predictors))
            return;
    }
}

} // namespace marlin
