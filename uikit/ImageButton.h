#pragma once

#include "uikit/PushButtonBase.h"

// The theme's push button: one image per state (images 0 normal, 1 hover, 2 pressed, 3 disabled; a missing
// one is image 0), sized by image 0, with an optional caption (colours 4 to 7 by state, fonts 8 normal,
// 9 hover, 10 pressed, falling back to 8). Made with a state count of 2 or more, image 0 is one strip of
// that many frames (normal 0, hover 1, pressed 2, disabled 3) and the button is one frame in size; the
// picture may go into an image rectangle of its own, over an optional fill of the face.
class ImageButton : public PushButtonBase {
public:
    static constexpr const wchar_t* kClassName = L"DizuviImageButton";
    // The window class, a clone of the system button; true when it exists afterwards.
    static bool registerWindowClass();

    ImageButton();

    void paint(CDC* dc) override;
    virtual void create(int32_t x, int32_t y, CWnd* parent, uint32_t id, const LnfAttributes& attributes);
    // A button of a strip of stateCount frames (below 2: one image per state) in the window class, its
    // size the frame's (the image's) times the scale.
    void create(int32_t x, int32_t y, CWnd* parent, uint32_t id, const LnfAttributes& attributes,
                int32_t stateCount, float scale, const wchar_t* className);

    // Where the picture goes; an empty rectangle is (0, 0) at the button's size.
    virtual void setImageRect(int32_t x, int32_t y, int32_t width, int32_t height);
    // Fills the face before the picture: the pressed colour while pressed (or checked), else the normal one.
    void setBackgroundFill(bool fill, ARGB normal, ARGB pressed);
    // The face's fill, picture and caption, as paint draws them.
    virtual void drawContent(CDC& dc);

    int32_t getStateCount() const { return _stateCount; }
    const CRect& getImageRect() const { return _imageRect; }

protected:
    void createWithClass(const wchar_t* className, int32_t x, int32_t y, CWnd* parent, uint32_t id,
                         const LnfAttributes& attributes);

private:
    // The strip's frame of the current state.
    int32_t frameIndex() const;
    void drawStripFrame(CDC& dc);

    int32_t _stateCount = 1;
    CRect _imageRect;
    bool _backgroundFill = false;
    ARGB _normalBackground = 0xFF000000;
    ARGB _pressedBackground = 0xFF000000;
};
