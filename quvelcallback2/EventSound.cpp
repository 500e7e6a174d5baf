/*
 * Plays a sound file through OpenAL after FFmpeg has decoded it whole into memory. play opens the
 * device, loads the file and starts the one source, in that order, because load writes to the
 * buffer and source that openDevice makes. A path equal to the last one is not decoded again.
 * Device, context, source and buffer are kept between calls and released in the destructor.
 */
#include "quvelcallback2/EventSound.h"

#include <AL/al.h>
#include <AL/alc.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <memory>

namespace {
// Decodes the first audio stream to interleaved 16-bit samples of at most two channels.
bool decode(const std::string& path, std::vector<int16_t>& samples, int32_t& channels, int32_t& rate) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        return false;
    }
    // avformat_open_input frees the context itself when it fails, so the owner takes over only
    // after it has succeeded.
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> formatOwner(
        format, [](AVFormatContext* f) { avformat_close_input(&f); });
    if (avformat_find_stream_info(format, nullptr) < 0) {
        return false;
    }
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream < 0) {
        return false;
    }
    const AVCodecParameters* parameters = format->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) {
        return false;
    }
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> decoder(avcodec_alloc_context3(codec),
                                                                       [](AVCodecContext* c) { avcodec_free_context(&c); });
    if (!decoder || avcodec_parameters_to_context(decoder.get(), parameters) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        return false;
    }
    // Mono stays mono and anything wider is mixed to two channels, since load hands OpenAL a mono
    // or a stereo format: six channels give 2.
    channels = decoder->ch_layout.nb_channels >= 2 ? 2 : 1;
    rate = decoder->sample_rate;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, channels);
    SwrContext* resampler = nullptr;
    // The rate is the same on both sides, so the conversion changes just the sample format and the
    // channel layout. The output then needs no more room than the frame's own sample count.
    if (swr_alloc_set_opts2(&resampler, &outLayout, AV_SAMPLE_FMT_S16, rate, &decoder->ch_layout,
                            decoder->sample_fmt, rate, 0, nullptr) < 0 ||
        swr_init(resampler) < 0) {
        swr_free(&resampler);
        return false;
    }
    std::unique_ptr<SwrContext, void (*)(SwrContext*)> resamplerOwner(resampler, [](SwrContext* s) { swr_free(&s); });
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    auto drain = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            const size_t at = samples.size();
            // Makes room for the whole frame, then cuts it to what was converted: 1024 samples in
            // stereo add 2048 values, and if 1000 came out, 2000 stay. A negative result, an
            // error, leaves none of the frame.
            samples.resize(at + static_cast<size_t>(frame->nb_samples) * channels);
            auto* out = reinterpret_cast<uint8_t*>(samples.data() + at);
            const int converted = swr_convert(resampler, &out, frame->nb_samples,
                                              const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            samples.resize(at + static_cast<size_t>(converted > 0 ? converted : 0) * channels);
        }
    };
    while (av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == stream && avcodec_send_packet(decoder.get(), packet.get()) == 0) {
            drain();
        }
        av_packet_unref(packet.get());
    }
    // A null packet marks the end of the input; the decoder then gives out the frames it still
    // holds, which the last drain collects.
    avcodec_send_packet(decoder.get(), nullptr);
    drain();
    return !samples.empty();
}
} // namespace

// The source goes before its buffer, as OpenAL does not delete a buffer that a source still uses.
// Both need the current context, so the context follows them, and the device closes last.
EventSound::~EventSound() {
    if (_source) {
        alDeleteSources(1, &_source);
        alDeleteBuffers(1, &_buffer);
    }
    if (_context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext*>(_context));
    }
    if (_device) {
        alcCloseDevice(static_cast<ALCdevice*>(_device));
    }
}

bool EventSound::openDevice() {
    // A source that exists marks the work as done. A device that would not open leaves _device
    // null, so the next call tries again.
    if (_source) {
        return true;
    }
    if (!_device) {
        _device = alcOpenDevice(nullptr);
        if (!_device) {
            return false;
        }
        _context = alcCreateContext(static_cast<ALCdevice*>(_device), nullptr);
    }
    if (!_context || !alcMakeContextCurrent(static_cast<ALCcontext*>(_context))) {
        return false;
    }
    alGenSources(1, &_source);
    alGenBuffers(1, &_buffer);
    return alGetError() == AL_NO_ERROR;
}

bool EventSound::load(const std::string& path) {
    if (path == _loaded) {
        return !_samples.empty();
    }
    // Remembered before decoding, so a file that failed is not read again until another path has
    // been asked for; its empty samples then answer false.
    _loaded = path;
    _samples.clear();
    if (!decode(path, _samples, _channels, _rate)) {
        _samples.clear();
        return false;
    }
    alSourcei(_source, AL_BUFFER, 0);
    alBufferData(_buffer, _channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, _samples.data(),
                 static_cast<ALsizei>(_samples.size() * sizeof(int16_t)), _rate);
    alSourcei(_source, AL_BUFFER, static_cast<ALint>(_buffer));
    return alGetError() == AL_NO_ERROR;
}

bool EventSound::play(const std::string& path) {
    if (!openDevice() || !load(path)) {
        return false;
    }
    ALint state = 0;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    // alSourcePlay on a playing source would start it over from the beginning; the running sound
    // is left to finish instead.
    if (state == AL_PLAYING) {
        return false;
    }
    alSourcePlay(_source);
    return alGetError() == AL_NO_ERROR;
}
