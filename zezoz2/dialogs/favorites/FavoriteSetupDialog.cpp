/*
 * Lays out the dialog in code and joins the shared favorite editor to a slot list that is edited
 * in place. The constructor registers the template and binds the list to its control, but the list
 * is filled in onInitDialog, once that control exists. Dialog and list refer to the same favorite,
 * so a slot choice is stored before OK is pressed, and onOK has just the other fields left to
 * store.
 */
#include "zezoz2/dialogs/favorites/FavoriteSetupDialog.h"

#include "platform/ui/ControlStyles.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Styles.h"
#include "uikit/DialogSupport.h"

using namespace platform::ui;

namespace {
using D = FavoriteSetupDialog;

DialogTemplate favoriteTemplate() {
    DialogTemplate dialog;
    dialog.rect = dialogUnits(0, 0, 286, 222);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    dialog.items = {
        {L"STATIC", L"Name", D::kNameLabel, dialogUnits(12, 12, 78, 12), SS_LEFT},
        {L"EDIT", L"", D::kNameEdit, dialogUnits(96, 12, 160, 12), ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
        {L"STATIC", L"Description", D::kDescriptionLabel, dialogUnits(12, 27, 78, 12), SS_LEFT},
        {L"EDIT", L"", D::kDescriptionEdit, dialogUnits(96, 27, 160, 25),
         ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER | WS_TABSTOP},
        {L"STATIC", L"Layout", D::kLayoutLabel, dialogUnits(12, 55, 78, 12), SS_LEFT},
        {L"COMBOBOX", L"", D::kLayoutList, dialogUnits(96, 55, 160, 131), CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
        {L"SysListView32", L"", D::kSlotList, dialogUnits(12, 74, 262, 119),
         LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER | WS_BORDER | WS_TABSTOP},
        {L"BUTTON", L"OK", IDOK, dialogUnits(91, 204, 50, 14), BS_DEFPUSHBUTTON | WS_TABSTOP},
        {L"BUTTON", L"Cancel", IDCANCEL, dialogUnits(143, 204, 50, 14), WS_TABSTOP},
    };
    return dialog;
}
} // namespace

FavoriteSetupDialog::FavoriteSetupDialog(Favorite& favorite, bool adding, CWnd* parent)
    : FavoriteEditorDialog(kTemplateId, favorite, adding, parent), _list(favorite) {
    // The base class was given just the template's id, so the template has to be registered under
    // it before the dialog is opened.
    DialogTemplates::add(kTemplateId, favoriteTemplate());
    bindControl(kSlotList, _list);
}

FavoriteSetupDialog::~FavoriteSetupDialog() = default;

bool FavoriteSetupDialog::onInitDialog() {
    // The base call has to come first: setupList measures the list's window and creates the two
    // boxes as its children, so the control must already be there.
    FavoriteEditorDialog::onInitDialog();
    _list.setupList();
    return true;
}

void FavoriteSetupDialog::onOK() {
    // The slots were written by the list as they were chosen.
    if (storeFields()) {
        endDialog(IDOK);
    }
}
