/*
 * Connects the toolkit's standard controls and half-day names to the language tables. The toolkit
 * is handed callbacks instead of texts: each request maps a StandardText to a key with keyOf and
 * looks it up with tableText. As the callbacks capture nothing and fetch the current table on
 * every call, a change of language needs no new registration.
 */
#include "uikit/StandardTextSource.h"

#include "platform/sys/HalfDayNames.h"
#include "lnf/LanguageIdentifier.h"
#include "platform/ui/StandardTexts.h"

using platform::ui::StandardText;

namespace {
const char* keyOf(StandardText text) {
    switch (text) {
    case StandardText::Ok: return "IDS_OK";
    case StandardText::Cancel: return "IDS_CANCEL";
    case StandardText::Yes: return "IDS_YES";
    case StandardText::No: return "IDS_NO";
    case StandardText::Abort: return "IDS_ABORT";
    case StandardText::Retry: return "IDS_RETRY";
    case StandardText::Ignore: return "IDS_IGNORE";
    case StandardText::Open: return "IDS_OPEN";
    case StandardText::Save: return "IDS_SAVE";
    case StandardText::LookIn: return "IDS_LOOK_IN";
    case StandardText::FileName: return "IDS_FILE_NAME_LABEL";
    case StandardText::FileType: return "IDS_FILE_TYPE_LABEL";
    case StandardText::Folder: return "IDS_FOLDER_LABEL";
    case StandardText::Name: return "IDS_NAME";
    case StandardText::Size: return "IDS_SIZE";
    case StandardText::Type: return "IDS_TYPE";
    case StandardText::DateModified: return "IDS_DATE_MODIFIED";
    }
    // Reached only by a value that matches none of the cases above.
    return "";
}

// The current table's text of the key, or an empty text where the table lacks it (rather than the
// table's placeholder), so that the toolkit's own text stays.
std::wstring tableText(const char* key) {
    // The map is searched with find, which adds no entry for a missing key, and the text is
    // returned as a copy, independent of the table.
    const auto& strings = LanguageIdentifier::getInstance()->getTable().strings();
    const auto found = strings.find(key);
    return found == strings.end() ? std::wstring() : found->second;
}
} // namespace

void useLanguageTablesInStandardControls() {
    platform::ui::ControlLanguage language;
    language.text = [](StandardText text) { return tableText(keyOf(text)); };
    language.languageId = [] { return LanguageIdentifier::getInstance()->getCurrentLanguage(); };
    platform::ui::setControlLanguage(std::move(language));
    platform::sys::setHalfDayNameSource([](bool afternoon) { return tableText(afternoon ? "IDS_PM" : "IDS_AM"); });
}
