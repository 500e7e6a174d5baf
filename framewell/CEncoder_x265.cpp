/*
 * Turns packed YUYV pictures into H.265 through functions bound by name at run time. configure
 * reuses the open encoder while size and rate are unchanged; otherwise it frees the old encoder,
 * parameters and picture and builds new ones. encode points the picture at the converted I420
 * planes, encodes it and joins the resulting NAL units in one buffer, which the next call
 * overwrites. The frame kind is read from the NAL types, since x265 itself decides where key
 * frames go.
 */
#include "CEncoder_x265.h"

#include <cstring>

namespace {

constexpr const char* kX265Library = "libx265.so.199";
// H.265 gives the NAL types 16 to 21 to pictures at which decoding can start.
constexpr uint32_t kFirstIrapNal = 16;
constexpr uint32_t kLastIrapNal = 21;

} // namespace

CEncoder_x265::CEncoder_x265(const char* directory) : CEncoder(directory), _converter(directory) {
    if (_library.open(directory, kX265Library)) {
        _library.bind(_open, "x265_encoder_open_199");
        _library.bind(_parameters, "x265_encoder_parameters");
        _library.bind(_encode, "x265_encoder_encode");
        _library.bind(_close, "x265_encoder_close");
        _library.bind(_pictureAlloc, "x265_picture_alloc");
        _library.bind(_pictureInit, "x265_picture_init");
        _library.bind(_pictureFree, "x265_picture_free");
        _library.bind(_paramAlloc, "x265_param_alloc");
        _library.bind(_paramFree, "x265_param_free");
        _library.bind(_paramDefault, "x265_param_default");
        _library.bind(_paramDefaultPreset, "x265_param_default_preset");
    }
}

CEncoder_x265::~CEncoder_x265() {
    closeCodec();
}

void CEncoder_x265::closeCodec() {
    // Each pointer is tested on its own because a configure that failed part way leaves only some
    // of them set. The encoder goes first, before the parameters it was opened with.
    if (_encoder != nullptr)
        _close(_encoder);
    if (_param != nullptr)
        _paramFree(_param);
    if (_picture != nullptr)
        _pictureFree(_picture);
    _encoder = nullptr;
    _param = nullptr;
    _picture = nullptr;
}

// Over the preset: largely x265's ordinary defaults, 8-bit I420, no B-frames, keyframes at most
// every 30 pictures.
void CEncoder_x265::applyParameterBlock(x265_param* param) {
    param->internalCsp = X265_CSP_I420;
    param->internalBitDepth = 8;
    param->sourceBitDepth = 8;
    param->maxCUSize = 64;
    param->bEnableWavefront = 1;
    param->logLevel = X265_LOG_INFO;
    param->bEnablePsnr = 0;
    param->bEnableSsim = 0;
    // At the 30 pictures a second set in configure, this limits the gap between key frames to one
    // second; the scene cut threshold below can bring one earlier.
    param->keyframeMax = 30;
    param->bframes = 0;
    param->lookaheadDepth = 20;
    param->scenecutThreshold = 40;
    param->searchMethod = X265_HEX_SEARCH;
    param->searchRange = 57;
    param->subpelRefine = 2;
    param->maxNumMergeCand = 2;
    param->bEnableWeightedPred = 1;
    param->rdLevel = 3;
    param->rc.qCompress = 0.6;
    param->rc.ipFactor = 1.4;
    param->rc.pbFactor = 1.3;
    param->rc.qpStep = 4;
    // configure selects ABR, so the bitrate steers the quality rather than this constant.
    param->rc.rfConstant = 28;
    param->rc.aqMode = X265_AQ_AUTO_VARIANCE;
    param->rc.aqStrength = 1.0;
    // A zero maximum rate and buffer size leave x265's buffer model off.
    param->rc.vbvMaxBitrate = 0;
    param->rc.vbvBufferSize = 0;
    param->rc.vbvBufferInit = 0.9;
    param->rc.cuTree = 1;
    param->rc.qblur = 0.5;
    param->rc.complexityBlur = 20;
    param->vui.videoFormat = 5;
    param->vui.colorPrimaries = 2;
    param->vui.transferCharacteristics = 2;
    param->vui.matrixCoeffs = 2;
}

bool CEncoder_x265::configure(int width, int height, int rate) {
    // The gop is not compared, so changing only that keeps the encoder running.
    if (_encoder != nullptr && width == _width && height == _height && rate == _rate)
        return true;
    closeCodec();
    if (_open == nullptr || _parameters == nullptr || _encode == nullptr || _close == nullptr ||
        _pictureAlloc == nullptr || _pictureInit == nullptr || _pictureFree == nullptr ||
        _paramAlloc == nullptr || _paramFree == nullptr || _paramDefault == nullptr ||
        _paramDefaultPreset == nullptr || width <= 0 || height <= 0)
        return false;
    _param = _paramAlloc();
    if (_param == nullptr)
        return false;
    _paramDefault(_param);
    if (_paramDefaultPreset(_param, "veryfast", "zerolatency") < 0)
        return false;
    // Comes after the preset so that its values win, for example the lookahead of 20 over
    // zerolatency's none. The size, frame rate and rate control follow and override it in turn.
    applyParameterBlock(_param);
    _param->sourceWidth = width;
    _param->sourceHeight = height;
    _param->fpsNum = 30;
    _param->fpsDenom = 1;
    _param->internalCsp = X265_CSP_I420;
    _param->rc.rateControlMode = X265_RC_ABR;
    // The rate is taken directly as kbit/s, whereas the x264 encoder scales it by picture size.
    _param->rc.bitrate = rate;
    // Every key frame carries its parameter sets, so a stream can be joined at any of them.
    _param->bRepeatHeaders = 1;
    _encoder = _open(_param);
    if (_encoder == nullptr)
        return false;
    // Copies back the parameters the encoder is using, so that the picture is initialised from
    // those.
    _parameters(_encoder, _param);
    _picture = _pictureAlloc();
    if (_picture == nullptr)
        return false;
    // Takes the bit depth and colour space from the parameters, so these must be final by now.
    _pictureInit(_param, _picture);
    _width = width;
    _height = height;
    _rate = rate;
    return true;
}

int CEncoder_x265::encode(int width, int height, int rate, int /*gop*/, const uint8_t* picture,
                          int /*reserved*/, uint8_t** coded, int* codedSize, int* frameKind) {
    if (!configure(width, height, rate))
        return kConfigurationFailed;
    const uint8_t* i420 = _converter.convert(picture, width, height);
    if (i420 == nullptr || coded == nullptr || codedSize == nullptr || frameKind == nullptr)
        return kEncodingFailed;
    int lumaBytes = width * height;
    // U follows the luma and V follows U: at 1280 x 720 they start at bytes 921600 and 1152000.
    _picture->planes[0] = const_cast<uint8_t*>(i420);
    _picture->planes[1] = const_cast<uint8_t*>(i420) + lumaBytes;
    _picture->planes[2] = const_cast<uint8_t*>(i420) + lumaBytes + lumaBytes / 4;
    _picture->stride[0] = width;
    _picture->stride[1] = _picture->stride[2] = width / 2;

    x265_nal* nals = nullptr;
    uint32_t nalCount = 0;
    // A call that yields no NAL units returns kEncodingFailed as well, even if x265 took the
    // picture without an error.
    if (_encode(_encoder, &nals, &nalCount, _picture, nullptr) < 0 || nalCount == 0)
        return kEncodingFailed;
    std::size_t total = 0;
    bool irap = false;
    // The first pass only measures and classifies, so the buffer is sized once before any copying.
    // All units are checked because parameter sets come ahead of the key picture and have types
    // outside the range.
    for (uint32_t i = 0; i < nalCount; ++i) {
        total += nals[i].sizeBytes;
        irap = irap || (nals[i].type >= kFirstIrapNal && nals[i].type <= kLastIrapNal);
    }
    // The buffer only grows, so its size can exceed the frame; codedSize holds the real length.
    if (_output.size() < total)
        _output.resize(total);
    std::size_t at = 0;
    for (uint32_t i = 0; i < nalCount; ++i) {
        // Units of 24, 40 and 5000 bytes land at offsets 0, 24 and 64, for a total of 5064.
        std::memcpy(_output.data() + at, nals[i].payload, nals[i].sizeBytes);
        at += nals[i].sizeBytes;
    }
    *coded = _output.data();
    *codedSize = int(total);
    *frameKind = irap ? kKeyFrame : kOtherFrame;
    return kEncoded;
}
