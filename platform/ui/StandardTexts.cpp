/*
 * Keeps the program's language source, a pair of functions, behind a mutex and draws on it for
 * standard texts, the locale of controls and the labels of file dialogs. Each lookup copies the
 * source under the lock and calls it afterwards. What the source cannot answer falls back to Qt:
 * an empty text to the dialog's own label, an unknown language to the default QLocale.
 */
#include "platform/ui/StandardTexts.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <mutex>

namespace platform::ui {
namespace {
std::mutex lock;
ControlLanguage current;

// Answers a copy so that the program's functions run with the lock free; one that called back into
// setControlLanguage would otherwise deadlock.
ControlLanguage language() {
    const std::lock_guard<std::mutex> guard(lock);
    return current;
}

// Windows primary language ids of the languages the programs carry, with Chinese told apart by its
// sub-language (1 traditional, 2 simplified).
struct LocaleOf {
    int32_t primary;
    QLocale::Language language;
    QLocale::Territory territory;
};
// Chinese is not listed because controlLocale settles it before searching here.
constexpr LocaleOf kLocales[] = {
    {0x09, QLocale::English, QLocale::UnitedStates}, {0x12, QLocale::Korean, QLocale::SouthKorea},
    {0x11, QLocale::Japanese, QLocale::Japan},       {0x15, QLocale::Polish, QLocale::Poland},
    {0x10, QLocale::Italian, QLocale::Italy},        {0x19, QLocale::Russian, QLocale::Russia},
    {0x1F, QLocale::Turkish, QLocale::Turkey},       {0x0A, QLocale::Spanish, QLocale::Spain},
    {0x07, QLocale::German, QLocale::Germany},       {0x18, QLocale::Romanian, QLocale::Romania},
    {0x08, QLocale::Greek, QLocale::Greece},         {0x1E, QLocale::Thai, QLocale::Thailand},
    {0x0B, QLocale::Finnish, QLocale::Finland},      {0x0C, QLocale::French, QLocale::France},
};

QString textOr(StandardText role, const QString& fallback) {
    const std::wstring text = standardText(role);
    return text.empty() ? fallback : QString::fromStdWString(text);
}

// The file list's column titles in the program's language.
class HeaderTexts : public QIdentityProxyModel {
public:
    explicit HeaderTexts(QObject* parent) : QIdentityProxyModel(parent) {}

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // In the column order of QFileSystemModel, since the section number is the index.
        static constexpr StandardText kColumns[] = {StandardText::Name, StandardText::Size, StandardText::Type,
                                                    StandardText::DateModified};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4) {
            const std::wstring text = standardText(kColumns[section]);
            if (!text.empty()) {
                return QString::fromStdWString(text);
            }
        }
        // Reached for vertical headers, other roles, further columns and columns without a program
        // text.
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};
} // namespace

void setControlLanguage(ControlLanguage language) {
    const std::lock_guard<std::mutex> guard(lock);
    current = std::move(language);
}

std::wstring standardText(StandardText text) {
    const ControlLanguage source = language();
    // Either function of the source may be unset, and calling an empty std::function throws.
    return source.text ? source.text(text) : std::wstring();
}

QLocale controlLocale() {
    const ControlLanguage source = language();
    const int32_t id = source.languageId ? source.languageId() : 0;
    // The low ten bits hold the primary language and the bits above them the sub-language: 0x0412
    // gives 0x12, Korean.
    const int32_t primary = id & 0x3FF;
    if (primary == 0x04) {
        // 0x0404 gives sub-language 1, traditional; 0x0804 gives 2. Any value other than 1 is
        // taken as simplified.
        return (id >> 10) == 1 ? QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan)
                               : QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    }
    for (const LocaleOf& entry : kLocales) {
        if (entry.primary == primary) {
            return QLocale(entry.language, entry.territory);
        }
    }
    return QLocale();
}

void applyStandardTexts(QFileDialog& dialog) {
    // The modes choose the wording, so they must be set before this call: a folder dialog gets
    // Folder and Ok, any other FileName with Open or Save.
    const bool folders = dialog.fileMode() == QFileDialog::Directory;
    const bool open = dialog.acceptMode() == QFileDialog::AcceptOpen;
    dialog.setLabelText(QFileDialog::LookIn, textOr(StandardText::LookIn, dialog.labelText(QFileDialog::LookIn)));
    dialog.setLabelText(QFileDialog::FileName, textOr(folders ? StandardText::Folder : StandardText::FileName,
                                                      dialog.labelText(QFileDialog::FileName)));
    dialog.setLabelText(QFileDialog::FileType,
                        textOr(StandardText::FileType, dialog.labelText(QFileDialog::FileType)));
    const StandardText accept = folders ? StandardText::Ok : open ? StandardText::Open : StandardText::Save;
    dialog.setLabelText(QFileDialog::Accept, textOr(accept, dialog.labelText(QFileDialog::Accept)));
    dialog.setLabelText(QFileDialog::Reject, textOr(StandardText::Cancel, dialog.labelText(QFileDialog::Reject)));
    // The dialog is the proxy's parent and deletes it.
    dialog.setProxyModel(new HeaderTexts(&dialog));
}

} // namespace platform::ui
