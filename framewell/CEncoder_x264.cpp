/*
 * Turns packed YUYV pictures into H.264 through functions bound by name at run time. encode first
 * goes through configure, which keeps the open encoder while size, rate and gop stay the same and
 * otherwise replaces it. The picture is then converted to I420, given a type from a running
 * counter and encoded, and the coded bytes are copied into a buffer the next call overwrites. A
 * library or function that did not load is noticed in configure, not in the constructor.
 */
#include "CEncoder_x264.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// The build number also appears in the name of the open function and in the header's type for it,
// so all three have to change together.
constexpr const char* kX264Library = "libx264.so.164";
constexpr int kPicStructInterlaced = 8;

} // namespace

CEncoder_x264::CEncoder_x264(const char* directory) : CEncoder(directory), _converter(directory) {
    if (_library.open(directory, kX264Library)) {
        _library.bind(_open, "x264_encoder_open_164");
        _library.bind(_close, "x264_encoder_close");
        _library.bind(_paramDefault, "x264_param_default");
        _library.bind(_paramDefaultPreset, "x264_param_default_preset");
        _library.bind(_headers, "x264_encoder_headers");
        _library.bind(_encode, "x264_encoder_encode");
        _library.bind(_parameters, "x264_encoder_parameters");
        _library.bind(_pictureInit, "x264_picture_init");
    }
}

CEncoder_x264::~CEncoder_x264() {
    closeCodec();
}

int CEncoder_x264::bitrate(int width, int height, int rate) {
    // For 1280 x 720 the shift is 3 + 2 = 5, so rate 100 gives 10 x 3200 = 32000.
    int shift = std::max(0, width / 320 - 1) + std::max(0, height / 240 - 1);
    if (rate <= 0)
        return 0;
    if (shift >= 31)
        return INT_MAX;
    return int(std::min<int64_t>(int64_t(10) * (int64_t(rate) << shift), INT_MAX));
}

int CEncoder_x264::keyInterval(int gop) {
    // The lower bound of 1 also keeps the modulo in encode from dividing by zero.
    return std::max(1, gop - 1);
}

bool CEncoder_x264::interlaced(int width, int height) {
    // Used for both the encoder's parameters and each picture's structure, so the two agree.
    return (width == 720 || width == 704) && (height == 480 || height == 576);
}

void CEncoder_x264::closeCodec() {
    // An encoder exists only after configure has found every function bound, so _close is not null
    // here.
    if (_encoder != nullptr)
        _close(_encoder);
    _encoder = nullptr;
}

bool CEncoder_x264::configure(int width, int height, int rate, int gop) {
    if (_encoder != nullptr && width == _width && height == _height && rate == _rate && gop == _gop)
        return true;
    closeCodec();
    if (_open == nullptr || _close == nullptr || _paramDefault == nullptr || _paramDefaultPreset == nullptr ||
        _headers == nullptr || _encode == nullptr || _parameters == nullptr || _pictureInit == nullptr ||
        width <= 0 || height <= 0)
        return false;
    // The order matters: defaults first, then the preset, then the settings below, each overriding
    // the one before.
    _paramDefault(&_param);
    if (_paramDefaultPreset(&_param, "veryfast", "zerolatency") < 0)
        return false;
    _param.i_width = width;
    _param.i_height = height;
    _param.rc.i_rc_method = X264_RC_ABR;
    _param.rc.i_bitrate = bitrate(width, height, rate);
    _param.i_keyint_max = keyInterval(gop);
    _param.analyse.i_direct_mv_pred = X264_DIRECT_PRED_SPATIAL;
    _param.analyse.i_me_method = X264_ME_UMH;
    _param.analyse.i_me_range = 8;
    _param.analyse.i_subpel_refine = 3;
    _param.analyse.b_psnr = 0;
    _param.b_interlaced = interlaced(width, height) ? 1 : 0;
    _param.i_threads = 1;
    _param.i_lookahead_threads = 1;
    _param.b_intra_refresh = 0;
    _param.i_fps_num = 30;
    _param.i_fps_den = 1;
    _encoder = _open(&_param);
    if (_encoder == nullptr)
        return false;
    // Initialising resets the whole picture, so the colour space and plane count must be set after
    // it.
    _pictureInit(&_picture);
    _picture.img.i_csp = X264_CSP_I420;
    _picture.img.i_plane = 3;
    _frameCounter = 0;
    _width = width;
    _height = height;
    _rate = rate;
    _gop = gop;
    return true;
}

int CEncoder_x264::encode(int width, int height, int rate, int gop, const uint8_t* picture, int /*reserved*/,
                          uint8_t** coded, int* codedSize, int* frameKind) {
    if (!configure(width, height, rate, gop))
        return kConfigurationFailed;
    const uint8_t* i420 = _converter.convert(picture, width, height);
    if (i420 == nullptr || coded == nullptr || codedSize == nullptr || frameKind == nullptr)
        return kEncodingFailed;
    int lumaBytes = width * height;
    // The three planes lie back to back: at 640 x 480, U starts at byte 307200 and V at 384000.
    _picture.img.plane[0] = const_cast<uint8_t*>(i420);
    _picture.img.plane[1] = const_cast<uint8_t*>(i420) + lumaBytes;
    _picture.img.plane[2] = const_cast<uint8_t*>(i420) + lumaBytes + lumaBytes / 4;
    _picture.img.i_stride[0] = width;
    _picture.img.i_stride[1] = _picture.img.i_stride[2] = width / 2;
    _picture.i_type = _frameCounter % keyInterval(_gop) == 0 ? X264_TYPE_I : X264_TYPE_P;
    _picture.i_qpplus1 = 0;
    _picture.i_pic_struct = interlaced(width, height) ? kPicStructInterlaced : PIC_STRUCT_PROGRESSIVE;
    _picture.i_pts = _frameCounter++;
    _picture.param = &_param;

    // Refreshes _param with the values the encoder is using, before the encode call sees them
    // through the picture.
    _parameters(_encoder, &_param);
    if (!_param.b_repeat_headers) {
        x264_nal_t* headers = nullptr;
        int headerCount = 0;
        if (_headers(_encoder, &headers, &headerCount) < 0)
            return kEncodingFailed;
    }
    x264_nal_t* nals = nullptr;
    int nalCount = 0;
    x264_picture_t out{};
    int bytes = _encode(_encoder, &nals, &nalCount, &_picture, &out);
    if (bytes < 0)
        return kEncodingFailed;
    // The payloads of one call lie one after the other.
    if (_output.size() < std::size_t(bytes))
        _output.resize(std::size_t(bytes));
    // Zero bytes is still a success, but there may be no NAL to read from.
    if (bytes > 0)
        std::memcpy(_output.data(), nals[0].p_payload, std::size_t(bytes));
    *coded = _output.data();
    *codedSize = bytes;
    *frameKind = IS_X264_TYPE_I(out.i_type) ? kKeyFrame : kOtherFrame;
    return kEncoded;
}
