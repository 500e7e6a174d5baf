#pragma once

#include <cstdint>

#include "appdata/ConnectionItem.h"
#include "appdata/Favorite.h"
#include "appdata/Site.h"
#include "basekit/DateTime.h"

// A site and a moment: the site, then the 8-byte date and time.
class AbstractSiteTimeItem : public ConnectionItem {
public:
    Site& site() { return _site; }
    const Site& site() const { return _site; }
    DateTime& time() { return _time; }
    const DateTime& time() const { return _time; }

    int32_t getSerializedSize() const override;
    void deserialize(Buffer& buffer) override;
    void serialize(Buffer& buffer) const override;

protected:
    explicit AbstractSiteTimeItem(int32_t type) : ConnectionItem(type) {}

private:
    Site _site;
    DateTime _time;
};

// One camera of a site and the viewer tile it goes to: the site, the camera and the screen (32-bit each).
class AbstractSiteCameraItem : public ConnectionItem {
public:
    Site& site() { return _site; }
    const Site& site() const { return _site; }
    // Camera index 0 to 15 within the site.
    int32_t getCamera() const { return _camera; }
    void setCamera(int32_t camera) { _camera = camera; }
    // Viewer tile the camera was dropped on; -1 when none.
    int32_t getScreen() const { return _screen; }
    void setScreen(int32_t screen) { _screen = screen; }

    int32_t getSerializedSize() const override;
    void deserialize(Buffer& buffer) override;
    void serialize(Buffer& buffer) const override;

protected:
    explicit AbstractSiteCameraItem(int32_t type) : ConnectionItem(type) {}

private:
    Site _site;
    int32_t _camera = 0;
    int32_t _screen = 0;
};

// A stored site; the time is invalid unless a moment to play back from is given.
class ConnectionSiteItem : public AbstractSiteTimeItem {
public:
    ConnectionSiteItem() : AbstractSiteTimeItem(kSite) {}
};

// A recorder found on the local network.
class ConnectionAutoSiteItem : public ConnectionItem {
public:
    ConnectionAutoSiteItem() : ConnectionItem(kAutoSite) {}

    Site& site() { return _site; }
    const Site& site() const { return _site; }

    int32_t getSerializedSize() const override { return _site.getSerializedSize(); }
    void deserialize(Buffer& buffer) override { _site.deserialize(buffer); }
    void serialize(Buffer& buffer) const override { _site.serialize(buffer); }

private:
    Site _site;
};

class ConnectionFavoriteItem : public ConnectionItem {
public:
    ConnectionFavoriteItem() : ConnectionItem(kFavorite) {}

    Favorite& favorite() { return _favorite; }
    const Favorite& favorite() const { return _favorite; }

    int32_t getSerializedSize() const override { return _favorite.getSerializedSize(); }
    void deserialize(Buffer& buffer) override { _favorite.deserialize(buffer); }
    void serialize(Buffer& buffer) const override { _favorite.serialize(buffer); }

private:
    Favorite _favorite;
};

// The site of an event notice and the event's date and time.
class ConnectionCallbackItem : public AbstractSiteTimeItem {
public:
    ConnectionCallbackItem() : AbstractSiteTimeItem(kCallback) {}
};

class ConnectionSiteCameraItem : public AbstractSiteCameraItem {
public:
    ConnectionSiteCameraItem() : AbstractSiteCameraItem(kSiteCamera) {}
};

class ConnectionAutoSiteCameraItem : public AbstractSiteCameraItem {
public:
    ConnectionAutoSiteCameraItem() : AbstractSiteCameraItem(kAutoSiteCamera) {}
};
