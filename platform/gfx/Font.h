#pragma once

#include <QFont>
#include <QStringList>
#include <string>

namespace platform::gfx {

enum FontStyle : int32_t { FontStyleRegular = 0, FontStyleBold = 1, FontStyleItalic = 2, FontStyleBoldItalic = 3 };
// The unit of a font's size: GDI's points, or GDI+'s pixels.
enum class FontUnit { Point, Pixel };

// A font by face and size (points unless given in pixels). Faces the design names that this system lacks are mapped to
// installed ones (fontFaceFor); a face that is neither installed nor mapped falls back to the default face.
class Font {
public:
    Font() = default;
    Font(const std::wstring& face, float size, int32_t style = FontStyleRegular, FontUnit unit = FontUnit::Point);

    const std::wstring& face() const { return _face; }
    // The size in the font's unit.
    float size() const { return _size; }
    FontUnit unit() const { return _unit; }
    int32_t style() const { return _style; }
    const QFont& qfont() const { return _font; }
    // Glyphs drawn with hard edges (no antialiasing), for pictures keyed by a colour.
    void setAntialiased(bool antialiased);

private:
    std::wstring _face;
    float _size = 9.0f;
    FontUnit _unit = FontUnit::Point;
    int32_t _style = FontStyleRegular;
    QFont _font;
};

// The installed face that stands in for a face name (case-insensitive); the name itself when installed.
QString fontFaceFor(const std::wstring& face);
// The same face followed by the face that gives the glyphs it lacks (Hangul, kana, ideographs), if any.
QStringList fontFacesFor(const std::wstring& face);
// Makes the stand-in of the dialogs' face the application's default, for windows without a font of their own.
void useDialogFace();
// Makes the faces of a font file available to this process; false when the file holds none.
bool addPrivateFontFile(const std::string& path);

} // namespace platform::gfx
