/*
 * Decodes compressed pictures through FFmpeg, into a pixel buffer or to a hardware surface, and
 * converts raw pictures between layouts. decode() and decodeHw() share a path: open() makes or
 * reuses the codec for the stated size, and decodePacket() feeds the packet and leaves the newest
 * picture in _decoded. decode() then passes it through the optional filter and copies or scales it
 * out. When the decoded size differs from the stated one, both write the real size back and answer
 * kSizeChanged, and a call with that size reopens the codec. convert() needs no open codec, but
 * shares the bounce buffer with decode().
 */
#include "CDecoder.h"

#include "CMonitor.h"
#include "HwDecoding.h"
#include "PixelLayouts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

static_assert(AV_CODEC_ID_MJPEG == 7 && AV_CODEC_ID_MPEG4 == 12 && AV_CODEC_ID_H264 == 27 &&
              AV_CODEC_ID_HEVC == 173);

namespace {

// FFmpeg's input padding behind every packet.
constexpr std::size_t kInputPadding = AV_INPUT_BUFFER_PADDING_SIZE;
// MMX, MMX2, SSE, SSE2, SSSE3 and CMOV, forced: the codec's SIMD paths do not follow detection.
constexpr int kForcedCpuFlags =
    int(AV_CPU_FLAG_FORCE | AV_CPU_FLAG_MMX | AV_CPU_FLAG_MMXEXT | AV_CPU_FLAG_SSE | AV_CPU_FLAG_SSE2 |
        AV_CPU_FLAG_SSSE3 | AV_CPU_FLAG_CMOV);
static_assert(unsigned(kForcedCpuFlags) == 0x8000109Bu);
// Shifting a 32-bit int by 32 or more is undefined, so decode() clamps the caller's shift to this.
constexpr int kMaxShift = 30;

// Serialises every codec open and close (and the hardware set-up inside them) in the process.
CMonitor decoderLock;

} // namespace

CDecoder::CDecoder(const FfmpegApi& api, const PlugSettings& settings, int codecType)
    : _api(api), _settings(settings), _codecId(codecIdFor(codecType)) {
    // With _sub set, decode() hands the whole call over and never opens an FFmpeg codec.
    if ((codecType & 0xFF) == 'F')
        _sub = std::make_unique<CDecoder_Marlin>();
}

CDecoder::CDecoder(const FfmpegApi& api, const PlugSettings& settings, int codecType, const char* device)
    : _api(api), _settings(settings), _codecId(codecIdFor(codecType)), _hardware(true) {
    // Without a device name _device stays empty, and open() passes null on to the hardware set-up.
    if (device != nullptr)
        _device = device;
}

CDecoder::~CDecoder() {
    close();
    // The filter and its frame outlive a reopening of the codec, so close() leaves them alone and
    // they are freed here.
    _filter.reset();
    if (_filtered != nullptr)
        _api.av_frame_free(&_filtered);
}

// 'F' maps to no FFmpeg codec: in software it is the own core, in hardware nothing.
int CDecoder::codecIdFor(int codecType) {
    int byte = codecType & 0xFF;
    // These three are handled as 'U' and so decode as MPEG-4. An unknown byte ends up as 0, which
    // open() refuses.
    if (byte == 'K' || byte == 'L' || byte == 'N')
        byte = 'U';
    switch (byte) {
    case 0x01:
    case 'A':
        return AV_CODEC_ID_MJPEG;
    case 'U':
    case '[':
        return AV_CODEC_ID_MPEG4;
    case 'Y':
    case 'Z':
        return AV_CODEC_ID_H264;
    case '_':
        return AV_CODEC_ID_HEVC;
    default:
        return 0;
    }
}

int CDecoder::open(int width, int height) {
    // Answers 0 when the codec is kept, 1 when a new one was opened and -1 on failure. Keeping it
    // matters beyond speed: predicted pictures need the earlier ones it holds.
    if (_context != nullptr && width == _width && height == _height)
        return 0;
    // close() takes this lock again, here and on the failure paths below, so CMonitor has to be
    // re-entrant.
    CMonitor::Owner owner(decoderLock);
    close();
    if (_codecId == 0 || !_api.canDecode() || (_hardware && !_api.canUseHardware()))
        return -1;
    _codec = _api.avcodec_find_decoder(AVCodecID(_codecId));
    if (_codec == nullptr)
        return -1;
    _context = _api.avcodec_alloc_context3(_codec);
    _decoded = _api.av_frame_alloc();
    _received = _api.av_frame_alloc();
    _packet = _api.av_packet_alloc();
    if (_context == nullptr || _decoded == nullptr || _received == nullptr || _packet == nullptr) {
        close();
        return -1;
    }
    int threads = _settings.threadCount.load(std::memory_order_relaxed);
    if (_codec->capabilities & AV_CODEC_CAP_FRAME_THREADS) {
        // Slice threads work inside one picture; frame threads would delay the output by a picture
        // for each additional thread.
        if (threads > 1)
            _context->thread_type = FF_THREAD_SLICE;
        _context->thread_count = threads;
    }
    _context->width = width;
    _context->height = height;
    _context->pix_fmt = AV_PIX_FMT_YUV420P;
    // Every packet is a whole frame: no truncated-bitstream mode, which would hold each one back.
    _context->flags2 |= AV_CODEC_FLAG2_SHOW_ALL | AV_CODEC_FLAG2_FAST;
    _context->workaround_bugs = FF_BUG_AUTODETECT;
    // Deblocking is left out only for pictures no other picture refers to, so the error cannot
    // spread.
    _context->skip_loop_filter = AVDISCARD_NONREF;
    _context->skip_frame = AVDISCARD_DEFAULT;
    // skip_idct stays at its default: skipping it drops the residual of predicted MPEG-4 pictures.
    _context->idct_algo = FF_IDCT_SIMPLEMMX;
    _context->has_b_frames = 0;
    _context->refs = 1;
    _context->error_concealment = FF_EC_GUESS_MVS | FF_EC_DEBLOCK;
    // Has to come before avcodec_open2, because codecs choose their SIMD routines while opening.
    // The flags hold for the whole process, not just for this context.
    _api.av_force_cpu_flags(kForcedCpuFlags);

    if (_hardware) {
        if (_codecId == AV_CODEC_ID_HEVC)
            _context->profile = FF_PROFILE_HEVC_MAIN;
        // The hardware set-up goes on the context before the codec is opened. If it fails, close()
        // still calls teardown, which must therefore cope with a half-prepared context.
        if (HwDecoding::init(_api, _context, _device.empty() ? nullptr : _device.c_str()) < 0) {
            close();
            return -1;
        }
    }
    if (_api.avcodec_open2(_context, _codec, nullptr) < 0) {
        close();
        return -1;
    }
    // Recorded only on success, and as the requested size, since that is what the test at the top
    // compares with the next call.
    _width = width;
    _height = height;
    return 1;
}

void CDecoder::close() {
    CMonitor::Owner owner(decoderLock);
    // Each pointer is tested on its own, so this also cleans up after an open() that stopped
    // halfway and does nothing harmful when repeated. The hardware teardown needs the context and
    // so precedes its release.
    if (_context != nullptr) {
        if (_hardware)
            HwDecoding::teardown(_api, _context);
        _api.avcodec_free_context(&_context);
    }
    if (_decoded != nullptr)
        _api.av_frame_free(&_decoded);
    if (_received != nullptr)
        _api.av_frame_free(&_received);
    if (_packet != nullptr)
        _api.av_packet_free(&_packet);
    releaseScaler();
    _codec = nullptr;
    _width = _height = 0;
}

bool CDecoder::receiveLatest() {
    bool got = false;
    // Takes every picture that is ready and keeps the last; earlier ones are dropped.
    // avcodec_receive_frame clears its target even when it has nothing to give, so receiving
    // straight into _decoded would lose the picture on the final, failing call.
    while (_api.avcodec_receive_frame(_context, _received) >= 0) {
        _api.av_frame_unref(_decoded);
        _api.av_frame_move_ref(_decoded, _received);
        got = true;
    }
    return got;
}

int CDecoder::submit(bool& gotPicture) {
    gotPicture = false;
    int answer = _api.avcodec_send_packet(_context, _packet);
    if (answer == AVERROR(EAGAIN)) {
        // The codec holds pictures not yet taken: take them, then the packet goes in.
        gotPicture = receiveLatest();
        answer = _api.avcodec_send_packet(_context, _packet);
    }
    if (answer < 0)
        return answer;
    // receiveLatest() has to stand on the left: the other way round, a picture taken before the
    // second send would short-circuit the call and leave the newer ones in the codec.
    gotPicture = receiveLatest() || gotPicture;
    return answer;
}

bool CDecoder::decodePacket(const uint8_t* input, int inputSize) {
    // An empty packet would put the codec into draining for good: nothing to decode.
    if (inputSize <= 0)
        return false;
    // FFmpeg's bit readers may read past the end of the data, hence the copy with zeroed padding
    // behind it. The buffer only grows, so bytes of an earlier, longer packet may follow the
    // padding.
    std::size_t needed = std::size_t(inputSize) + kInputPadding;
    if (_input.size() < needed)
        _input.resize(needed);
    std::memcpy(_input.data(), input, std::size_t(inputSize));
    std::memset(_input.data() + inputSize, 0, kInputPadding);
    _packet->data = _input.data();
    _packet->size = inputSize;

    // The same packet is sent again until a picture comes out: with a thread count of 4 that is at
    // most 1 + 4 submissions. submit() resets gotPicture, so the final answer reflects the last
    // attempt alone.
    int retries = std::max(1, _settings.threadCount.load(std::memory_order_relaxed));
    bool gotPicture = false;
    int answer = submit(gotPicture);
    for (int retry = 0; retry < retries && (answer < 0 || !gotPicture); ++retry)
        answer = submit(gotPicture);
    return answer >= 0 && gotPicture;
}

const AVFrame* CDecoder::filtered(const AVFrame* picture) {
    // Each failure in here falls back to the unfiltered picture, so a bad filter setting does not
    // cost the caller the frame.
    if (_settings.eq.empty() || !_api.canFilter())
        return picture;
    if (_filtered == nullptr && (_filtered = _api.av_frame_alloc()) == nullptr)
        return picture;
    _api.av_frame_unref(_filtered);
    VideoFilter::Parameters parameters{picture->width,
                                       picture->height,
                                       picture->format,
                                       _context->time_base.num != 0 ? _context->time_base.num : 1,
                                       _context->time_base.den > 0 ? _context->time_base.den : 1,
                                       picture->sample_aspect_ratio.num,
                                       picture->sample_aspect_ratio.den};
    if (!_filter)
        _filter = std::make_unique<VideoFilter>(_api);
    // A non-zero answer from matches() leads to init(), where 0 means success; with matching
    // parameters the existing filter is used as it is.
    if (_filter->matches(parameters) != 0 && _filter->init(parameters, _settings.eq.c_str()) != 0)
        return picture;
    _filter->process(_filtered, picture);
    // When the first pass yields no picture, the same one goes in once more before giving up.
    if (_filtered->data[0] == nullptr)
        _filter->process(_filtered, picture);
    return _filtered->data[0] != nullptr ? _filtered : picture;
}

uint8_t* CDecoder::target(uint8_t* output, int outputSize, AVPixelFormat format, int width, int height) {
    // Room for the scaler's writes past the last pixel: the width plus its remainder modulo 16.
    int needed = _api.av_image_get_buffer_size(format, width + width % 16, height, 1);
    if (needed < 0)
        return nullptr;
    // The caller's buffer is used only with that spare room. Otherwise the answer is _bounce, and
    // the caller of target() has to copy the picture over itself.
    if (outputSize >= needed)
        return output;
    if (_bounce.size() < std::size_t(needed))
        _bounce.resize(std::size_t(needed));
    return _bounce.data();
}

int CDecoder::decode(uint8_t* output, int outputSize, const uint8_t* input, int inputSize, int* width,
                     int* height, int layout, int shift, int* outputWidth, int* outputHeight) {
    // The own core takes neither layout nor shift, and outputWidth and outputHeight stay untouched
    // on this path.
    if (_sub)
        return _sub->decode(output, outputSize, input, inputSize, width, height);
    if (width == nullptr || height == nullptr)
        return kBufferTooSmall;
    if (open(*width, *height) < 0)
        return kCannotOpen;
    shift = std::clamp(shift, 0, kMaxShift);
    // 1920 x 1080 with shift 1 comes out as 960 x 540, with shift 2 as 480 x 270.
    int w = *width >> shift, h = *height >> shift;
    AVPixelFormat format = PixelLayouts::decodeFormat(layout);
    // Checked before decoding, so a buffer that is too small does not use up the packet and the
    // caller can repeat the call with the same input.
    if (outputSize < PixelLayouts::pictureBytes(format, w, h) || output == nullptr || input == nullptr)
        return kBufferTooSmall;
    if (!decodePacket(input, inputSize))
        return kNoPicture;
    // The picture is not delivered: w, h and the buffer check above all rest on the stated size.
    if (_decoded->width != *width || _decoded->height != *height) {
        *width = _decoded->width;
        *height = _decoded->height;
        return kSizeChanged;
    }
    const AVFrame* source = filtered(_decoded);

    // Any shift that changes the size fails the width or height test and goes through the scaler
    // instead.
    if (source->format == format && format == AV_PIX_FMT_YUV420P && source->width == w && source->height == h &&
        w % 2 == 0 && h % 2 == 0) {
        // The decoded layout itself: a plane copy, straight into the caller's buffer (whose size, w * h
        // * 3 / 2, holds the chroma planes whole only at even sizes).
        copyPlanes(source, output, w, h);
    } else {
        uint8_t* buffer = target(output, outputSize, format, w, h);
        uint8_t* planes[4];
        int strides[4];
        if (buffer == nullptr || _api.av_image_fill_arrays(planes, strides, buffer, format, w, h, 1) < 0)
            return kNoPicture;
        // Full and half size use the faster bilinear scaler, reductions by 4 or more bicubic.
        SwsContext* scaler = scalerFor(source->width, source->height, AVPixelFormat(source->format), w, h, format,
                                       shift < 2 ? SWS_FAST_BILINEAR : SWS_BICUBIC);
        if (scaler == nullptr)
            return kNoPicture;
        if (_api.sws_scale(scaler, source->data, source->linesize, 0, source->height, planes, strides) < 0) {
            // Dropping the scaler after a failure makes the next picture start with a fresh one.
            releaseScaler();
            return kNoPicture;
        }
        // Only the picture's own bytes are copied; the spare room stays behind in the bounce
        // buffer.
        if (buffer != output)
            std::memcpy(output, buffer, std::size_t(PixelLayouts::pictureBytes(format, w, h)));
    }
    if (outputWidth != nullptr)
        *outputWidth = w;
    if (outputHeight != nullptr)
        *outputHeight = h;
    return kPicture;
}

SwsContext* CDecoder::scalerFor(int sourceWidth, int sourceHeight, AVPixelFormat sourceFormat, int width,
                                int height, AVPixelFormat format, int flags) {
    // The key holds each argument that varies between calls; one added to sws_getContext has to be
    // added here too, or a stale scaler would be reused.
    ScalerKey key{sourceWidth, sourceHeight, int(sourceFormat), width, height, int(format), flags};
    if (_scaler != nullptr && key == _scalerKey)
        return _scaler;
    releaseScaler();
    _scaler = _api.sws_getContext(sourceWidth, sourceHeight, sourceFormat, width, height, format, flags, nullptr,
                                  nullptr, nullptr);
    _scalerKey = key;
    return _scaler;
}

void CDecoder::releaseScaler() {
    if (_scaler != nullptr)
        _api.sws_freeContext(_scaler);
    _scaler = nullptr;
}

void CDecoder::copyPlanes(const AVFrame* source, uint8_t* output, int width, int height) {
    for (int plane = 0; plane < 3; ++plane) {
        int w = plane == 0 ? width : (width + 1) / 2, h = plane == 0 ? height : (height + 1) / 2;
        // Source rows may be padded to linesize, while the output is packed without gaps. At 640 x
        // 480 the planes take 307200 + 76800 + 76800 = 460800 bytes.
        for (int row = 0; row < h; ++row, output += w)
            std::memcpy(output, source->data[plane] + std::ptrdiff_t(row) * source->linesize[plane],
                        std::size_t(w));
    }
}

int CDecoder::decodeHw(void** surface, const uint8_t* input, int inputSize, int* width, int* height) {
    if (surface == nullptr || input == nullptr || width == nullptr || height == nullptr)
        return kBufferTooSmall;
    if (open(*width, *height) < 0)
        return kCannotOpen;
    if (!decodePacket(input, inputSize))
        return kNoPicture;
    if (_decoded->width != *width || _decoded->height != *height) {
        *width = _decoded->width;
        *height = _decoded->height;
        return kSizeChanged;
    }
    // For VAAPI frames FFmpeg keeps the surface id in data[3]. _decoded holds the reference to
    // that surface, so the caller should be done with it before the next decode or close.
    if (!_hardware || _decoded->format != AV_PIX_FMT_VAAPI)
        return kNoPicture;
    *surface = _decoded->data[3];
    return kPicture;
}

int CDecoder::convert(int sourceKind, const uint8_t* plane0, const uint8_t* plane1, int sourceWidth,
                      int sourceHeight, int sourceStride, int destinationCode, uint8_t* destination,
                      int destinationSize, int destinationWidth, int destinationHeight) {
    AVPixelFormat sourceFormat = PixelLayouts::convertSourceFormat(sourceKind);
    AVPixelFormat format = PixelLayouts::convertFormat(destinationCode);
    // Unusable arguments answer -9, failures after this test 1, and success 0.
    if (sourceFormat == AV_PIX_FMT_NONE || format == AV_PIX_FMT_NONE || destination == nullptr ||
        plane0 == nullptr ||
        destinationSize < PixelLayouts::pictureBytes(format, destinationWidth, destinationHeight))
        return -9;
    if (!_api.canScale() || sourceWidth <= 0 || sourceHeight <= 0 || sourceStride <= 0)
        return 1;

    // Planar 4:2:0 comes with its planes one after the other (plane 1, when given, is the first
    // chroma plane); NV12 with its chroma plane behind the luma unless plane 1 says otherwise.
    const uint8_t* sourcePlanes[4] = {plane0, nullptr, nullptr, nullptr};
    int sourceStrides[4] = {sourceStride, 0, 0, 0};
    std::ptrdiff_t lumaBytes = std::ptrdiff_t(sourceStride) * sourceHeight;
    if (sourceFormat == AV_PIX_FMT_YUV420P) {
        // For 640 x 480 with stride 640 the chroma stride is 320, so the planes start at 0, 307200
        // and 307200 + 320 * 240 = 384000.
        int chromaStride = (sourceStride + 1) / 2;
        sourcePlanes[1] = plane1 != nullptr ? plane1 : plane0 + lumaBytes;
        sourcePlanes[2] = sourcePlanes[1] + std::ptrdiff_t(chromaStride) * ((sourceHeight + 1) / 2);
        sourceStrides[1] = sourceStrides[2] = chromaStride;
    } else if (sourceFormat == AV_PIX_FMT_NV12) {
        sourcePlanes[1] = plane1 != nullptr ? plane1 : plane0 + lumaBytes;
        // NV12 interleaves both chroma components in one plane, so its half-width rows take as
        // many bytes as a luma row.
        sourceStrides[1] = sourceStride;
    }

    uint8_t* buffer = target(destination, destinationSize, format, destinationWidth, destinationHeight);
    uint8_t* planes[4];
    int strides[4];
    if (buffer == nullptr || _api.av_image_fill_arrays(planes, strides, buffer, format, destinationWidth,
                                                       destinationHeight, 1) < 0)
        return 1;
    // A scaler of its own leaves the one cached for decode() in place when both are used in turn.
    SwsContext* scaler =
        _api.sws_getContext(sourceWidth, sourceHeight, sourceFormat, destinationWidth, destinationHeight,
                            format, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (scaler == nullptr)
        return 1;
    int scaled = _api.sws_scale(scaler, sourcePlanes, sourceStrides, 0, sourceHeight, planes, strides);
    // Freed before the result is looked at, so the failure path does not leak it.
    _api.sws_freeContext(scaler);
    if (scaled < 0)
        return 1;
    if (buffer != destination)
        std::memcpy(destination, buffer,
                    std::size_t(PixelLayouts::pictureBytes(format, destinationWidth, destinationHeight)));
    return 0;
}

int CDecoder::hardwareMaxWidth() const {
    // Without an open codec there is no context to ask, and the answer is 0.
    return _context != nullptr ? HwDecoding::maxWidth(_api, _context) : 0;
}
