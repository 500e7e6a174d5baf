// The screenshot dialog: its picture area at the picture's size, the buttons below it, the files it writes by
// their endings and the refusals; the screen cover over a window of known colours.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QMessageBox>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <fstream>

#include "fixtures/SettingsWindowFixture.h"
#include "support/UserFolders.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Messages.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/ReplicaDialog.h"
#include "zezoz2/dialogs/ScreenshotDialog.h"

using namespace platform::ui;
using platform::gfx::CRect;
namespace fs = std::filesystem;

namespace {
// Indexed like the quarters: 0 top left, 1 top right, 2 bottom left, 3 bottom right. Two of them
// differ by at least 160 in some channel, far beyond the tolerance of 8 used for files read back,
// so swapped or mirrored quarters cannot pass. The alpha is 0xFF because quarterOf sets it in the
// pixels it returns.
constexpr QRgb kQuarters[4] = {0xFFC02020, 0xFF20C020, 0xFF2020C0, 0xFFE0E020};

// The picture type a file's bytes show, whatever its name says.
std::string contentFormat(const std::string& path) {
    // The format is taken from the open device, not from the path, so a PNG saved as .bmp would be
    // found out. A file that cannot be opened gives an empty string, which equals none of the
    // expected formats.
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? QImageReader::imageFormat(&file).toStdString() : std::string();
}

// A picture of four coloured quarters.
QImage quarters(int width, int height) {
    // The image starts with undefined pixels and only the four rectangles fill it. They meet and
    // reach the edges for even sizes only: with a width of 65 each would be 32 wide and the last
    // column would stay unset.
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter painter(&picture);
    for (int i = 0; i < 4; ++i) {
        painter.fillRect((i % 2) * width / 2, (i / 2) * height / 2, width / 2, height / 2, QColor::fromRgb(kQuarters[i]));
    }
    return picture;
}

// The quarter's colour seen in the picture of a rectangle.
QRgb quarterOf(const QImage& image, const QRect& area, int i) {
    // Samples the middle of the quarter, away from its borders. For a 64 x 48 area at the origin
    // and i = 3, x is 32 + 16 = 48 and y is 24 + 12 = 36. The alpha is forced to 0xFF so that the
    // result compares with kQuarters.
    return image.pixel(area.left() + (i % 2) * area.width() / 2 + area.width() / 4,
                       area.top() + (i / 2) * area.height() / 2 + area.height() / 4) | 0xFF000000;
}

// Adds the answering of message boxes to the settings window fixture. Tests arm the answer first
// and then do what opens the box, because a modal box holds up its caller until it is closed.
class ScreenshotDialogTest : public SettingsWindowFixture {
protected:
    // Keeps its defaults, an empty text and NoIcon, when no box came up, so the later comparison
    // of text and icon fails in that case too.
    struct Box {
        std::wstring text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };
    // The next message box, read and answered.
    static void readBox(Box& box) {
        // The box is captured by reference and filled in later, so it has to live until the modal
        // window has been handled. Text and icon are copied before the click, since the click
        // closes the message box.
        whenModal([&box](QWidget& modal) {
            auto* shown = qobject_cast<QMessageBox*>(&modal);
            ASSERT_NE(shown, nullptr);
            box = {shown->text().toStdWString(), shown->icon()};
            shown->buttons().front()->click();
        });
    }
    // The rectangle is relative to the dialog and so compares directly with its client rectangle
    // and picture area. The id must belong to an existing control, as the item is dereferenced.
    static CRect rectOf(CWnd& dialog, uint32_t id) { return dialog.childRect(*dialog.getDlgItem(id)); }
};
} // namespace

TEST_F(ScreenshotDialogTest, ThePictureAreaIsThePicturesSizeWithTheButtonsBelowInBothLanguages) {
    const QImage picture = quarters(704, 480);
    for (const auto& [language, name] : {std::pair{1033, "screenshot-dialog-english"}, std::pair{1042, "screenshot-dialog-korean"}}) {
        SCOPED_TRACE(name);
        useLanguage(language);
        ScreenshotDialog dialog(nullptr, CRect(0, 0, 704, 480), &picture);
        runWith(dialog, [&] {
            // Measured while the dialog runs. The picture sets the area's size, and the other
            // expectations derive from the area's place, not from fixed pixels.
            const CRect area = dialog.pictureArea();
            EXPECT_EQ(area.width(), 704);
            EXPECT_EQ(area.height(), 480);
            const CRect client = dialog.getClientRect();
            EXPECT_EQ(client.width(), 704 + 2 * area.left) << "as much room right of the picture as left of it";
            const CRect save = rectOf(dialog, ScreenshotDialog::kSaveButton);
            const CRect close = rectOf(dialog, IDCANCEL);
            // The designed layout in dialog units: Save ends at 128 + 14 = 142 of 146, and Close
            // at 148 + 50 = 198 of 202, so both keep 4 units to their edge. The checks below
            // compare these distances in pixels, which must survive the dialog growing to the
            // picture.
            const CRect designedSave = dialogUnits(4, 128, 50, 14), designedClose = dialogUnits(148, 128, 50, 14);
            const CRect designedClient = dialogUnits(0, 0, 202, 146);
            EXPECT_GT(save.top, area.bottom);
            EXPECT_EQ(save.left, designedSave.left);
            EXPECT_EQ(client.bottom - save.bottom, designedClient.bottom - designedSave.bottom);
            EXPECT_EQ(client.right - close.right, designedClient.right - designedClose.right) << "Close at the right edge";
            EXPECT_EQ(close.top, save.top);
            EXPECT_EQ(close.size(), designedClose.size());
            EXPECT_FALSE(dialog.getDlgItem(ScreenshotDialog::kPrintButton)->isWindowVisible());
            EXPECT_TRUE(dialog.getDlgItem(ScreenshotDialog::kSaveButton)->isWindowEnabled());
            EXPECT_EQ(dialog.getWindowText(), languageText("IDS_SCREENSHOT"));
            EXPECT_EQ(dialog.getDlgItemText(ScreenshotDialog::kSaveButton), languageText("IDS_SAVE") + L"...");
            EXPECT_EQ(dialog.getDlgItemText(IDCANCEL), languageText("IDS_CLOSE"));
            ASSERT_TRUE(renderToPng(dialog, png(name)));
            const QImage shown(QString::fromStdString(png(name)));
            // The rendered image has the dialog's client area as its coordinates, so the picture
            // area serves as it is to find the quarters. The colours must match exactly, as the
            // picture is shown at its own size and PNG loses nothing.
            const QRect drawn(area.left, area.top, area.width(), area.height());
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(quarterOf(shown, drawn, i), kQuarters[i]) << "quarter " << i;
            }
            // Ends the modal run through the Close button itself; the next language then starts
            // with a new dialog.
            click(dialog, IDCANCEL);
        });
    }
}

TEST_F(ScreenshotDialogTest, WithoutAPictureSaveIsDisabledAndTheAreaKeepsItsDesignedSize) {
    // With no picture the empty rectangle gives no size to grow to, so the area falls back to the
    // designed 197 x 122 units, and the client width is still the area plus its left margin on
    // both sides.
    ScreenshotDialog dialog(nullptr, CRect(), nullptr);
    runWith(dialog, [&] {
        EXPECT_FALSE(dialog.getDlgItem(ScreenshotDialog::kSaveButton)->isWindowEnabled());
        EXPECT_FALSE(dialog.getDlgItem(ScreenshotDialog::kPrintButton)->isWindowVisible());
        EXPECT_EQ(dialog.pictureArea().size(), dialogUnits(2, 2, 197, 122).size());
        EXPECT_EQ(dialog.getClientRect().width(), dialog.pictureArea().width() + 2 * dialog.pictureArea().left);
        dialog.endDialog(IDCANCEL);
    });
}

TEST_F(ScreenshotDialogTest, EachEndingWritesItsTypeAndOtherEndingsWriteNothing) {
    const QImage picture = quarters(64, 48);
    struct Case {
        const char* name;
        const char* format; // read back; null: refused with a warning
    };
    // The endings are matched without regard to case, and the last one decides: shot.png.txt is
    // refused although it contains .png. Both .jpg and .jpeg read back as jpeg, the name Qt gives
    // the format.
    const Case cases[] = {
        {"shot.bmp", "bmp"},  {"SHOT.BMP", "bmp"},  {"shot.jpg", "jpeg"}, {"shot.JPG", "jpeg"},
        {"shot.jpeg", "jpeg"}, {"shot.JpEg", "jpeg"}, {"shot.png", "png"},  {"shot.PNG", "png"},
        {"shot.gif", nullptr}, {"shot", nullptr},    {"shot.png.txt", nullptr},
    };
    ScreenshotDialog dialog(nullptr, CRect(0, 0, 64, 48), &picture);
    runWith(dialog, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string path = _folder.file(c.name);
            Box box;
            // Only a refused name brings up a box, so an answer is armed for those cases alone,
            // and before saveAs, which does not return until its box is closed.
            if (!c.format) {
                readBox(box);
            }
            // The return value tells whether a file was written: true for the eight names with a
            // format, false for the three without.
            EXPECT_EQ(dialog.saveAs(platform::sys::utf8ToWide(path)), c.format != nullptr);
            if (!c.format) {
                EXPECT_EQ(box.text, languageText("IDS_UNSUPPORTED_PICTURE_TYPE"));
                EXPECT_EQ(box.icon, QMessageBox::Warning);
                EXPECT_FALSE(fs::exists(path));
                continue;
            }
            EXPECT_EQ(contentFormat(path), c.format);
            const QImage back(QString::fromStdString(path));
            ASSERT_EQ(back.size(), QSize(64, 48));
            for (int i = 0; i < 4; ++i) {
                const QRgb seen = quarterOf(back, back.rect(), i);
                // JPEG changes colours slightly, hence the tolerance of 8 per channel. The samples
                // lie in the middle of 32 x 24 quarters, away from the borders where neighbouring
                // colours would mix.
                EXPECT_NEAR(qRed(seen), qRed(kQuarters[i]), 8) << i;
                EXPECT_NEAR(qGreen(seen), qGreen(kQuarters[i]), 8) << i;
                EXPECT_NEAR(qBlue(seen), qBlue(kQuarters[i]), 8) << i;
            }
            // Where the file system ignores case, shot.bmp and SHOT.BMP are one file. Removing it
            // makes each case write its own instead of finding the one before.
            fs::remove(path);
        }
        dialog.endDialog(IDCANCEL);
    });
}

TEST_F(ScreenshotDialogTest, AFolderThatCannotBeWrittenGetsAnErrorAndKeepsTheOldFile) {
    const QImage picture = quarters(64, 48);
    // A folder below a plain file cannot exist, whoever runs the test.
    std::ofstream(_folder.file("plain")) << "x";
    const std::string kept = _folder.file("kept.png");
    std::ofstream(kept) << "old";
    ScreenshotDialog dialog(nullptr, CRect(0, 0, 64, 48), &picture);
    runWith(dialog, [&] {
        // Both names have a supported ending, so the type check lets them through and the failure
        // comes from the writing: one folder is a plain file, the other does not exist. That is
        // why the box is an error with another text, not the warning for unknown types.
        for (const std::string& path : {_folder.file("plain/shot.png"), _folder.file("missing/shot.bmp")}) {
            SCOPED_TRACE(path);
            Box box;
            readBox(box);
            EXPECT_FALSE(dialog.saveAs(platform::sys::utf8ToWide(path)));
            EXPECT_EQ(box.text, languageText("IDS_PICTURE_NOT_SAVED"));
            EXPECT_EQ(box.icon, QMessageBox::Critical);
            EXPECT_FALSE(fs::exists(path));
        }
        dialog.endDialog(IDCANCEL);
    });
}

TEST_F(ScreenshotDialogTest, SaveOffersTheThreeTypesAndWritesTheChosenFile) {
    const QImage picture = quarters(64, 48);
    const std::string path = _folder.file("wall.PNG");
    QStringList filters;
    ScreenshotDialog dialog(nullptr, CRect(0, 0, 64, 48), &picture);
    runWith(dialog, [&] {
        // Armed before the click on Save, because the file dialog is modal and would otherwise
        // wait for an answer.
        whenModal([&](QWidget& modal) {
            auto* files = qobject_cast<QFileDialog*>(&modal);
            ASSERT_NE(files, nullptr);
            filters = files->nameFilters();
            files->selectFile(QString::fromStdString(path));
            // QFileDialog makes accept protected, while QDialog has it public. The call through
            // the base class is allowed, and being virtual it still runs the file dialog's own
            // version.
            static_cast<QDialog*>(files)->accept();
        });
        click(dialog, ScreenshotDialog::kSaveButton);
        dialog.endDialog(IDCANCEL);
    });
    // The order counts as well as the texts, since string lists compare item by item.
    EXPECT_EQ(filters, QStringList({QString::fromStdWString(languageText("IDS_BITMAP_FILE") + L" (*.bmp)"),
                                    QString::fromStdWString(languageText("IDS_JPEG_FILE") + L" (*.jpg)"),
                                    QString::fromStdWString(languageText("IDS_PNG_FILE") + L" (*.png)")}));
    // The test types a name and picks no filter, so it is the ending .PNG, in capitals, that has
    // to lead to PNG content.
    EXPECT_EQ(contentFormat(path), "png");
    EXPECT_EQ(QImageReader(QString::fromStdString(path)).read().size(), QSize(64, 48));
}

TEST_F(ScreenshotDialogTest, TheCoverShowsTheColoursOfTheWindowBeneathIt) {
    // A window of four known colours; the cover laid over a part of it.
    class Colours : public QWidget {
    protected:
        // Draws the quarters at the widget's own size, so the colours meet at its middle, (200,
        // 150) for the 400 x 300 window below.
        void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, quarters(width(), height())); }
    } below;
    // Without a frame the window shows nothing but its four colours, so no title bar or border
    // gets into the copied area.
    below.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    below.setGeometry(100, 100, 400, 300);
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below));
    // Paints at once instead of waiting for the event loop, so the colours are there before the
    // cover takes its picture of the screen.
    below.repaint();

    ReplicaDialog cover;
    ASSERT_TRUE(cover.create(nullptr));
    EXPECT_FALSE(cover.isWindowVisible()) << "made hidden";
    // 300 x 200 with its middle at (300, 250), the same point as the middle of the window, which
    // spans (100, 100) to (500, 400).
    const CRect area(150, 150, 450, 350);
    ASSERT_TRUE(cover.cover(area));
    EXPECT_TRUE(cover.isWindowVisible());
    EXPECT_EQ(cover.getWindowRect(), area);
    // The cover stays the same whatever the window beneath does meanwhile.
    below.hide();
    const std::string path = png("screen-cover");
    ASSERT_TRUE(renderToPng(cover, path));
    const QImage shown(QString::fromStdString(path));
    ASSERT_EQ(shown.size(), QSize(300, 200));
    // The area's middle is the middle of the window beneath: each quarter at its place.
    EXPECT_EQ(shown.pixel(20, 20) | 0xFF000000, kQuarters[0]);
    // Traced back: cover point (280, 20) is screen point (430, 170) and window point (330, 70),
    // right of 200 and above 150, so quarter 1.
    EXPECT_EQ(shown.pixel(280, 20) | 0xFF000000, kQuarters[1]);
    EXPECT_EQ(shown.pixel(20, 180) | 0xFF000000, kQuarters[2]);
    EXPECT_EQ(shown.pixel(280, 180) | 0xFF000000, kQuarters[3]);
    cover.uncover();
    EXPECT_FALSE(cover.isWindowVisible());
}

// Run on a platform that hands out no picture of the screen (as Wayland does): no cover, and the caller goes on.
TEST(ScreenCoverRefusedTest, WhereTheScreensPictureIsRefusedNoCoverShows) {
    // The platform is chosen when the application starts and cannot be changed from within a test,
    // so other platforms skip.
    if (QGuiApplication::platformName() != "minimal") {
        GTEST_SKIP() << "runs on the minimal platform, which refuses the screen's picture";
    }
    ReplicaDialog cover;
    ASSERT_TRUE(cover.create(nullptr));
    // The refusal is reported by the return value alone; the cover stays hidden and holds no
    // half-made picture.
    EXPECT_FALSE(cover.cover(CRect(0, 0, 200, 100)));
    EXPECT_FALSE(cover.isWindowVisible());
    EXPECT_TRUE(cover.picture().isNull());
}

TEST_F(ScreenshotDialogTest, SaveStartsInThePicturesFolder) {
    // Declared before the dialog and so destroyed after it: the folders stay in place for as long
    // as the dialog may look them up.
    UserFolders home;
    const QImage picture = quarters(64, 48);
    std::string openedIn;
    ScreenshotDialog dialog(nullptr, CRect(0, 0, 64, 48), &picture);
    runWith(dialog, [&] {
        cancelFiles(openedIn);
        click(dialog, ScreenshotDialog::kSaveButton);
        dialog.endDialog(IDCANCEL);
    });
    // The expected folder is called Bilder, so a start folder fixed to an English name would fail
    // here.
    EXPECT_EQ(openedIn, home.path("Bilder"));
}
