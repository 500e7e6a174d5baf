#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "appdata/AbstractDatabaseRecord.h"
#include "basekit/BitMask32.h"
#include "basekit/ISerializable.h"
#include "basekit/UniqueID.h"

// One recorder as the operator keeps it: where it is reached, with which account, its counts, camera
// titles and group, plus run-time state that travels with copies but is never stored in the table.
class Site : public AbstractDatabaseRecord, public ISerializable {
public:
    static constexpr int32_t kCameras = 16;

    // A new id and group id, titles CAM1 to CAM16, counts 16, everything else empty, zero or false.
    Site();
    explicit Site(const UniqueID& id);
    Site(const Site& other) = default;
    Site& operator=(const Site& other) = default;

    // Columns by position: id, name, address, description, mac, live_port, playback_port, setup_port, user,
    // password, auto_login, layout, camera_count, audio_count, sensor_count, alarm_count, cam1 to cam16,
    // groupId (a missing or NULL group reads as the nil id; a NULL text as ""; the four counts are kept
    // within 0 to 16). Run-time fields stay.
    void readRow(RowSet& row) override;

    // The binary form: 295 bytes plus the byte lengths of the six texts and the sixteen titles.
    int32_t getSerializedSize() const override;
    void deserializeAt(Buffer&, int32_t) override {}
    // Throws BufferException, with the site unchanged, when the form runs past the buffer's limit.
    void deserialize(Buffer& buffer) override;
    void serializeAt(Buffer&, int32_t) const override {}
    void serialize(Buffer& buffer) const override;

    const UniqueID& getId() const { return _id; }
    void setId(const UniqueID& id) { _id = id; }
    const char* getName() const { return _name.c_str(); }
    void setName(const std::string& name) { _name = name; }
    const std::string& getAddress() const { return _address; }
    void setAddress(const std::string& address) { _address = address; }
    const std::string& getDescription() const { return _description; }
    void setDescription(const std::string& description) { _description = description; }
    const std::string& getMac() const { return _mac; }
    void setMac(const std::string& mac) { _mac = mac; }
    int32_t getLivePort() const { return _livePort; }
    void setLivePort(int32_t port) { _livePort = port; }
    int32_t getPlaybackPort() const { return _playbackPort; }
    void setPlaybackPort(int32_t port) { _playbackPort = port; }
    int32_t getSetupPort() const { return _setupPort; }
    void setSetupPort(int32_t port) { _setupPort = port; }
    const std::string& getUser() const { return _user; }
    // A null text stands for "".
    void setUser(const char* user) { _user = user ? user : ""; }
    const std::string& getPassword() const { return _password; }
    void setPassword(const char* password) { _password = password ? password : ""; }
    bool getAutoLogin() const { return _autoLogin; }
    void setAutoLogin(bool autoLogin) { _autoLogin = autoLogin; }
    void setCredentials(const char* user, bool autoLogin, const char* password);
    // 0 keeps the current layout, 1 to 8 the grids 1x1 to 8x8.
    int32_t getLayout() const { return _layout; }
    void setLayout(int32_t layout) { _layout = layout; }
    int32_t getCameraCount() const { return _cameraCount; }
    void setCameraCount(int32_t count) { _cameraCount = count; }
    int32_t getAudioCount() const { return _audioCount; }
    void setAudioCount(int32_t count) { _audioCount = count; }
    int32_t getSensorCount() const { return _sensorCount; }
    void setSensorCount(int32_t count) { _sensorCount = count; }
    int32_t getAlarmCount() const { return _alarmCount; }
    void setAlarmCount(int32_t count) { _alarmCount = count; }
    // Camera slots by index 0 to 15 (std::out_of_range beyond).
    const std::string& getCameraTitle(int32_t camera) const { return _cameraTitles.at(camera); }
    void setCameraTitle(int32_t camera, const std::string& title) { _cameraTitles.at(camera) = title; }
    const UniqueID& getGroupId() const { return _groupId; }
    void setGroupId(const UniqueID& groupId) { _groupId = groupId; }

    // Run-time state.
    const std::string& getRemoteDescription() const { return _remoteDescription; }
    void setRemoteDescription(const std::string& description) { _remoteDescription = description; }
    const BitMask32& getConnectedCameras() const { return _connectedCameras; }
    void setConnectedCameras(const BitMask32& cameras) { _connectedCameras = cameras; }
    int32_t getCameraStatus(int32_t camera) const { return _cameraStatus.at(camera); }
    void setCameraStatus(int32_t camera, int32_t status) { _cameraStatus.at(camera) = status; }
    int32_t getCovertLevel(int32_t camera) const { return _covertLevel.at(camera); }
    void setCovertLevel(int32_t camera, int32_t level) { _covertLevel.at(camera) = level; }
    bool isPtzAvailable(int32_t camera) const { return _ptzAvailable.at(camera); }
    void setPtzAvailable(int32_t camera, bool available) { _ptzAvailable.at(camera) = available; }
    bool isVoiceAvailable(int32_t camera) const { return _voiceAvailable.at(camera); }
    void setVoiceAvailable(int32_t camera, bool available) { _voiceAvailable.at(camera) = available; }
    int16_t getPtzModel(int32_t camera) const { return _ptzModel.at(camera); }
    void setPtzModel(int32_t camera, int16_t model) { _ptzModel.at(camera) = model; }

private:
    UniqueID _id;
    std::string _name;
    std::string _address;
    std::string _description;
    std::string _mac;
    int32_t _livePort = 0;
    int32_t _playbackPort = 0;
    int32_t _setupPort = 0;
    std::string _user;
    std::string _password;
    bool _autoLogin = false;
    int32_t _layout = 0;
    int32_t _cameraCount = kCameras;
    int32_t _audioCount = kCameras;
    int32_t _sensorCount = kCameras;
    int32_t _alarmCount = kCameras;
    std::array<std::string, kCameras> _cameraTitles;
    UniqueID _groupId;
    std::string _remoteDescription;
    BitMask32 _connectedCameras{0};
    std::array<int32_t, kCameras> _cameraStatus{};
    std::array<int32_t, kCameras> _covertLevel{};
    std::array<bool, kCameras> _ptzAvailable{};
    std::array<bool, kCameras> _voiceAvailable{};
    std::array<int16_t, kCameras> _ptzModel{};
};
