#pragma once

#include <memory>

#include "uikit/PaintableWnd.h"

// A static picture: the theme's image 0, else a picture handed over by the owner, else a field of colour 1;
// the last two framed in colour 2.
class ImageBox : public PaintableWnd {
public:
    void paint(CDC* dc) override;
    // With image 0 the box takes that image's size.
    virtual void create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                        const LnfAttributes& attributes);
    // Keeps a copy of the picture (the caller keeps its own); null removes it.
    void setImage(const Bitmap* picture);
    const Bitmap* getImage() const { return _picture.get(); }

private:
    LnfAttributes _attributes;
    std::unique_ptr<Bitmap> _picture;
};
