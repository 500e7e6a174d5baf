#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Dialog.h"
#include "platform/ui/ProgressCtrl.h"
#include "uikit/ColorButton.h"

// The small dark dialog shown while a long operation runs on a recorder: two lines of text, a bar with a
// percentage or a file count, and one button that is Cancel while the operation runs and Close once it has
// ended. Cancelling only posts the cancel message to the parent; the owner then shows the end.
class ProgressDialog : public platform::ui::CDialog {
public:
    static constexpr uint32_t kTemplateId = 221;
    static constexpr uint32_t kFirstLineId = 2400;
    static constexpr uint32_t kSecondLineId = 2401;
    static constexpr uint32_t kBarId = 2402;
    static constexpr uint32_t kProgressTextId = 2403;

    explicit ProgressDialog(platform::ui::CWnd* parent = nullptr);
    ~ProgressDialog() override;

    // Texts and messages of the next run (a message 0 is not posted); the dialog starts with Cancel.
    void configure(const std::wstring& firstLine, const std::wstring& secondLine, uint32_t initialMessage,
                   uint32_t cancelMessage, bool percentMode);
    // The updates below change nothing while the dialog has no window.
    void setPercent(int32_t percent);
    void setFileCount(int32_t total, int32_t done);
    void clearProgress();
    // A null second line shows an empty one.
    void showResult(bool success, const std::wstring& firstLine, const wchar_t* secondLine);
    void showStopped(const std::wstring& firstLine);
    void refreshTexts();
    // The stored lines that refreshTexts shows.
    void setFirstLine(const std::wstring& text) { _firstLine = text; }
    void setSecondLine(const std::wstring& text) { _secondLine = text; }

    // The window the dialog is centred on; the parent when null.
    platform::ui::CWnd* centringWindow = nullptr;

    bool percentMode() const { return _percentMode; }
    ColorButton* closeButton() const { return _close.get(); }
    ColorButton* cancelButton() const { return _cancel.get(); }
    platform::ui::CProgressCtrl& bar() { return _bar; }

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;
    void onOK() override;
    void onCancel() override;

private:
    void showProgressText(const std::wstring& text, int32_t position);
    void showClose();
    void paint();
    void destroyButtons();

    std::unique_ptr<ColorButton> _close;
    std::unique_ptr<ColorButton> _cancel;
    platform::ui::CProgressCtrl _bar;
    std::wstring _firstLine;
    std::wstring _secondLine;
    uint32_t _initialMessage = 0;
    uint32_t _cancelMessage = 0;
    bool _percentMode = true;
    bool _cancelFirst = true;
    int32_t _total = 0;
};
