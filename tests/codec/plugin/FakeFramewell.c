/* A stand-in for the codec plug-in: the exported functions of the real one, recording how they are called.
   FAKE_TAG names the build; FAKE_WITHOUT_THREAD_COUNT and FAKE_WITHOUT_DECODE leave those functions out. */

#include <stdint.h>
#include <string.h>

/* Answers the plug-in's calls without any codec work and keeps a record of them in file-level
   variables, which the fake_ functions read back. Opening a decoder takes a slot from a fixed
   array that remembers the picture size and whether the hardware entry was used, and the decode
   functions check their arguments against that slot. The variables have no locks and are not
   reset, so the counts are totals since the library was loaded. */
#define EXPORT __attribute__((visibility("default")))

typedef struct CDecoder {
    int hardware;
    int width;
    int height;
} CDecoder;

/* Slots are handed out in turn and close does not free them: the 17th open gets slot 0 again and
   overwrites its size and kind. At most 16 handles can therefore keep their own values. */
static CDecoder decoders[16];
static int decodersUsed;
/* Stays -1 until decoder_thread_count is called, so a reader can tell "not called" from a count of
   0. */
static int threadCount = -1;
static char lastFolder[4096];
static int hardwareOpens;
static int softwareOpens;
static int hardwareDecodes;
static int closes;

EXPORT const char* fake_tag(void) {
    return FAKE_TAG;
}
EXPORT int fake_thread_count(void) {
    return threadCount;
}
EXPORT const char* fake_last_folder(void) {
    return lastFolder;
}
EXPORT int fake_counts(int which) {
    switch (which) {
    case 0:
        return softwareOpens;
    case 1:
        return hardwareOpens;
    case 2:
        return hardwareDecodes;
    default:
        return closes;
    }
}

static CDecoder* newDecoder(const char* folder, int hardware, int width, int height) {
    /* The copy stops one byte before the end of a zero-initialised array, so the text stays
       terminated for long paths. A null folder is stored as "(null)" to keep it apart from an
       empty one. */
    strncpy(lastFolder, folder != NULL ? folder : "(null)", sizeof lastFolder - 1);
    CDecoder* decoder = &decoders[decodersUsed++ % 16];
    decoder->hardware = hardware;
    decoder->width = width;
    decoder->height = height;
    return decoder;
}

#ifndef FAKE_WITHOUT_THREAD_COUNT
EXPORT int decoder_thread_count(int count) {
    threadCount = count;
    return count;
}
#endif

EXPORT CDecoder* decoder_open(const char* folder, int codec, int width, int height, int flags) {
    (void)codec;
    (void)flags;
    ++softwareOpens;
    return newDecoder(folder, 0, width, height);
}

EXPORT uint8_t decoder_supportHw(const char* folder, const char* device) {
    (void)folder;
    return device != NULL && device[0] != '\0';
}

/* Hardware decoders open only for the device "fake-device". */
EXPORT CDecoder* decoder_openHw(const char* folder, int codec, const char* device, int width, int height,
                                int flags) {
    (void)codec;
    (void)flags;
    /* A refused open returns before the counter, the slots and the recorded folder change. */
    if (device == NULL || strcmp(device, "fake-device") != 0)
        return NULL;
    ++hardwareOpens;
    return newDecoder(folder, 1, width, height);
}

EXPORT void decoder_close(CDecoder* decoder) {
    (void)decoder;
    ++closes;
}

#ifndef FAKE_WITHOUT_DECODE
/* Fills the picture with the byte 0x5A. */
EXPORT int decode(CDecoder* decoder, uint8_t* output, int outputSize, const uint8_t* input, int inputSize,
                  int* width, int* height, int layout, int shift, int* outputWidth, int* outputHeight) {
    (void)input;
    (void)inputSize;
    (void)layout;
    (void)shift;
    (void)outputWidth;
    (void)outputHeight;
    if (decoder == NULL || output == NULL)
        return 2;
    /* The size is only compared: on 25 *width and *height keep the caller's values. */
    if (*width != decoder->width || *height != decoder->height)
        return 25;
    /* A 64 x 48 decoder needs 64 * 48 * 3 / 2 = 4608 bytes; 4607 gives 2. */
    if (outputSize < decoder->width * decoder->height * 3 / 2)
        return 2;
    memset(output, 0x5A, (size_t)(decoder->width * decoder->height * 3 / 2));
    return 0;
}
#endif

EXPORT int decodeHw(CDecoder* decoder, void** surface, const uint8_t* input, int inputSize, int* width,
                    int* height) {
    (void)input;
    (void)inputSize;
    (void)width;
    (void)height;
    if (decoder == NULL || !decoder->hardware)
        return 7;
    ++hardwareDecodes;
    *surface = decoder;
    return 0;
}

EXPORT int convert(CDecoder* decoder, int sourceKind, const uint8_t* sourcePlane0,
                   const uint8_t* sourcePlane1, int sourceWidth, int sourceHeight, int sourceStride,
                   int destinationCode, uint8_t* destination, int destinationSize, int destinationWidth,
                   int destinationHeight) {
    (void)decoder, (void)sourceKind, (void)sourcePlane0, (void)sourcePlane1, (void)sourceWidth;
    (void)sourceHeight, (void)sourceStride, (void)destinationCode, (void)destination, (void)destinationSize;
    (void)destinationWidth, (void)destinationHeight;
    return -9;
}
