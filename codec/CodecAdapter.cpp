/*
 * Keeps one audio encoder, one audio decoder and one video decoder, and picks their classes from
 * the codec codes. A getter passes its slot to coderFor, which under the slot's mutex drops the
 * coder when the codes differ and calls the matching virtual create function when the slot is
 * empty. Audio kinds are first translated to codes and then take the same path. The create
 * functions keep nothing themselves; the slots own what coderFor gets from them.
 */
#include "codec/CodecAdapter.h"

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "codec/ADPCMAudioDecoder.h"
#include "codec/ADPCMAudioEncoder.h"
#include "codec/CodecCodes.h"
#include "codec/FfmpegDecoder.h"
#include "codec/G726AudioDecoder.h"
#include "codec/G726AudioEncoder.h"
#include "codec/H264Decoder.h"
#include "codec/MJPEGDecoder.h"
#include "codec/PCMAQyxAudioDecoder.h"
#include "codec/PCMAQyxAudioEncoder.h"
#include "codec/PCMUQyxAudioDecoder.h"
#include "codec/PCMUQyxAudioEncoder.h"
#include "codec/dm816X/Dm816XVideoDecoder.h"
#include "codec/hi3511/Hi3511AudioEncoder.h"
#include "codec/hi3511/Hi3511VideoDecoder.h"
#include "codec/hi3531/Hi3531VideoDecoder.h"
#include "codec/hr320/Hr320AudioDecoder.h"
#include "codec/hr320/Hr320AudioEncoder.h"
#include "codec/hr320/Hr320VideoDecoder.h"

namespace {
using C = CodecCodes;

// The G.726 bit rate of a variant; 0 for a variant that names none.
int32_t g726BitRate(uint32_t variant) {
    if (variant == C::Variant16Kb || variant == C::Variant16kb) {
        return 16000;
    }
    if (variant == C::Variant24Kb) {
        return 24000;
    }
    if (variant == C::Variant32Kb) {
        return 32000;
    }
    if (variant == C::Variant40Kb) {
        return 40000;
    }
    return 0;
}

bool isOneOf(uint32_t code, std::initializer_list<uint32_t> codes) {
    for (uint32_t candidate : codes) {
        if (code == candidate) {
            return true;
        }
    }
    return false;
}

// Plain H.264 or H.265 through the codec plug-in; null for other codecs.
IVideoDecoder* pluginDecoder(uint32_t codec) {
    if (codec == C::CodecH264) {
        return new FfmpegDecoder(FfmpegDecoder::CodecH264);
    }
    if (codec == C::CodecH265) {
        return new FfmpegDecoder(FfmpegDecoder::CodecH265);
    }
    return nullptr;
}
} // namespace

CodecAdapter::~CodecAdapter() {
    // No slot mutex is taken here, so other threads must be done with the getters and their coders
    // before destruction.
    release(_audioEncoder);
    release(_audioDecoder);
    release(_videoDecoder);
}

template <class Coder> void CodecAdapter::release(Slot<Coder>& slot) {
    if (!slot.coder) {
        return;
    }
    // This runs from the destructor, where an escaping exception would end the process; an
    // Exception from close is printed and the coder is still deleted.
    try {
        slot.coder->close();
    } catch (const Exception& e) {
        debugPrintExceptionln(e);
    }
    slot.coder.reset();
}

template <class Coder, class Create>
Coder* CodecAdapter::coderFor(Slot<Coder>& slot, const CodecInfo& info, Create create) {
    MutexLock guard(slot.mutex);
    if (!(info == slot.info)) {
        // The new codes are stored and the old coder is moved out before close, so if close
        // throws, the coder is still deleted and the next call with these codes finds an empty
        // slot and creates one.
        slot.info = info;
        if (slot.coder) {
            std::unique_ptr<Coder> old = std::move(slot.coder);
            old->close();
        }
    }
    if (!slot.coder) {
        slot.coder.reset(create(info));
        if (slot.coder) {
            slot.coder->init();
        }
    }
    return slot.coder.get();
}

IAudioEncoder* CodecAdapter::audioEncoder(const CodecInfo& info) {
    // The lambda calls the virtual create function, so a subclass can supply its own coders.
    return coderFor(_audioEncoder, info,
                    [this](const CodecInfo& codes) { return createAudioEncoder(codes); });
}

IAudioDecoder* CodecAdapter::audioDecoder(const CodecInfo& info) {
    return coderFor(_audioDecoder, info,
                    [this](const CodecInfo& codes) { return createAudioDecoder(codes); });
}

IVideoDecoder* CodecAdapter::videoDecoder(const CodecInfo& info) {
    return coderFor(_videoDecoder, info,
                    [this](const CodecInfo& codes) { return createVideoDecoder(codes); });
}

bool CodecAdapter::codecInfoForAudioKind(uint32_t audioKind, CodecInfo& info) {
    if (audioKind == C::AudioKindVemo) {
        info = CodecInfo(C::VendorVemo, C::ModelI320, C::CodecApcm, 0, 0);
    } else if (audioKind == C::AudioKindDvi4) {
        // With VendorHiSi the two directions use different families: Hi3511AudioEncoder writes,
        // and ADPCMAudioDecoder reads with a header length of 4.
        info = CodecInfo(C::VendorHiSi, C::Model3510, C::CodecApcm, 0, 0);
    } else if (audioKind == C::AudioKindImad) {
        info = CodecInfo(C::VendorTI, C::Model816x, C::CodecApcm, 0, 0);
    } else {
        return false;
    }
    return true;
}

IAudioEncoder* CodecAdapter::audioEncoderFor(uint32_t audioKind) {
    CodecInfo info;
    // An unknown kind returns before the slot is touched, so the present coder stays usable.
    return codecInfoForAudioKind(audioKind, info) ? audioEncoder(info) : nullptr;
}

IAudioDecoder* CodecAdapter::audioDecoderFor(uint32_t audioKind) {
    CodecInfo info;
    return codecInfoForAudioKind(audioKind, info) ? audioDecoder(info) : nullptr;
}

IVideoDecoder* CodecAdapter::createVideoDecoder(const CodecInfo& info) {
    const uint32_t vendor = info.vendor();
    const uint32_t model = info.model();
    const uint32_t codec = info.codec();
    // CodecMjpg is settled before the vendor, because the vendor branches below can choose by
    // model alone.
    if (codec == C::CodecMjpg) {
        return new MJPEGDecoder();
    }
    if (vendor == C::VendorQrln && model == C::ModelOnvf && codec == C::CodecH264) {
        return new H264Decoder();
    }
    if (vendor == C::VendorHiSi) {
        if (isOneOf(model, {C::Model3510, C::Model3515, C::Model3520})) {
            return new Hi3511VideoDecoder();
        }
        // Class names do not follow the models: Model3511 and Model3531 get Dm816XVideoDecoder,
        // while Hi3531VideoDecoder serves VendorAmba with ModelA5s.
        if (isOneOf(model, {C::Model3511, C::Model3531, C::Model353a, C::Model352d, C::Model3521})) {
            return new Dm816XVideoDecoder();
        }
        return pluginDecoder(codec);
    }
    if (vendor == C::VendorVemo) {
        // Unlike an unlisted VendorHiSi model, which may still get the plug-in, an unlisted model
        // of this vendor gets null, even for H.264.
        return model == C::ModelI320 ? new Hr320VideoDecoder() : nullptr;
    }
    if (vendor == C::VendorTI) {
        return model == C::Model816x ? new Dm816XVideoDecoder() : nullptr;
    }
    if (vendor == C::VendorAmba) {
        return model == C::ModelA5s ? new Hi3531VideoDecoder() : nullptr;
    }
    return pluginDecoder(codec);
}

IAudioEncoder* CodecAdapter::createAudioEncoder(const CodecInfo& info) {
    const uint32_t codec = info.codec();
    // The vendor cases have to stand before the plain CodecApcm test below, which would otherwise
    // give ADPCMAudioEncoder to both.
    if (codec == C::CodecApcm && info.vendor() == C::VendorHiSi) {
        return new Hi3511AudioEncoder();
    }
    if (codec == C::CodecApcm && info.vendor() == C::VendorVemo) {
        return new Hr320AudioEncoder();
    }
    if (codec == C::CodecG711) {
        if (info.subType() == C::SubTypePcmu) {
            return new PCMUQyxAudioEncoder();
        }
        return info.subType() == C::SubTypePcma ? new PCMAQyxAudioEncoder() : nullptr;
    }
    if (codec == C::CodecApcm) {
        return new ADPCMAudioEncoder();
    }
    if (codec == C::CodecG726) {
        const int32_t bitRate = g726BitRate(info.variant());
        return bitRate != 0 ? new G726AudioEncoder(bitRate) : nullptr;
    }
    return nullptr;
}

IAudioDecoder* CodecAdapter::createAudioDecoder(const CodecInfo& info) {
    const uint32_t codec = info.codec();
    // With VendorHiSi, a 168-byte ADPCM frame loses 4 header and 4 state bytes, leaving 160 code
    // bytes, or 640 bytes of samples.
    const int32_t headerLength = info.vendor() == C::VendorHiSi ? 4 : 0;
    if (codec == C::CodecG726) {
        const int32_t bitRate = g726BitRate(info.variant());
        // A variant that names no rate is decoded as 16000 here, although createAudioEncoder
        // answers null for it.
        return new G726AudioDecoder(bitRate != 0 ? bitRate : 16000, headerLength);
    }
    if (codec == C::CodecG711) {
        if (info.subType() == C::SubTypePcmu) {
            return new PCMUQyxAudioDecoder();
        }
        return info.subType() == C::SubTypePcma ? new PCMAQyxAudioDecoder() : nullptr;
    }
    if (codec == C::CodecApcm) {
        if (info.vendor() == C::VendorVemo) {
            return new Hr320AudioDecoder();
        }
        return new ADPCMAudioDecoder(headerLength);
    }
    return nullptr;
}
