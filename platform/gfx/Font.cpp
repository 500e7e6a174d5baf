#include "platform/gfx/Font.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>

namespace platform::gfx {
namespace {
// Windows faces the design names, and the installed faces that stand in for them.
struct FaceMapping {
    const char* windowsFace;
    const char* installedFace;
};
constexpr FaceMapping kFaceMap[] = {
    {"Segoe UI", "DejaVu Sans"},        {"Tahoma", "DejaVu Sans"},     {"Arial", "DejaVu Sans"},
    {"Verdana", "DejaVu Sans"},         {"MS Shell Dlg", "DejaVu Sans"}, {"MS Shell Dlg 2", "DejaVu Sans"},
    {"Microsoft Sans Serif", "DejaVu Sans"}, {"Courier New", "DejaVu Sans Mono"}, {"Consolas", "DejaVu Sans Mono"},
    {"Malgun Gothic", "NanumGothic"},   {"\xEB\xA7\x91\xEC\x9D\x80 \xEA\xB3\xA0\xEB\x94\x95", "NanumGothic"},
    {"Gulim", "NanumGothic"},           {"\xEA\xB5\xB4\xEB\xA6\xBC", "NanumGothic"},
    {"Dotum", "NanumGothic"},           {"\xEB\x8F\x8B\xEC\x9B\x80", "NanumGothic"},
    // No Japanese or Chinese face is installed; the Korean face carries kana and the common ideographs.
    {"Meiryo", "NanumGothic"},          {"JhengHei", "NanumGothic"},   {"YaHei", "NanumGothic"},
};
constexpr const char* kDefaultFace = "DejaVu Sans";
} // namespace

QString fontFaceFor(const std::wstring& face) {
    const QString name = QString::fromStdWString(face);
    for (const FaceMapping& mapping : kFaceMap) {
        if (name.compare(QString::fromUtf8(mapping.windowsFace), Qt::CaseInsensitive) == 0) {
            return QString::fromUtf8(mapping.installedFace);
        }
    }
    for (const QString& family : QFontDatabase::families()) {
        if (family.compare(name, Qt::CaseInsensitive) == 0) {
            return family;
        }
    }
    return QString::fromUtf8(kDefaultFace);
}

Font::Font(const std::wstring& face, float size, int32_t style, FontUnit unit)
    : _face(face), _size(size), _unit(unit), _style(style) {
    _font.setFamily(fontFaceFor(face));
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

bool addPrivateFontFile(const std::string& path) {
    return QFontDatabase::addApplicationFont(QString::fromStdString(path)) >= 0;
}

} // namespace platform::gfx
