/*
 * Translates the caller's layout codes into FFmpeg pixel formats and counts the bytes of a
 * picture. Codes 11, 12, 21 and 22 have red and blue exchanged between decodeFormat and
 * convertFormat: 11 is RGBA in the first and BGRA in the second. The two tables therefore cannot
 * be merged.
 */
#include "PixelLayouts.h"

AVPixelFormat PixelLayouts::decodeFormat(int code) {
    switch (code) {
    case kYuv420Planar:
        return AV_PIX_FMT_YUV420P;
    case 11:
        return AV_PIX_FMT_RGBA;
    case 12:
        return AV_PIX_FMT_BGR24;
    case 21:
        return AV_PIX_FMT_RGB24;
    case 22:
        return AV_PIX_FMT_BGRA;
    default:
        return AV_PIX_FMT_YUYV422;
    }
}

AVPixelFormat PixelLayouts::convertFormat(int code) {
    switch (code) {
    case kYuyv422:
        return AV_PIX_FMT_YUYV422;
    case 11:
        return AV_PIX_FMT_BGRA;
    case 12:
        return AV_PIX_FMT_RGB24;
    case 21:
        return AV_PIX_FMT_BGR24;
    case 22:
        return AV_PIX_FMT_RGBA;
    default:
        return AV_PIX_FMT_NONE;
    }
}

AVPixelFormat PixelLayouts::convertSourceFormat(int kind) {
    switch (kind) {
    case 0:
        return AV_PIX_FMT_YUV420P;
    case 1:
        return AV_PIX_FMT_NV12;
    case 2:
        return AV_PIX_FMT_YUYV422;
    default:
        return AV_PIX_FMT_NONE;
    }
}

int64_t PixelLayouts::pictureBytes(AVPixelFormat format, int width, int height) {
    // Widened before the multiplication, because 65536 x 65536 would overflow an int.
    int64_t pixels = int64_t(width) * height;
    switch (format) {
    case AV_PIX_FMT_RGB24:
    case AV_PIX_FMT_BGR24:
        return pixels * 3;
    case AV_PIX_FMT_RGBA:
    case AV_PIX_FMT_BGRA:
        return pixels * 4;
    case AV_PIX_FMT_YUV420P:
        // A full plane plus two quarter planes: 1920x1080 gives 3110400 bytes.
        return pixels * 3 / 2;
    default:
        return pixels * 2;
    }
}
