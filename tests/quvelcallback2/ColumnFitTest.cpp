// The list columns of the notification program hold their longest texts, in English and Korean, in the
// faces installed in place of the design's fonts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QStyle>
#include <set>

#include "DialogFixture.h"
#include "lnf/LanguageIdentifier.h"
#include "platform/gfx/Font.h"
#include "platform/sys/CodePage.h"
#include "quvelcallback2/EventTypes.h"
#include "uikit/DialogSupport.h"

namespace {
struct Column {
    int width;
    std::vector<std::wstring> texts;
    bool icon = false;
};

// The texts of the columns whose content is bounded: the address, the date and time, the event type.
std::vector<Column> columnsOf(const int (&widths)[5]) {
    std::vector<std::wstring> types;
    std::set<std::wstring> seen;
    for (int32_t type = 0; type < 64; ++type) {
        const std::wstring text = eventTypeText(type);
        if (!text.empty() && seen.insert(text).second) {
            types.push_back(text);
        }
    }
    types.push_back(languageText("IDS_EVENT_TYPE"));
    const std::wstring time = platform::sys::utf8ToWide(eventTimeText(DateTime(2018, 12, 28, 22, 58, 58, 0)));
    return {{widths[0], {L"255.255.255.255", languageText("IDS_ADDRESS")}, true},
            {widths[1], {languageText("IDS_DVR_NAME")}},
            {widths[2], {time, languageText("IDS_DATE") + L"/" + languageText("IDS_TIME")}},
            {widths[3], types},
            {widths[4], {languageText("IDS_TITLE")}}};
}

void expectFits(const QFont& font, const std::vector<Column>& columns, const char* list) {
    const QFontMetrics metrics(font);
    // The item view's text margins on both sides; an icon of 16 pixels and its gap before the text.
    const int margins = 2 * (QApplication::style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    for (size_t c = 0; c < columns.size(); ++c) {
        for (const std::wstring& text : columns[c].texts) {
            const int needed = metrics.horizontalAdvance(QString::fromStdWString(text)) + margins +
                               (columns[c].icon ? 20 : 0);
            EXPECT_LE(needed, columns[c].width)
                << list << " column " << c << ": \"" << QString::fromStdWString(text).toStdString() << "\" in "
                << font.families().join(",").toStdString();
        }
    }
}
} // namespace

TEST(ColumnFitTest, EveryBoundedColumnHoldsItsLongestTextInEnglishAndKorean) {
    useDefaultResources();
    const int eventList[5] = {130, 150, 160, 118, 150};
    const int logViewer[5] = {133, 150, 154, 115, 204};
    struct Language {
        int32_t id;
        const wchar_t* rowFace;
    };
    for (const Language& language : {Language{1033, L"Segoe UI"}, Language{1042, L"Malgun Gothic"}}) {
        SCOPED_TRACE(language.id);
        LanguageIdentifier::getInstance()->setLanguage(language.id);
        // The event list's rows: the language's regular face at 12 pixels; the log viewer: the dialogs' face.
        const platform::gfx::Font rows(language.rowFace, 12, platform::gfx::FontStyleRegular,
                                       platform::gfx::FontUnit::Pixel);
        expectFits(rows.qfont(), columnsOf(eventList), "event list");
        QFont dialog = QGuiApplication::font();
        dialog.setFamilies(platform::gfx::fontFacesFor(L"MS Shell Dlg"));
        expectFits(dialog, columnsOf(logViewer), "log viewer");
    }
    LanguageIdentifier::getInstance()->setLanguage(1033);
}
