#pragma once

#include <cstdint>

class ICameraInfo;
class MediaFrame;
class MotionZoneInfoCommand;
class PrivacyZoneInfoCommand;
class ProductInfo;
class RemoteSystemInfo;

// What a zone tool hears of its live session, on the dispatcher's worker thread; records are lent for
// the call. Each tool overrides the zone information it edits.
class IRemoteLiveListener {
public:
    virtual ~IRemoteLiveListener() = default;
    virtual void OnConnecting(int32_t handle) = 0;
    virtual void OnSessionOpened(int32_t handle) = 0;
    virtual void OnDisconnected(int32_t handle, int32_t& reason) = 0;
    virtual void OnProductInfo(int32_t handle, const ProductInfo& info) = 0;
    virtual void OnSystemInfo(int32_t handle, const RemoteSystemInfo& info) = 0;
    virtual void OnCameraInfo(int32_t handle, const ICameraInfo& info) = 0;
    virtual void OnAudioFrame(int32_t handle, const MediaFrame& frame) = 0;
    virtual void OnVideoFrame(int32_t handle, const MediaFrame& frame) = 0;
    virtual void OnMotionZoneInfo(int32_t, const MotionZoneInfoCommand&) {}
    virtual void OnPrivacyZoneInfo(int32_t, const PrivacyZoneInfoCommand&) {}
};
