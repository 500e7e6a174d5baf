#include "platform/gfx/Font.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>
#include <QStringList>

namespace platform::gfx {
namespace {
// Windows faces the design names, and the installed faces that stand in for them. The design's column
// widths were made for narrow Windows faces; a narrow face holds their texts where a standard one is cut.
// Hangul, kana and ideographs come from the Korean face, after the narrow face's Latin letters and digits.
constexpr const char* kSansFace = "Liberation Sans Narrow";
constexpr const char* kCjkFace = "NanumGothic";
struct FaceMapping {
    const char* windowsFace;
    const char* installedFace;
    const char* glyphFallback;
};
constexpr FaceMapping kFaceMap[] = {
    {"Segoe UI", kSansFace, nullptr},
    {"Tahoma", kSansFace, nullptr},
    {"Arial", kSansFace, nullptr},
    {"Verdana", kSansFace, nullptr},
    {"MS Shell Dlg", kSansFace, nullptr},
    {"MS Shell Dlg 2", kSansFace, nullptr},
    {"Microsoft Sans Serif", kSansFace, nullptr},
    {"Courier New", "DejaVu Sans Mono", nullptr},
    {"Consolas", "DejaVu Sans Mono", nullptr},
    {"Malgun Gothic", kSansFace, kCjkFace},
    {"\xEB\xA7\x91\xEC\x9D\x80 \xEA\xB3\xA0\xEB\x94\x95", kSansFace, kCjkFace},
    {"Gulim", kSansFace, kCjkFace},
    {"\xEA\xB5\xB4\xEB\xA6\xBC", kSansFace, kCjkFace},
    {"Dotum", kSansFace, kCjkFace},
    {"\xEB\x8F\x8B\xEC\x9B\x80", kSansFace, kCjkFace},
    // No Japanese or Chinese face is installed; the Korean face carries kana and the common ideographs.
    {"Meiryo", kSansFace, kCjkFace},
    {"JhengHei", kSansFace, kCjkFace},
    {"YaHei", kSansFace, kCjkFace},
};
constexpr const char* kDefaultFace = kSansFace;
} // namespace

QStringList fontFacesFor(const std::wstring& face) {
    const QString name = QString::fromStdWString(face);
    for (const FaceMapping& mapping : kFaceMap) {
        if (name.compare(QString::fromUtf8(mapping.windowsFace), Qt::CaseInsensitive) == 0) {
            QStringList faces{QString::fromUtf8(mapping.installedFace)};
            if (mapping.glyphFallback) {
                faces.append(QString::fromUtf8(mapping.glyphFallback));
            }
            return faces;
        }
    }
    for (const QString& family : QFontDatabase::families()) {
        if (family.compare(name, Qt::CaseInsensitive) == 0) {
            return {family};
        }
    }
    return {QString::fromUtf8(kDefaultFace), QString::fromUtf8(kCjkFace)};
}

QString fontFaceFor(const std::wstring& face) {
    return fontFacesFor(face).front();
}

Font::Font(const std::wstring& face, float size, int32_t style, FontUnit unit)
    : _face(face), _size(size), _unit(unit), _style(style) {
    _font.setFamilies(fontFacesFor(face));
    if (unit == FontUnit::Pixel) {
        _font.setPixelSize(size >= 1 ? static_cast<int>(size + 0.5f) : 12);
    } else {
        _font.setPointSizeF(size > 0 ? size : 9.0);
    }
    _font.setBold((style & FontStyleBold) != 0);
    _font.setItalic((style & FontStyleItalic) != 0);
}

void Font::setAntialiased(bool antialiased) {
    _font.setStyleStrategy(antialiased ? QFont::PreferDefault : QFont::NoAntialias);
    // Hard edges come with full hinting, whose advances the measured widths would not match.
    _font.setHintingPreference(antialiased ? QFont::PreferDefaultHinting : QFont::PreferVerticalHinting);
}

void useDialogFace() {
    QFont font = QGuiApplication::font();
    font.setFamilies(fontFacesFor(L"MS Shell Dlg"));
    QGuiApplication::setFont(font);
}

bool addPrivateFontFile(const std::string& path) {
    return QFontDatabase::addApplicationFont(QString::fromStdString(path)) >= 0;
}

} // namespace platform::gfx
