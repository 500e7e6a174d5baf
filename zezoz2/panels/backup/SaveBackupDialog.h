#pragma once

#include <cstdint>
#include <string>

#include "basekit/BitMask32.h"
#include "basekit/DateTime.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimeCtrl.h"
#include "platform/ui/Edit.h"
#include "uikit/AbstractSetupDialog.h"

// What to back up from the recorder connected for playback: the target file, the interval and the cameras.
// Start is enabled exactly when the choice is valid; after IDOK the caller reads the fields.
class SaveBackupDialog : public AbstractSetupDialog {
public:
    static constexpr uint32_t kFileLabel = 2200;
    static constexpr uint32_t kFileEdit = 2201;
    static constexpr uint32_t kBrowseButton = 2202;
    static constexpr uint32_t kFromLabel = 2205;
    static constexpr uint32_t kToLabel = 2206;
    static constexpr uint32_t kFromDate = 2207;
    static constexpr uint32_t kFromTime = 2208;
    static constexpr uint32_t kToDate = 2209;
    static constexpr uint32_t kToTime = 2210;
    static constexpr uint32_t kCameraLabel = 2211;
    static constexpr uint32_t kCameraList = 2212;
    static constexpr uint32_t kCameraButton = 2300;
    static constexpr uint32_t kPreviewBox = 2301;
    static constexpr uint32_t kAuthenticationBox = 2302;
    static constexpr uint32_t kPasswordButton = 1402;
    static constexpr uint32_t kStartButton = 2213;
    // The channel mask carries 32 cameras, whatever count a recorder announces.
    static constexpr uint32_t kMaxCameras = 32;

    SaveBackupDialog(uint32_t templateId, uint32_t cameraCount, const DateTime& referenceTime,
                     platform::ui::CWnd* parent);

    // Enables Start exactly when the choice is valid, and answers it.
    virtual bool validate();
    virtual DateTime getFromFields() const;
    virtual DateTime getToFields() const;
    virtual std::wstring getFileName() const;
    virtual DateTime getFrom() const { return getFromFields(); }
    virtual DateTime getTo() const { return getToFields(); }
    virtual bool isPreviewChecked() const;
    virtual std::wstring fileFilter() const = 0;
    virtual std::wstring extension() const = 0;
    virtual BitMask32 cameraMask() const = 0;

    // The pickers' display pictures by the date-format and time-format ids.
    static std::wstring datePicture(int32_t dateFormatId);
    static std::wstring timePicture(int32_t timeFormatId);

    uint32_t cameraCount() const { return _cameraCount; }
    platform::ui::CComboBox& cameraList() { return _cameraList; }
    // The pickers 2207 to 2210.
    const platform::ui::CDateTimeCtrl& picker(uint32_t id) const;
    platform::ui::CDateTimeCtrl& picker(uint32_t id);

    // Read after IDOK.
    std::wstring fileName;
    BitMask32 mask{0};
    DateTime from;
    DateTime to;
    bool preview = false;
    bool authentication = false;
    std::wstring password;

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;
    // The mask of the camera chosen in the drop-down list; empty when none is.
    BitMask32 listedCameraMask() const;
    void enableStart(bool enable);
    // False once the window is gone: the edit box and the buttons tell their changes after a while, and
    // those told late are dropped.
    bool hasControls() const;
    // Answers whether it took the command.
    virtual bool onCommand(uint32_t id, uint16_t code);
    void onBrowse();
    void onStart();

private:
    DateTime fieldsOf(uint32_t dateId, uint32_t timeId) const;

    uint32_t _cameraCount;
    DateTime _referenceTime;
    platform::ui::CEdit _fileEdit;
    platform::ui::CComboBox _cameraList;
    platform::ui::CDateTimeCtrl _fromDate;
    platform::ui::CDateTimeCtrl _fromTime;
    platform::ui::CDateTimeCtrl _toDate;
    platform::ui::CDateTimeCtrl _toTime;
    platform::ui::CButton _previewBox;
};
