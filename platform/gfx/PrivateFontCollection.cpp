/*
 * Registers font files with Qt's application font database and remembers the ids, so that the
 * destructor can withdraw what this object added. Family names gathered on loading answer the
 * later lookups.
 */
#include "platform/gfx/PrivateFontCollection.h"

#include <QFontDatabase>
#include <QString>

namespace platform::gfx {

PrivateFontCollection::~PrivateFontCollection() {
    for (const int id : _ids) {
        QFontDatabase::removeApplicationFont(id);
    }
}

int32_t PrivateFontCollection::addFontFile(const std::string& path) {
    const int id = QFontDatabase::addApplicationFont(QString::fromStdString(path));
    // A negative id means nothing was registered, so nothing is recorded for removal.
    if (id < 0) {
        return kStatusFileNotFound;
    }
    _ids.push_back(id);
    _families << QFontDatabase::applicationFontFamilies(id);
    return kStatusOk;
}

bool PrivateFontCollection::hasFamily(const std::wstring& family) const {
    return _families.contains(QString::fromStdWString(family), Qt::CaseInsensitive);
}

} // namespace platform::gfx
