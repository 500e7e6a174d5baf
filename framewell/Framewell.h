#pragma once

/* The codec plug-in's exported functions, bound by name at run time. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(FRAMEWELL_BUILD)
#define FRAMEWELL_EXPORT __attribute__((visibility("default")))
#else
#define FRAMEWELL_EXPORT
#endif

typedef struct CDecoder CDecoder;
typedef struct CEncoder CEncoder;

/* Codec types (low byte): 0x01 and 'A' MJPEG; 'U', '[', 'K', 'L', 'N' MPEG-4 Part 2; 'Y', 'Z' H.264;
   '_' HEVC; 'F' the own MPEG-4 Visual core.
   The library directory names the folder holding the FFmpeg libraries (one trailing '/' or '\\'
   tolerated); null or empty means the system's library path. Only the first load of a process uses
   its directory. The hardware device is a VAAPI device name, such as a DRM render node. */

FRAMEWELL_EXPORT CDecoder* decoder_open(const char* libraryDirectory, int codecType, int width, int height,
                                        int flags);
FRAMEWELL_EXPORT uint8_t decoder_supportHw(const char* libraryDirectory, const char* device);
FRAMEWELL_EXPORT CDecoder* decoder_openHw(const char* libraryDirectory, int codecType, const char* device,
                                          int width, int height, int flags);
FRAMEWELL_EXPORT void decoder_close(CDecoder* decoder);
/* 0 picture, 2 buffer too small or null pointer, 7 no picture, 9 cannot open, 25 size changed. */
FRAMEWELL_EXPORT int decode(CDecoder* decoder, uint8_t* output, int outputSize, const uint8_t* input,
                            int inputSize, int* width, int* height, int layout, int shift, int* outputWidth,
                            int* outputHeight);
/* On 0 the surface receives the VAAPI surface id of the picture, valid until the next call. */
FRAMEWELL_EXPORT int decodeHw(CDecoder* decoder, void** surface, const uint8_t* input, int inputSize,
                              int* width, int* height);
FRAMEWELL_EXPORT int decoder_thread_count(int count);
/* 0 done, 1 the scaler failed, -9 refused. */
FRAMEWELL_EXPORT int convert(CDecoder* decoder, int sourceKind, const uint8_t* sourcePlane0,
                             const uint8_t* sourcePlane1, int sourceWidth, int sourceHeight, int sourceStride,
                             int destinationCode, uint8_t* destination, int destinationSize,
                             int destinationWidth, int destinationHeight);
FRAMEWELL_EXPORT CEncoder* encoder_open(const char* libraryDirectory, int codecType);
FRAMEWELL_EXPORT void encoder_close(CEncoder* encoder);
/* 0 coded frame returned (kind 1 key frame, 2 other), 9 cannot configure, 13 cannot encode. */
FRAMEWELL_EXPORT int encode(CEncoder* encoder, int width, int height, int rate, int gop,
                            const uint8_t* picture, int reserved, uint8_t** codedData, int* codedSize,
                            int* frameKind);

#ifdef __cplusplus
}
#endif
