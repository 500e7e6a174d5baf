#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "basekit/thread/Thread.h"
#include "platform/ui/Window.h"
#include "zezoz2/Zezoz2Dlg.h"

// Checks a folder of signage pictures on its own thread: every "*.jpg" entry (any case) in listing order,
// each file checked by the control on the main window's thread (message 0x531) and counted (0x526), the
// sizes summed against the recorder's limit (0x525 asks at the limit). It ends with one notice posted to
// the main window: finished (0x527), failed (0x528) or cancelled (0x529).
class Zezoz2Dlg::DigitalSignageValidator : public Thread {
public:
    DigitalSignageValidator(platform::ui::HWND window, int16_t handle, int32_t type, std::string folder,
                            uint64_t sizeLimit);
    ~DigitalSignageValidator() override;

    void run() override;

    // The limit as the over-limit question shows it: the largest decimal unit it reaches, rounded in that
    // unit (5000000 is "5 MB").
    static std::wstring limitText(uint64_t bytes);

    // Stops the check before its next file; callable from any thread.
    void cancel() { _cancelled = true; }
    // Starts the thread once; later calls do nothing.
    void startOnce();

    int16_t handle() const { return _handle; }
    int32_t type() const { return _type; }
    uint64_t sizeLimit() const { return _sizeLimit; }
    // What the worker reports. Read on the main window's thread while the worker waits in a send, or once
    // it has been joined.
    const std::vector<std::wstring>& validFiles() const { return _validFiles; }
    const std::wstring& currentFile() const { return _currentFile; }
    // The language key of a failure.
    const char* messageKey() const { return _messageKey; }
    // Whether the worker posted its notice; meaningful once it has been joined.
    bool noticePosted() const { return _noticePosted; }

private:
    void post(uint32_t message);
    void fail(const std::wstring& file, const char* messageKey);
    void finish();

    platform::ui::HWND _window;
    int16_t _handle;
    int32_t _type;
    std::string _folder;
    uint64_t _sizeLimit;
    std::atomic<bool> _cancelled{false};
    bool _started = false;
    bool _noticePosted = false;
    std::vector<std::wstring> _validFiles;
    std::wstring _currentFile;
    const char* _messageKey = "";
};
