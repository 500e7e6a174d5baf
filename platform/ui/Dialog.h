#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalLoop.h"
#include "platform/ui/Wnd.h"

class QWidget;

namespace platform::ui {

// A dialog made from a template: its controls are created in template order, then WM_INITDIALOG calls
// onInitDialog. Modal dialogs run their own message loop until endDialog; modeless ones live until they
// are destroyed. The OK and Cancel buttons (IDOK, IDCANCEL), Enter (the default button), Escape and the
// close button reach onOK and onCancel as WM_COMMAND.
class CDialog : public CWnd {
public:
    static constexpr const wchar_t* kClassName = L"#32770";
    static QWidget* makeWidget(CWnd& owner);

    explicit CDialog(uint32_t templateId = 0, CWnd* parent = nullptr);
    ~CDialog() override;

    // Shows the dialog modally and answers what endDialog was given; -1 when the dialog could not be made
    // (no such template, or a control of an unregistered class).
    intptr_t doModal();
    // Creates the dialog modeless; it shows at once when the template has WS_VISIBLE.
    bool create(uint32_t templateId, CWnd* parent = nullptr);
    // Ends a modal dialog's loop with the result; hides a modeless dialog.
    void endDialog(int result);
    bool isModal() const { return _modal; }
    uint32_t getTemplateId() const { return _templateId; }

    // The control of an identifier becomes this object when the dialog is made (call before creation).
    void bindControl(uint32_t id, CWnd& control);

    void setDlgItemText(uint32_t id, const std::wstring& text);
    std::wstring getDlgItemText(uint32_t id) const;

    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Answers true to have the focus put on the first control with WS_TABSTOP.
    virtual bool onInitDialog();
    virtual void onOK();
    virtual void onCancel();

private:
    bool createFromTemplate(CWnd* parent);
    void focusFirstTabStop();

    uint32_t _templateId;
    CWnd* _parentWnd;
    uint32_t _defaultId = IDOK;
    int _result = 0;
    bool _ended = false;
    bool _modal = false;
    ModalLoop _loop;
    std::map<uint32_t, CWnd*> _bound;
    std::vector<std::unique_ptr<CWnd>> _items;
};

// Theme texture flags of dialogs, with their Windows values.
constexpr uint32_t ETDT_DISABLE = 0x1;
constexpr uint32_t ETDT_ENABLE = 0x2;
constexpr uint32_t ETDT_USETABTEXTURE = 0x4;
constexpr uint32_t ETDT_ENABLETAB = ETDT_ENABLE | ETDT_USETABTEXTURE;

// A dialog laid over a tab control takes the tab pane's background (ETDT_ENABLETAB) or its own
// (ETDT_DISABLE).
void enableThemeDialogTexture(CWnd& dialog, uint32_t flags);

} // namespace platform::ui
