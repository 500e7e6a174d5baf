// The main window in the language: its title (the product name and the program's role, shown on the
// window's own caption band, following a change of language) and the buttons of its questions.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "fixtures/ProgramFixture.h"
#include "appdata/Authorizer.h"
#include "appdata/Setup.h"
#include "appdata/SetupDatabase.h"
#include "appdata/SetupKeys.h"
#include "lnf/FontFactory.h"
#include "lnf/LanguageIdentifier.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"

namespace {
class MainWindowLanguageTest : public ProgramFixture {};

// Pixels of the caption band's middle half far brighter than the band: its drawn title.
int titlePixels(const QImage& picture) {
    int count = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = picture.width() / 4; x < picture.width() * 3 / 4; ++x) {
            count += picture.pixelColor(x, y).value() > 200;
        }
    }
    return count;
}
} // namespace

TEST_F(MainWindowLanguageTest, TheTitleNamesTheProgramAndFollowsTheLanguage) {
    std::wstring english, korean;
    int englishPixels = 0, koreanPixels = 0;
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        Zezoz2Dlg& window = *ProgramState::mainWindow();
        english = window.getWindowText();
        QImage picture = window.widget()->grab().toImage();
        picture.save(QString::fromStdString(pngPath("MainWindowTitle-en")));
        englishPixels = titlePixels(picture);
        // As the display page does: the language switched, then its listeners told.
        LanguageIdentifier::getInstance()->setLanguage(1042);
        FontFactory::getInstance()->setLanguage(1042);
        {
            SetupBatch batch(*::Setup::getInstance());
            batch.database().setInt(kSetupLanguage, 1042);
            batch.commit(kSetupGroupLanguage);
        }
        korean = window.getWindowText();
        picture = window.widget()->grab().toImage();
        picture.save(QString::fromStdString(pngPath("MainWindowTitle-ko")));
        koreanPixels = titlePixels(picture);
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_EQ(english, L"QUVEL - Monitoring");
    EXPECT_EQ(korean, L"QUVEL - 모니터링");
    EXPECT_GT(englishPixels, 100);
    EXPECT_GT(koreanPixels, 100);
}

TEST_F(MainWindowLanguageTest, TheCloseQuestionAsksWithTheLanguagesYesAndNo) {
    ::Setup& setup = *::Setup::getInstance();
    setup.open(bin() + "/setup.db");
    {
        SetupBatch batch(setup);
        batch.database().setInt(kSetupLanguage, 1042);
        batch.commit(0);
    }
    setup.close();
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        _driver.answer(QMessageBox::Yes);
        platform::ui::sendMessage(ProgramState::mainWindow()->getSafeHwnd(), platform::ui::WM_COMMAND, 4096, 0);
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    ASSERT_FALSE(_driver.boxes().empty());
    EXPECT_EQ(_driver.boxes().back().text, L"프로그램을 종료하시겠습니까?");
    EXPECT_EQ(_driver.boxes().back().buttons, (std::vector<std::wstring>{L"예", L"아니요"}));
}
