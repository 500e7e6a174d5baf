/*
 * Runs the login prompt: it registers its own template, fills in the translated texts and user
 * names, and keeps what was typed for the caller. OK copies both fields into members that outlive
 * the controls. Add writes the account into the caller's site and notifies the main window,
 * leaving the dialog open. When a logo was loaded, the window is made taller and the dialog paints
 * its own background.
 */
#include "zezoz2/LoginDialog.h"

#include <QPalette>
#include <QWidget>

#include <filesystem>

#include "appdata/Site.h"
#include "oem/OemCode.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/Styles.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;
using platform::gfx::CRect;

namespace {
DialogTemplate loginTemplate() {
    // The English captions are placeholders that onInitDialog replaces with the language's texts.
    // The combo box height of 100 units includes its drop-down list.
    DialogTemplate dialog;
    dialog.caption = L"Login";
    dialog.rect = dialogUnits(0, 0, 186, 70);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    dialog.items = {
        {L"STATIC", L"User", LoginDialog::kUserLabel, dialogUnits(7, 9, 48, 8), SS_LEFT},
        {L"COMBOBOX", L"", LoginDialog::kUserCombo, dialogUnits(58, 7, 121, 100),
         CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP},
        {L"STATIC", L"Password", LoginDialog::kPasswordLabel, dialogUnits(7, 27, 48, 8), SS_LEFT},
        {L"EDIT", L"", LoginDialog::kPasswordEdit, dialogUnits(58, 25, 121, 14),
         ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
        {L"BUTTON", L"Add...", LoginDialog::kAddButton, dialogUnits(7, 49, 50, 14), WS_TABSTOP},
        {L"BUTTON", L"OK", IDOK, dialogUnits(75, 49, 50, 14), BS_DEFPUSHBUTTON | WS_TABSTOP},
        {L"BUTTON", L"Cancel", IDCANCEL, dialogUnits(129, 49, 50, 14), WS_TABSTOP},
    };
    return dialog;
}

bool lessNoCase(const std::wstring& a, const std::wstring& b) {
    // Strictly less, so names that differ only in case compare as equal and are never exchanged;
    // otherwise sortNames would swap them forever.
    return QString::compare(QString::fromStdWString(a), QString::fromStdWString(b), Qt::CaseInsensitive) < 0;
}
} // namespace

LoginDialog::LoginDialog(const std::wstring& titleSuffix, std::vector<std::wstring> names, bool showAdd, Site* site,
                         bool sort, const std::wstring& proposedName, CWnd* parent)
    : AbstractSetupDialog(kTemplateId, kNoTab, parent), _showAdd(showAdd), _sort(sort), _proposedName(proposedName),
      _names(std::move(names)), _titleSuffix(titleSuffix), _site(site) {
    // The template must be registered under its id before the dialog is run.
    DialogTemplates::add(kTemplateId, loginTemplate());
    bindControl(kUserCombo, _userCombo);
    bindControl(kPasswordEdit, _passwordEdit);
}

LoginDialog::~LoginDialog() = default;

void LoginDialog::sortNames(std::vector<std::wstring>& names) {
    bool exchanged = true;
    // For "bob", "Al", "al" the first pass gives "Al", "al", "bob". The second finds nothing to
    // exchange and ends the loop. Equal names keep their order, and an empty list ends after one
    // pass.
    while (exchanged) {
        exchanged = false;
        for (size_t i = 1; i < names.size(); ++i) {
            if (lessNoCase(names[i], names[i - 1])) {
                std::swap(names[i], names[i - 1]);
                exchanged = true;
            }
        }
    }
}

bool LoginDialog::onInitDialog() {
    // The base goes first, because the calls below need the controls to exist.
    AbstractSetupDialog::onInitDialog();
    setWindowText(languageText("IDS_LOGIN") + L" : " + _titleSuffix);
    CWnd* add = getDlgItem(kAddButton);
    if (_showAdd) {
        add->setWindowText(languageText("IDS_ADD") + L"...");
        // Only the left and right edges of OK and Cancel change; top and bottom are kept from the
        // template.
        for (const auto& [id, left, right] : {std::tuple{IDOK, 142, 227}, std::tuple{IDCANCEL, 232, 320}}) {
            CWnd* button = getDlgItem(id);
            const CRect place = childRect(*button);
            button->moveWindow(CRect(left, place.top, right, place.bottom));
        }
    } else {
        add->showWindow(SW_HIDE);
    }
    setDlgItemText(kUserLabel, languageText("IDS_USER"));
    setDlgItemText(kPasswordLabel, languageText("IDS_PASSWORD"));
    setDlgItemText(IDOK, languageText("IDS_OK"));
    setDlgItemText(IDCANCEL, languageText("IDS_CANCEL"));
    _userCombo.limitText(kMaxLength);
    _passwordEdit.limitText(kMaxLength);
    if (_sort) {
        sortNames(_names);
    }
    for (const std::wstring& name : _names) {
        _userCombo.addString(name);
    }
    // A typed name is set as free text, so it shows even when it is not in the list. The proposed
    // name can only select an existing entry, which is why the list is filled beforehand.
    if (!_typedName.empty()) {
        _userCombo.setWindowText(_typedName);
    } else if (!_proposedName.empty()) {
        _userCombo.selectString(-1, _proposedName);
    }
    if (OemIdentifier::getInstance()->getCode() == kOemDIVEZ11_Oakt) {
        loadLogo();
    }
    // Runs after the buttons were rearranged, so childRect returns their final places. The window
    // grows by kLogoMargin at the bottom and every control moves down by the same 72, the hidden
    // Add button included, which frees the strip at the top.
    if (_logo) {
        const CRect window = getWindowRect();
        moveWindow(CRect(window.left, window.top, window.right, window.bottom + kLogoMargin));
        for (uint32_t id : {kUserLabel, kUserCombo, kPasswordLabel, kPasswordEdit, kAddButton, uint32_t(IDOK),
                            uint32_t(IDCANCEL)}) {
            CWnd* control = getDlgItem(id);
            CRect place = childRect(*control);
            place.top += kLogoMargin;
            place.bottom += kLogoMargin;
            control->moveWindow(place);
        }
    }
    return true;
}

// Each early return leaves _logo null, and the dialog then keeps its normal height and painting.
// The picture comes from the theme folder named by Lnf in app.ini.
void LoginDialog::loadLogo() {
    const std::string& folder = ProgramState::programFolder();
    const platform::sys::IniFile ini(folder + "/app.ini");
    const std::string lnf = ini.getString("ZEZOZ2", "Lnf", "", 260);
    if (lnf.empty()) {
        return;
    }
    const std::filesystem::path file = std::filesystem::path(folder) / lnf / "login_logo.png";
    std::error_code error;
    // With the error_code overload a failed lookup counts as absent instead of throwing.
    if (!std::filesystem::exists(file, error)) {
        return;
    }
    platform::gfx::Bitmap logo = platform::gfx::Bitmap::fromFile(file.string());
    // A width of 0 means there is no picture to show, so no space is made for it.
    if (logo.getWidth() > 0) {
        _logo = std::make_unique<platform::gfx::Bitmap>(std::move(logo));
    }
}

void LoginDialog::onOK() {
    _userName = _userCombo.getWindowText();
    _password = _passwordEdit.getWindowText();
    endDialog(IDOK);
}

void LoginDialog::onAdd() {
    if (!_site) {
        return;
    }
    const std::wstring user = _userCombo.getWindowText();
    const std::wstring password = _passwordEdit.getWindowText();
    // Either field alone is enough to store the account with automatic login; only when both are
    // blank are the account and the automatic login cleared. The caller's site changes right away,
    // so a later Cancel does not undo it.
    if (!user.empty() || !password.empty()) {
        _site->setUser(platform::sys::wideToAnsi(user).c_str());
        _site->setPassword(platform::sys::wideToAnsi(password).c_str());
        _site->setAutoLogin(true);
    } else {
        _site->setUser("");
        _site->setPassword("");
        _site->setAutoLogin(false);
    }
    if (Zezoz2Dlg* main = ProgramState::mainWindow()) {
        // The site goes as a bare pointer that still belongs to the caller.
        sendMessage(main->handle(), WM_ADD_SITE, reinterpret_cast<WPARAM>(_site), 0);
    }
}

LRESULT LoginDialog::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    // The low 16 bits of wParam hold the control id and the high 16 the notification, so other
    // notifications from the button go to the base class.
    if (message == WM_COMMAND && (wParam & 0xFFFF) == kAddButton && ((wParam >> 16) & 0xFFFF) == BN_CLICKED) {
        onAdd();
        return 0;
    }
    if (message == WM_PAINT && _logo) {
        if (auto dc = beginPaint(*this)) {
            // The base class does not see this message, so the background must be filled here
            // before the logo is drawn at its own size in the top left corner.
            dc->fillRect(getClientRect(), widget()->palette().window().color().rgba());
            dc->drawImage(*_logo, CRect(0, 0, _logo->getWidth(), _logo->getHeight()));
        }
        return 0;
    }
    return AbstractSetupDialog::windowProc(message, wParam, lParam);
}
