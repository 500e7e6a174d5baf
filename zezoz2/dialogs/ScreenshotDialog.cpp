/*
 * Shows a picture in a dialog that resizes itself to fit, and writes the picture to a file.
 * Initialisation records where the buttons sit relative to the client edges, resizes the window
 * and moves them back to the same distances. Painting then takes its target rectangle from the
 * hidden frame control, and the save command runs a file dialog whose path decides the format. The
 * picture is only pointed to, so it must outlive the dialog.
 */
#include "zezoz2/dialogs/ScreenshotDialog.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include "platform/gfx/ImageEncoders.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Styles.h"
#include "uikit/DialogSupport.h"

using namespace platform::ui;
using platform::gfx::CRect;

namespace {
// The button texts are empty because onInitDialog sets them in the program's language. The frame
// item is a placeholder whose rectangle marks the picture area.
DialogTemplate screenshotTemplate() {
    DialogTemplate dialog;
    dialog.caption = L"Screenshot";
    dialog.rect = dialogUnits(0, 0, 202, 146);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.items = {
        {L"BUTTON", L"", ScreenshotDialog::kSaveButton, dialogUnits(4, 128, 50, 14), WS_TABSTOP},
        {L"BUTTON", L"", ScreenshotDialog::kPrintButton, dialogUnits(56, 128, 50, 14), WS_TABSTOP},
        {L"BUTTON", L"", IDCANCEL, dialogUnits(148, 128, 50, 14), WS_TABSTOP},
        {L"STATIC", L"", ScreenshotDialog::kPictureFrame, dialogUnits(2, 2, 197, 122), SS_LEFT},
    };
    return dialog;
}

// The pattern is appended to the translated text to make one entry of the file dialog's filter;
// the MIME type is the key for the encoder lookup.
struct ImageType {
    const char* mimeType;
    const char* textKey;
    const wchar_t* pattern;
};

// The order here is the order in the file dialog's type list. A type added here also needs its
// ending in mimeTypeOf, or saveAs refuses the file.
constexpr ImageType kImageTypes[] = {
    {"image/bmp", "IDS_BITMAP_FILE", L" (*.bmp)|*.bmp|"},
    {"image/jpeg", "IDS_JPEG_FILE", L" (*.jpg)|*.jpg|"},
    {"image/png", "IDS_PNG_FILE", L" (*.png)|*.png|"},
};

// The MIME type of a file name's ending; null for an ending that is not a picture type we write.
const char* mimeTypeOf(const std::wstring& path) {
    // suffix() is what follows the last dot: "a.b.PNG" gives "png", and a name without a dot gives
    // an empty ending and so null.
    const QString ending = QFileInfo(QString::fromStdWString(path)).suffix().toLower();
    if (ending == "bmp") return "image/bmp";
    if (ending == "jpg" || ending == "jpeg") return "image/jpeg";
    if (ending == "png") return "image/png";
    return nullptr;
}

// Written in full or not at all: the old file stays when the write fails.
bool writeImage(const QImage& picture, const std::wstring& path, const std::string& format) {
    // QSaveFile writes to a temporary file and replaces the target only in commit().
    QSaveFile file(QString::fromStdWString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QImageWriter writer(&file, QByteArray::fromStdString(format));
    if (!writer.write(picture)) {
        file.cancelWriting();
        return false;
    }
    // The commit can still fail after a good write, so its result is the answer.
    return file.commit();
}
} // namespace

// The base class gets only the template id, so the template is registered under that id here,
// before the window can be created.
ScreenshotDialog::ScreenshotDialog(CWnd* parent, const CRect& pictureRect, const QImage* picture)
    : CDialog(kTemplateId, parent), _pictureRect(pictureRect), _picture(picture) {
    DialogTemplates::add(kTemplateId, screenshotTemplate());
}

// Reads the frame's current place, so the answer follows the resize made in onInitDialog. Without
// a frame control it is a default rectangle.
CRect ScreenshotDialog::pictureArea() const {
    const CWnd* frame = getDlgItem(kPictureFrame);
    return frame ? childRect(*frame) : CRect();
}

bool ScreenshotDialog::onInitDialog() {
    CDialog::onInitDialog();
    enableThemeDialogTexture(*this, ETDT_ENABLETAB);
    // The anchors must be taken while the window still has its template size; recorded after the
    // resize, they would hold the wrong distances.
    layoutButtons(true);
    layoutButtons(false);
    setWindowText(languageText("IDS_SCREENSHOT"));
    setDlgItemText(kSaveButton, languageText("IDS_SAVE") + L"...");
    setDlgItemText(kPrintButton, languageText("IDS_PRINT") + L"...");
    setDlgItemText(IDCANCEL, languageText("IDS_CLOSE"));

    CWnd* frame = getDlgItem(kPictureFrame);
    // The frame only holds the picture's rectangle; hidden, it does not draw over the picture.
    frame->showWindow(SW_HIDE);
    const CRect area = childRect(*frame);
    const CRect client = getClientRect();
    // Without a picture the area keeps its designed size, so that the buttons keep theirs.
    const int32_t pictureWidth = _picture ? _pictureRect.width() : area.width();
    const int32_t pictureHeight = _picture ? _pictureRect.height() : area.height();
    // The left margin is repeated at the right, and the strip below the frame keeps its height. A
    // 640 x 480 picture with area.left and area.top 4 and a strip of 40 gives 648 x 524.
    const int32_t width = pictureWidth + 2 * area.left;
    const int32_t height = pictureHeight + area.top + (client.bottom - area.bottom);
    const CRect window = getWindowRect();
    moveWindow(CRect(window.left, window.top, window.left + width, window.top + height), false);
    centerWindow();
    frame->moveWindow(CRect(area.left, area.top, area.left + pictureWidth, area.top + pictureHeight), false);
    // Only now does the client area have its new size, from which the button places are worked
    // out.
    layoutButtons(false);

    if (!_picture) {
        getDlgItem(kSaveButton)->enableWindow(false);
        getDlgItem(kPrintButton)->enableWindow(false);
    }
    getDlgItem(kPrintButton)->showWindow(SW_HIDE);
    return true;
}

void ScreenshotDialog::layoutButtons(bool record) {
    const CRect client = getClientRect();
    struct Placed {
        uint32_t id;
        Anchor* anchor;
        bool fromRight;
    };
    // Save and print hold to the left edge and close to the right, so a wider window moves only
    // close sideways.
    for (const Placed& placed : {Placed{kSaveButton, &_save, false}, Placed{kPrintButton, &_print, false},
                                 Placed{IDCANCEL, &_close, true}}) {
        CWnd* button = getDlgItem(placed.id);
        if (!button) {
            continue;
        }
        Anchor& anchor = *placed.anchor;
        if (record) {
            const CRect place = childRect(*button);
            anchor.horizontal = placed.fromRight ? client.right - place.right : place.left;
            anchor.width = place.width();
            anchor.height = place.height();
            anchor.bottom = client.bottom - place.bottom;
            continue;
        }
        // In a client area 300 wide, a close button from 220 to 290 records a distance of 10 and a
        // width of 70; at a width of 648 its left becomes 648 - 10 - 70 = 568.
        const int32_t left = placed.fromRight ? client.right - anchor.horizontal - anchor.width : anchor.horizontal;
        const int32_t top = client.bottom - anchor.bottom - anchor.height;
        button->moveWindow(CRect(left, top, left + anchor.width, top + anchor.height));
    }
}

void ScreenshotDialog::paintPicture() {
    if (!_picture) {
        return;
    }
    if (auto dc = beginPaint(*this)) {
        const CRect area = pictureArea();
        // Drawing into a rectangle scales the picture to it, so it appears at its own size only
        // when the rectangle given to the constructor has that size.
        dc->painter().drawImage(QRect(area.left, area.top, area.width(), area.height()), *_picture);
    }
}

void ScreenshotDialog::onSave() {
    std::wstring filter;
    std::string format;
    // A type is offered only when an encoder for it is found. The format is not kept: saveAs looks
    // it up again for the chosen path.
    for (const ImageType& type : kImageTypes) {
        if (platform::gfx::findImageEncoder(type.mimeType, format)) {
            filter += languageText(type.textKey) + type.pattern;
        }
    }
    // Each pattern already ends in "|"; this second one closes the whole filter, as in "*.png||".
    filter += L"|";
    CFileDialog dialog(false, L"bmp", std::wstring(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
    dialog.setKind(FileKind::Pictures);
    if (dialog.doModal() == IDOK) {
        // The path's ending decides the format, not the type selected in the file dialog.
        saveAs(dialog.getPathName());
    }
}

bool ScreenshotDialog::saveAs(const std::wstring& path) {
    if (!_picture) {
        return false;
    }
    const char* mimeType = mimeTypeOf(path);
    std::string format;
    // The same warning covers an ending that is not known and a known one for which no encoder is
    // found.
    if (!mimeType || !platform::gfx::findImageEncoder(mimeType, format)) {
        messageBox(this, languageText("IDS_UNSUPPORTED_PICTURE_TYPE"), productName(), MB_OK | MB_ICONWARNING);
        return false;
    }
    if (!writeImage(*_picture, path, format)) {
        messageBox(this, languageText("IDS_PICTURE_NOT_SAVED"), productName(), MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

LRESULT ScreenshotDialog::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        // Default painting comes first, so that the picture lands on top of it.
        defWindowProc(message, wParam, lParam);
        paintPicture();
        return 0;
    case WM_COMMAND:
        // The low 16 bits of wParam hold the control id; the high ones hold the notification code
        // and are masked off.
        if ((wParam & 0xFFFF) == kSaveButton) {
            onSave();
            return 0;
        }
        if ((wParam & 0xFFFF) == kPrintButton) {
            return 0;
        }
        break;
    default: break;
    }
    return CDialog::windowProc(message, wParam, lParam);
}
