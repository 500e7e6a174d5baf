// The control's type description, member by member, as the host reads it from the library.
#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <set>

#include "platform/com/ClassFactory.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"

using namespace platform::com;

namespace {

// Loads each build of the control as a shared library, asks it for its type information through
// COM calls, and compares the answer with tables of text. describe() goes from the class factory
// to the control and returns two type infos, one for the callable members and one for the events.
// signature() and enumeration() turn each description into a line in the form of the tables, and
// expectMembers() compares line by line, so order, ids, spelling and letter case all count. A
// second test checks the variant types behind the declared names. The tables are shared by both
// libraries, which may differ only in their class and interface ids.
const char* const kDispatchMembers[] = {
    "0x1 property LanguageID: unsigned long",
    "0x2 property DateFormat: zrvDateFormat",
    "0x3 property TimeFormat: zrvTimeFormat",
    "0x4 property AlphaBlending: short",
    "0x5 property MaxCameraCount: short",
    "0x6 property Camera: short",
    "0x7 property Layout: zrvLayout",
    "0x8 property BackgroundColor: unsigned long",
    "0x9 property CovertedBackgroundColor: unsigned long",
    "0xa property VideoLossBackgroundColor: unsigned long",
    "0xb property TextColor: unsigned long",
    "0xc property BorderColor: unsigned long",
    "0xd property MarkedBorderColor: unsigned long",
    "0xe property DraggingBorderColor: unsigned long",
    "0x10 property AudioVolume: short",
    "0x11 property AudioMuted: VARIANT_BOOL",
    "0x12 property VoiceTransmission: VARIANT_BOOL",
    "0x13 property AspectRatio: VARIANT_BOOL",
    "0x14 property MessageVisible: VARIANT_BOOL",
    "0x15 property Reconnectable: VARIANT_BOOL",
    "0x16 property DragDroppable: VARIANT_BOOL",
    "0x17 property Hwaccel: short",
    "0x100 Init(short mode) -> VARIANT_BOOL",
    "0x101 Cleanup() -> -",
    "0x102 Version() -> BSTR",
    "0x103 Visible() -> VARIANT_BOOL",
    "0x104 Connecting(short camera) -> VARIANT_BOOL",
    "0x105 Connected(short camera) -> VARIANT_BOOL",
    "0x106 ConnectingAny() -> VARIANT_BOOL",
    "0x107 ConnectedAny() -> VARIANT_BOOL",
    "0x108 WindowMovingSizing(VARIANT_BOOL doing) -> -",
    "0x109 WindowPosChanged() -> -",
    "0x10a ShowMessage(BSTR Text, unsigned long autoHideDelay) -> -",
    "0x10b HideMessage() -> -",
    "0x10c ShowLoading(BSTR Text) -> -",
    "0x10d HideLoading() -> -",
    "0x10e ShowSignBoard(BSTR Text, unsigned long autoHideDelay) -> -",
    "0x10f HideSignBoard() -> -",
    "0x110 FullScreen() -> -",
    "0x111 SiteDragging(long x, long y) -> -",
    "0x112 CameraDragging(long x, long y) -> short",
    "0x113 DragStopped(VARIANT_BOOL dropped, long x, long y) -> short",
    "0x114 GetScreenshot(IDispatch** stream) -> -",
    "0x115 UploadBps() -> double",
    "0x116 DownloadBps() -> double",
    "0x117 ShowPlaybackSignBoard(short speed, unsigned long autoHideDelay) -> -",
    "0x118 HidePlaybackSignBoard() -> -",
    "0x119 SetDateTimeOSD(short Size, zrvAlignment alignment) -> -",
    "0x11a SetOSDVisibility(zrvOSDVisibility mask) -> -",
    "0x120 InitLiveCamera() -> -",
    "0x121 SetLiveCamera(short camera, BSTR name, BSTR addr, short port, BSTR User, BSTR passwd, short EncType, short SiteCamera, BSTR SiteID, unsigned long SiteData) -> -",
    "0x122 ConnectLive() -> -",
    "0x123 LiveCameraDragDropped(IDispatch* connectionInfo, IDispatch* cameraInfo) -> -",
    "0x124 DisconnectLive(short camera, VARIANT_BOOL waitable, unsigned long timeout) -> VARIANT_BOOL",
    "0x125 DisconnectLiveAll(VARIANT_BOOL waitable, unsigned long timeout) -> VARIANT_BOOL",
    "0x126 PtzAvailable(short camera) -> VARIANT_BOOL",
    "0x127 VoiceAvailable(short camera) -> VARIANT_BOOL",
    "0x128 SendPtzCommand(short camera, zrvPtzCommand command, zrvPtzCommandArg arg) -> -",
    "0x129 SendPtzPresetCommand(short camera, zrvPtzCommand command, short ID, BSTR label) -> -",
    "0x12a SendAlarmCommand(short camera, short ch, VARIANT_BOOL on) -> -",
    "0x12b SendAlarmResetCommand(short camera) -> -",
    "0x12c GetLiveSiteInfo(short camera, BSTR* SiteName, BSTR* address, short* port, short* SiteCamera, BSTR* cameraTitle, BSTR* SiteID) -> -",
    "0x12d GetLivePtzPresetLabels(short camera, VARIANT* labels) -> -",
    "0x12e GetLiveDvrStatus(short camera, IDispatch* Status) -> -",
    "0x12f GetScreenshotEx(IDispatch** stream, BSTR* error) -> VARIANT_BOOL",
    "0x130 GetAbleToPtzControl(short camera) -> VARIANT_BOOL",
    "0x200 InitPlaybackCamera() -> -",
    "0x201 SetPlaybackCamera(short ScreenCamera, BSTR name, BSTR addr, short port, BSTR User, BSTR passwd, short SiteCamera, BSTR SiteID, unsigned long SiteData) -> -",
    "0x202 ConnectPlayback() -> -",
    "0x203 DisconnectPlayback(short camera, VARIANT_BOOL waitable, unsigned long timeout) -> VARIANT_BOOL",
    "0x204 DisconnectPlaybackAll(VARIANT_BOOL waitable, unsigned long timeout) -> VARIANT_BOOL",
    "0x205 RequestRecordingCalendar(short camera) -> -",
    "0x206 RequestRecordingTimeSlice(short camera, DATE from, DATE to) -> -",
    "0x207 Play(short camera, zrvPlayType type, DATE from, DATE to, zrvPlayDirection direction, long argument) -> -",
    "0x208 Pause(short camera) -> -",
    "0x209 RequestRecordingSectionList(short camera, DATE from, DATE to) -> -",
    "0x20a RequestEventCalendar(short camera) -> -",
    "0x20b RequestEventList(short camera, DATE from, DATE to, long ChannelMask, long eventMask, long maxItemCount) -> -",
    "0x20c RequestEventListContinue(short camera, long maxItemCount, VARIANT_BOOL forward) -> -",
    "0x20d JumpToEvent(short camera, IDispatch* event) -> -",
    "0x20e RequestTextInCalendar(short camera) -> -",
    "0x20f RequestTextInList(short camera, DATE from, DATE to, VARIANT_BOOL caseSensitive, VARIANT strings, long maxItemCount) -> -",
    "0x210 RequestTextInListContinue(short camera, long maxItemCount, VARIANT_BOOL forward) -> -",
    "0x211 JumpToTextIn(short camera, IDispatch* textIn) -> -",
    "0x212 StartBackup(zrvBackupType type, BSTR filename, DATE from, DATE to, long ChannelMask, VARIANT_BOOL preview) -> -",
    "0x213 CancelBackup() -> -",
    "0x214 GetLocalStorageInfo(BSTR Path) -> VARIANT",
    "0x220 GetPlaybackSiteInfo(short camera, BSTR* SiteName, BSTR* address, short* port, short* SiteCamera, BSTR* cameraTitle, BSTR* SiteID) -> -",
    "0x221 StartBackupAuth(zrvBackupType type, BSTR filename, DATE from, DATE to, long ChannelMask, VARIANT_BOOL preview, BSTR Password) -> -",
    "0x222 ConnectBackupPlayback(BSTR Path, unsigned long offset) -> -",
    "0x300 ConnectSetup(BSTR name, BSTR addr, short port, BSTR User, BSTR passwd, short EncType, BSTR SiteID) -> -",
    "0x301 DisconnectSetup(VARIANT_BOOL waitable, unsigned long timeout) -> VARIANT_BOOL",
    "0x302 Upgrade(BSTR filename, BSTR packageCode, long packageInfoLength, VARIANT_BOOL littleEndian) -> -",
    "0x303 RequestStorageList() -> -",
    "0x304 RequestStorageChange(BSTR ID) -> -",
    "0x305 SetupExport(short handle, long type, VARIANT_BOOL state, BSTR filePath) -> -",
    "0x306 SetupImport(short handle, long type, VARIANT_BOOL state, VARIANT files) -> -",
    "0x307 CancelSetupImport() -> -",
    "0x308 EnableSetupScreenInput(VARIANT_BOOL enable) -> -",
    "0x309 ValidateDigitalSignageFile(BSTR filename) -> zrvDigitalSignageValidateResult",
    "0x30a BackupSectionSelected(long section) -> -",
    "0x30b SetDewarpingEnable(VARIANT_BOOL enable) -> -",
    "0x30c SetTitleOSD(short Size) -> -",
    "0x30d SetPlaybackCamera2(short ScreenCamera, BSTR name, BSTR addr, short port, BSTR User, BSTR passwd, short EncType, short SiteCamera, BSTR SiteID, unsigned long SiteData) -> -",
    "0x30e SetDigitalZoomEnable(VARIANT_BOOL enable) -> -",
};
// Events have a numbering of their own: 0x1 is CameraClicked here and LanguageID among the
// dispatch members. The ids are hexadecimal, so the step from 0x309 to 0x310 leaves a gap.
// Parameter names are part of the compared text, including their case: 0x315 has "text" where 0x1b
// has "Text".
const char* const kEventMembers[] = {
    "0x1 CameraClicked(short camera, long x, long y) -> -",
    "0x2 CameraDblClicked(short camera, long x, long y) -> -",
    "0x3 CameraRClicked(short camera, long x, long y) -> -",
    "0x4 CameraRDblClicked(short camera, long x, long y) -> -",
    "0x5 CameraChanged(short prevCamera, short newCamera) -> -",
    "0x6 LayoutChanged(zrvLayout prevLayout, zrvLayout newLayout) -> -",
    "0x10 LiveConnected(BSTR SiteName, BSTR address, BSTR SiteID, unsigned long SiteData, unsigned long siteCameraMask) -> -",
    "0x11 LiveDisconnected(BSTR SiteName, BSTR address, BSTR SiteID, unsigned long SiteData, zrvDisconnectionReason reason, long error) -> -",
    "0x12 LiveSystemInfoReceived(BSTR SiteName, BSTR address, BSTR SiteID, IDispatch* info) -> -",
    "0x13 LiveCameraInfoReceived(BSTR SiteName, BSTR address, BSTR SiteID, VARIANT infos) -> -",
    "0x14 LiveCameraTitleReceived(BSTR SiteName, BSTR address, BSTR SiteID, short camera, BSTR Title) -> -",
    "0x15 LiveCameraStatusReceived(BSTR SiteName, BSTR address, BSTR SiteID, short camera, zrvCameraStatus Status) -> -",
    "0x16 LiveCameraCovertReceived(BSTR SiteName, BSTR address, BSTR SiteID, short camera, zrvCovertLevel CovertLevel) -> -",
    "0x17 LiveCameraPtzAvailableReceived(BSTR SiteName, BSTR address, BSTR SiteID, short camera, VARIANT_BOOL available, short model) -> -",
    "0x18 LiveCameraVoiceAvailableReceived(BSTR SiteName, BSTR address, BSTR SiteID, short camera, VARIANT_BOOL available) -> -",
    "0x19 LiveVoiceTransmissionReady() -> -",
    "0x1a LiveVoiceTransmissionStopped(zrvVoiceStopReason reason) -> -",
    "0x1b LiveTextInReceived(BSTR SiteName, BSTR address, BSTR SiteID, BSTR Text, VARIANT_BOOL transactionStart, VARIANT_BOOL transactionEnd) -> -",
    "0x1c LiveDataReceived(BSTR SiteName, BSTR address, BSTR SiteID, BSTR Text) -> -",
    "0x1d LiveSyncOptionsReceived(unsigned long mask) -> -",
    "0x100 PlaybackConnected(BSTR SiteName, BSTR address, BSTR SiteID, unsigned long SiteData, unsigned long siteCameraMask) -> -",
    "0x101 PlaybackDisconnected(BSTR SiteName, BSTR address, BSTR SiteID, unsigned long SiteData, zrvDisconnectionReason reason, long error) -> -",
    "0x102 PlaybackSystemInfoReceived(BSTR SiteName, BSTR address, BSTR SiteID, IDispatch* info) -> -",
    "0x103 PlaybackProductInfoReceived(BSTR SiteName, BSTR address, BSTR SiteID, zrvProductCodeArg produceCode) -> -",
    "0x104 PlaybackRecordingCalendarReceived(BSTR SiteName, BSTR address, BSTR SiteID, VARIANT dates) -> -",
    "0x105 PlaybackRecordingTimeSliceReceived(BSTR SiteName, BSTR address, BSTR SiteID, VARIANT timeSlices) -> -",
    "0x106 PlaybackRecordingSectionListReceived(BSTR SiteName, BSTR address, BSTR SiteID, DATE from, DATE to, VARIANT sectionList) -> -",
    "0x107 PlaybackTimeChanged(BSTR SiteName, BSTR address, BSTR SiteID, DATE Time) -> -",
    "0x108 PlaybackPaused(BSTR SiteName, BSTR address, BSTR SiteID, zrvPlayStopReason reason) -> -",
    "0x109 PlaybackEventCalendarReceived(BSTR SiteName, BSTR address, BSTR SiteID, VARIANT dates) -> -",
    "0x10a PlaybackEventListReceived(BSTR SiteName, BSTR address, BSTR SiteID, VARIANT_BOOL hasPrevious, VARIANT_BOOL hasNext, VARIANT events) -> -",
    "0x10b PlaybackTextInCalendarReceived(BSTR SiteName, BSTR address, BSTR SiteID, VARIANT dates) -> -",
    "0x10c PlaybackTextInListReceived(BSTR SiteName, BSTR address, BSTR SiteID, VARIANT_BOOL hasPrevious, VARIANT_BOOL hasNext, VARIANT events) -> -",
    "0x10d PlaybackPlayStarted(BSTR SiteName, BSTR address, BSTR SiteID, zrvPlayType type, IDispatch* preview) -> -",
    "0x10e PlaybackGPSSentenceReceived(BSTR SiteName, BSTR address, BSTR SiteID, short camera, BSTR sentence) -> -",
    "0x10f PlaybackBackupProgress(BSTR SiteName, BSTR address, BSTR SiteID, long percent) -> -",
    "0x110 PlaybackBackupCompleted(BSTR SiteName, BSTR address, BSTR SiteID, zrvBackupResult result) -> -",
    "0x111 PlaybackTextInReceived(BSTR SiteName, BSTR address, BSTR SiteID, BSTR Text, VARIANT_BOOL transactionStart, VARIANT_BOOL transactionEnd) -> -",
    "0x112 PlaybackCameraTitleChanged(short camera, BSTR Title) -> -",
    "0x300 SetupConnected(BSTR SiteName, BSTR address, BSTR SiteID) -> -",
    "0x301 SetupDisconnected(BSTR SiteName, BSTR address, BSTR SiteID, zrvDisconnectionReason reason, long error) -> -",
    "0x302 UpgradeReadyReceived(BSTR packageCode, long packageInfoLength, VARIANT_BOOL littleEndian) -> -",
    "0x303 UpgradeCompleted() -> -",
    "0x304 UpgradeFailed(zrvUpgradeResult reason, long error) -> -",
    "0x305 PlaybackStorageListReceived(BSTR SiteName, BSTR address, BSTR SiteID, VARIANT storages) -> -",
    "0x306 PlaybackStorageChanged() -> -",
    "0x307 ExportReceived(short handle, long type) -> -",
    "0x308 ImportReceived(short handle, long type, unsigned 64-bit maxSize) -> -",
    "0x309 SetupImportStarted(short handle, long type) -> -",
    "0x310 SetupImportProgress(short handle, long type, BSTR filename, long total, long sent) -> -",
    "0x311 SetupImportCompleted(short handle, long type) -> -",
    "0x312 SetupImportFailed(short handle, long type, zrvSetupImportFailReason reason) -> -",
    "0x313 SetupMotionZoneReadyReceived(short handle, BSTR address, short port, BSTR User, BSTR passwd, short EncType, short camera) -> -",
    "0x314 SetupPrivacyZoneReadyReceived(short handle, BSTR address, short port, BSTR User, BSTR passwd, short EncType, short camera) -> -",
    "0x315 SetupOpenWebSetupDialog(short handle, BSTR text) -> -",
    "0x316 PlaybackBackupSectionListReceived(BSTR SiteName, BSTR address, BSTR SiteID, DATE from, DATE to, VARIANT sectionList) -> -",
};
// The position of an entry matters, since the test compares by index. Values are written out
// because they need not run on from one another: zrvVoiceStopNoCaptureDevice jumps to 100, and
// zrvAlignLeftTop is 17, that is zrvAlignLeft 1 plus zrvAlignTop 16. Some enumerations, such as
// zrvVideoSignalType, are named by no member in the two lists above but must still be described.
const char* const kEnumerations[] = {
    "zrvDateFormat: zrvDateFormat_YYYY_MM_DD_HYPHEN=0, zrvDateFormat_YYYY_MM_DD_DOT=1, zrvDateFormat_YYYY_MM_DD_SLASH=2, zrvDateFormat_MM_DD_YYYY_HYPHEN=3, zrvDateFormat_MM_DD_YYYY_DOT=4, zrvDateFormat_MM_DD_YYYY_SLASH=5, zrvDateFormat_DD_MM_YYYY_HYPHEN=6, zrvDateFormat_DD_MM_YYYY_DOT=7, zrvDateFormat_DD_MM_YYYY_SLASH=8, zrvDateFormat_YY_MM_DD_HYPHEN=9, zrvDateFormat_YY_MM_DD_DOT=10, zrvDateFormat_YY_MM_DD_SLASH=11, zrvDateFormat_MM_DD_YY_HYPHEN=12, zrvDateFormat_MM_DD_YY_DOT=13, zrvDateFormat_MM_DD_YY_SLASH=14, zrvDateFormat_DD_MM_YY_HYPHEN=15, zrvDateFormat_DD_MM_YY_DOT=16, zrvDateFormat_DD_MM_YY_SLASH=17",
    "zrvTimeFormat: zrvTimeFormat_H24_MM=0, zrvTimeFormat_H24_MM_SS=1, zrvTimeFormat_H12_MM_AMPM=2, zrvTimeFormat_H12_MM_SS_AMPM=3, zrvTimeFormat_AMPM_H12_MM=4, zrvTimeFormat_AMPM_H12_MM_SS=5",
    "zrvLayout: zrvLayout1=0, zrvLayout4=1, zrvLayout9=2, zrvLayout16=3, zrvLayout25=4, zrvLayout36=5, zrvLayout49=6, zrvLayout64=7",
    "zrvDisconnectionReason: zrvDisconnectUnknown=0, zrvDisconnectNetworkChannelException=1, zrvDisconnectNetworkChannelClosed=2, zrvDisconnectNetworkDown=3, zrvDisconnectNetworkUnreachable=4, zrvDisconnectHostDown=5, zrvDisconnectHostUnreachable=6, zrvDisconnectHostNotFound=7, zrvDisconnectNoServerRunning=8, zrvDisconnectResetByPeer=9, zrvDisconnectTimeout=10, zrvDisconnectSessionClosed=11, zrvDisconnectSessionException=12, zrvDisconnectSessionNoResponse=13, zrvDisconnectUserRequest=14, zrvDisconnectProtocolMismatch=15, zrvDisconnectProfileNotSupported=16, zrvDisconnectProductNotSupported=17, zrvDisconnectOemNotSupported=18, zrvDisconnectLoginFailed=19, zrvDisconnectUnknownUser=20, zrvDisconnectInvalidPassword=21, zrvDisconnectPermissionDenied=22, zrvDisconnectNetworkAddressChanged=23, zrvDisconnectNetworkPortChanged=24, zrvDisconnectSystemReboot=25, zrvDisconnectSystemShutdown=26, zrvDisconnectNoConnectingChannel=27, zrvDisconnectStorageFormatted=28, zrvDisconnectChannelFull=29, zrvDisconnectMediaReadFailed=30",
    "zrvVideoSignalType: zrvVideoSignalNTSC=0, zrvVideoSignalPAL=1, zrvVideoSignalSECAM=2, zrvVideoSignalMIXED=3",
    "zrvCameraStatus: zrvCameraInactive=0, zrvCameraActive=1, zrvCameraVideoLoss=2",
    "zrvCovertLevel: zrvCovertNone=0, zrvCovertLow=1, zrvCovertHigh=2",
    "zrvVoiceStopReason: zrvVoiceStopUnknown=0, zrvVoiceStopInitFailedNoChannel=1, zrvVoiceStopInitFailedPlayback=2, zrvVoiceStopInitFailedMute=3, zrvVoiceStopInitFailedNotAvailable=4, zrvVoiceStopFinish=5, zrvVoiceStopPlayback=6, zrvVoiceStopMute=7, zrvVoiceStopDisconnected=8, zrvVoiceStopNoCaptureDevice=100",
    "zrvPtzCommand: zrvPtzMoveLeft=0, zrvPtzMoveRight=1, zrvPtzMoveUp=2, zrvPtzMoveDown=3, zrvPtzMoveLeftUp=4, zrvPtzMoveLeftDown=5, zrvPtzMoveRightUp=6, zrvPtzMoveRightDown=7, zrvPtzZoomIn=8, zrvPtzZoomOut=9, zrvPtzFocusNear=10, zrvPtzFocusFar=11, zrvPtzIrisOpen=12, zrvPtzIrisClose=13, zrvPtzSetPreset=14, zrvPtzMovePreset=15, zrvPtzAutoPanOn=16, zrvPtzAutoPanOff=17, zrvPtzTourOn=18, zrvPtzTourOff=19, zrvPtzPatternOn=20, zrvPtzPatternOff=21, zrvPtzAutoOn=22, zrvPtzAutoOff=23, zrvPtzMenuOn=24",
    "zrvPtzCommandArg: zrvPtzArgStep=0, zrvPtzArgContinue=1, zrvPtzArgStop=2",
    "zrvProductCodeArg: zrvPRODUCT_CODE_UNKNOWN=0, zrvPRODUCT_CODE_QUVEL=1, zrvPRODUCT_CODE_ZEZOZ2=2, zrvPRODUCT_CODE_MODEL108=108, zrvPRODUCT_CODE_MODEL116=116, zrvPRODUCT_CODE_MODEL204=204, zrvPRODUCT_CODE_MODEL208=208, zrvPRODUCT_CODE_MODEL216=216, zrvPRODUCT_CODE_MODEL304=304, zrvPRODUCT_CODE_MODEL308=308, zrvPRODUCT_CODE_MODEL316=316, zrvPRODUCT_CODE_MODEL404=404, zrvPRODUCT_CODE_MODEL504=504, zrvPRODUCT_CODE_MODEL508=508, zrvPRODUCT_CODE_MODEL604=604, zrvPRODUCT_CODE_MODEL608=608, zrvPRODUCT_CODE_MODEL616=616, zrvPRODUCT_CODE_MODEL704=704, zrvPRODUCT_CODE_MODEL708=708, zrvPRODUCT_CODE_MODEL716=716, zrvPRODUCT_CODE_MODEL804=804, zrvPRODUCT_CODE_MODEL904=904, zrvPRODUCT_CODE_MODEL1008=1008, zrvPRODUCT_CODE_MODEL1016=1016, zrvPRODUCT_CODE_MODEL1017=1017, zrvPRODUCT_CODE_MODEL1102=1102, zrvPRODUCT_CODE_MODEL1104=1104, zrvPRODUCT_CODE_MODEL1108=1108, zrvPRODUCT_CODE_MODEL1116=1116, zrvPRODUCT_CODE_MODEL1216=1216, zrvPRODUCT_CODE_MODEL1233=1233, zrvPRODUCT_CODE_MODEL1332=1332, zrvPRODUCT_CODE_MODEL1408=1408, zrvPRODUCT_CODE_MODEL1504=1504, zrvPRODUCT_CODE_MODEL1508=1508, zrvPRODUCT_CODE_MODEL1516=1516, zrvPRODUCT_CODE_MODEL1608=1608, zrvPRODUCT_CODE_MODEL1616=1616, zrvPRODUCT_CODE_MODEL2001=2001, zrvPRODUCT_CODE_MODEL3016=3016",
    "zrvPlayStopReason: zrvPlayStopReasonUnknown=0, zrvPlayStopReasonUserRequest=1, zrvPlayStopReasonNotFound=2, zrvPlayStopReasonEndOfData=3, zrvPlayStopReasonStep=4, zrvPlayStopReasonOverwritten=5, zrvPlayStopReasonReadFail=6, zrvPlayStopReasonCancelAVI=7, zrvPlayStopReasonCancelBackup=8, zrvPlayStopReasonNexRequest=9, zrvPlayStopReasonEndOfRequest=10, zrvPlayStopReasonMediaReadFail=11",
    "zrvPlayType: zrvPlayTypePlay=0, zrvPlayTypeStep=1, zrvPlayTypeJump=2, zrvPlayTypePlayWithAudio=3",
    "zrvPlayDirection: zrvPlayDirectionForward=0, zrvPlayDirectionBackward=1",
    "zrvEventType: zrvEventTypeUnknown=0, zrvEventTypeMotion=1, zrvEventTypeSensor=2, zrvEventTypeVideoLoss=4, zrvEventTypeTextIn=8, zrvEventTypePanic=16, zrvEventTypeGravitySensor=32, zrvEventTypeIPCamera=64",
    "zrvBackupResult: zrvBackupSucceeded=0, zrvBackupCanceled=1, zrvBackupFailedByStorageFull=2, zrvBackupFailedByOverLimit=3, zrvBackupFailedByOverwritten=4, zrvBackupFailedByWriteFail=5, zrvBackupFailedByCannotInit=6, zrvBackupFailedByNoData=7, zrvBackupNetworkDisconnected=8, zrvBackupNetworkError=9",
    "zrvLocalStorageType: zrvLocalStorageTypeDisk=0, zrvLocalStorageTypeFile=1",
    "zrvUpgradeResult: zrvUpgradeCompleted=0, zrvUpgradeInvalidPackage=1, zrvUpgradeDownloadFailed=2, zrvUpgradeTmpMountFailed=3, zrvUpgradePackageOpenFailed=4, zrvUpgradePackageReadFailed=5, zrvUpgradePackageInstallFailed=6, zrvUpgradingAlready=7, zrvUpgradeCancelled=8, zrvUpgradeVersionIncompatible=9",
    "zrvBackupType: zrvBackupTypeStorage=0, zrvBackupTypeMP4=1, zrvBackupTypeEXE=2, zrvBackupTypeAVI=3",
    "zrvRemoteStorageType: zrvRemoteStorageTypeRecord=0, zrvRemoteStorageTypeReadOnly=1, zrvRemoteStorageTypeArchive=2, zrvRemoteStorageTypeUnknown=3",
    "zrvFileTransferType: zrvFileTransferTypeUnknown=0, zrvFileTransferTypeSetup=1, zrvFileTransferTypeSystemLog=2, zrvFileTransferTypeDebugLog=3, zrvFileTransferTypeDigitalSignage=4, zrvFileTransferTypeFileName=-1",
    "zrvSetupImportFailReason: zrvSetupImportFailReasonUnknown=0, zrvSetupImportFailReasonCancelled=1, zrvSetupImportFailReasonFailedToSend=2",
    "zrvDigitalSignageValidateResult: zrvDigitalSignageValidateResultValid=0, zrvDigitalSignageValidateResultInvalidFilename=1, zrvDigitalSignageValidateResultInvalidFormat=2, zrvDigitalSignageValidateResultFileSizeTooLarge=3",
    "zrvAlignment: zrvAlignLeft=1, zrvAlignCenter=2, zrvAlignRight=4, zrvAlignTop=16, zrvAlignMiddle=32, zrvAlignBottom=64, zrvAlignLeftTop=17, zrvAlignLeftMiddle=33, zrvAlignLeftBottom=65, zrvAlignCenterTop=18, zrvAlignCenterMiddle=34, zrvAlignCenterBottom=66, zrvAlignRightTop=20, zrvAlignRightMiddle=36, zrvAlignRightBottom=68",
    "zrvOSDVisibility: zrvOSDCameraTitle=1, zrvOSDPTZ=2, zrvOSDDateTime=4, zrvOSDEvent=8, zrvOSDNetwork=16, zrvOSDNone=0, zrvOSDAll=65535",
};

// Builds the text that must equal a table entry character for character. A property becomes "0x6
// property Camera: short"; a method or an event becomes "0x112 CameraDragging(long x, long y) ->
// short". A change of this format means changing both member tables with it.
std::string signature(const MemberDescription& m) {
    char id[16];
    // The # flag writes the 0x prefix, in lower-case digits as the tables have them. The cast
    // shows the id as unsigned; 32 bits need at most ten characters and the terminator, which fits
    // the 16 bytes.
    std::snprintf(id, sizeof id, "%#x", static_cast<unsigned>(m.id));
    // A property ends here: its type is the type of its value, and parameters, if it had any,
    // would not show in the text.
    if (m.kind == MemberKind::Property) return std::string(id) + " property " + m.name + ": " + m.type;
    std::string text = std::string(id) + " " + m.name + "(";
    // The separator goes before each parameter except the first, so a member without parameters
    // ends up with a bare "()".
    for (size_t i = 0; i < m.params.size(); ++i) text += (i ? ", " : "") + m.params[i].type + " " + m.params[i].name;
    // An empty type means that nothing is returned and is written as "-", as in "0x101 Cleanup()
    // -> -".
    return text + ") -> " + (m.type.empty() ? "-" : m.type);
}

// Writes one enumeration as a table line, for example "zrvPlayDirection:
// zrvPlayDirectionForward=0, zrvPlayDirectionBackward=1". Values keep the order in which they are
// described and are not sorted: zrvOSDNone=0 stands after zrvOSDNetwork=16. They print as signed
// decimals, which zrvFileTransferTypeFileName=-1 relies on.
std::string enumeration(const EnumDescription& e) {
    std::string text = e.name + ": ";
    for (size_t i = 0; i < e.values.size(); ++i) text += (i ? ", " : "") + e.values[i].first + "=" + std::to_string(e.values[i].second);
    return text;
}

// What one library says about its control. The smart pointers hold references of their own, so
// both type infos outlive the control and the factory that describe() releases when it returns.
struct Described {
    // Also the source of the enumerations, which the test reads from this type info and not from
    // the one for events.
    ComPtr<ITypeInfo> dispatch;
    // Comes from IProvideClassInfo, not from GetTypeInfo, which gives out only the dispatch
    // interface.
    ComPtr<ITypeInfo> events;
};

// Takes the path a COM host takes: class object, instance, then type information. The checks are
// EXPECT and not ASSERT because a gtest ASSERT returns without a value and so cannot be used in a
// function that returns one. A caller therefore has to look at both pointers itself before using
// them.
Described describe(const char* library, const char* clsid) {
    Described d;
    // RTLD_NOW resolves the library's symbols during the load, so a missing one shows up here and
    // not in the middle of a later call. The handle is not closed, because the type infos handed
    // to the caller run code that lives in the library.
    void* handle = dlopen(library, RTLD_NOW);
    auto entry = reinterpret_cast<DllGetClassObjectFunction>(dlsym(handle, "DllGetClassObject"));
    ComPtr<IClassFactory> factory;
    // The class id picks the class inside the library, and the interface id asks for its factory.
    // Each build has its own class id, so a path paired with the other build's id must not pass.
    EXPECT_EQ(entry(guid(clsid), IID_IClassFactory, factory.putVoid()), S_OK);
    ComPtr<IDispatch> control;
    // The null first argument means that the control is created on its own, not as part of an
    // outer object.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, control.putVoid()), S_OK);
    // Index 0 is the only type info that IDispatch offers; the second argument is the locale,
    // given as 0.
    EXPECT_EQ(control->GetTypeInfo(0, 0, d.dispatch.put()), S_OK);
    ComPtr<ITypeInfo> none;
    // Any index past the first must be refused with this exact code. A host that counts upward
    // until it meets an error depends on that.
    EXPECT_EQ(control->GetTypeInfo(1, 0, none.put()), DISP_E_BADINDEX);
    ComPtr<IProvideClassInfo> classInfo;
    EXPECT_EQ(control->QueryInterface(IID_IProvideClassInfo, classInfo.putVoid()), S_OK);
    // The type info returned here is read directly as the event interface: the caller compares its
    // name, id and members with the event table.
    EXPECT_EQ(classInfo->GetClassInfo(d.events.put()), S_OK);
    return d;
}

// The array is taken by reference so that N is its real length, deduced at compile time; as a
// plain pointer the length would be lost. New table entries are therefore counted without a
// constant to update.
template <size_t N> void expectMembers(const InterfaceDescription& description, const char* const (&expected)[N]) {
    // Must come before the loop, which indexes both lists up to N. Since the function returns
    // void, ASSERT can leave it, but it leaves only this helper: the calling test carries on with
    // its next check.
    ASSERT_EQ(description.members.size(), N);
    // Made afresh for each call, so an id must be unique within one interface, while the dispatch
    // and event lists may both use 0x100.
    std::set<DISPID> ids;
    for (size_t i = 0; i < N; ++i) {
        EXPECT_EQ(signature(description.members[i]), expected[i]);
        // insert() reports false when the id is already there. The text comparison alone would
        // miss a duplicate that stands both in the description and in the table.
        EXPECT_TRUE(ids.insert(description.members[i].id).second) << "dispatch id used twice: " << expected[i];
    }
}

// One build under test: where its library lies and the three ids by which it can be told from the
// other. The fields are plain pointers, so the texts must outlive the test run, as string literals
// do.
struct Library {
    const char* path;
    // Turned into a binary id by guid() before it is passed to the library.
    const char* clsid;
    // Compared as text with what guidText() produces, so braces, hyphens and upper-case digits
    // must match exactly; the same holds for eventIid.
    const char* dispatchIid;
    const char* eventIid;
};

// Adds nothing to the gtest base. Each test reads its library through GetParam() and calls
// describe() for itself, so no control is shared between tests.
class AutomationContract : public testing::TestWithParam<Library> {};

} // namespace

// Goes from the whole to the details: names and ids of the two interfaces first, then their
// members in order, then the enumerations. The interface names are literals because both builds
// use the same ones, while the interface ids come from the parameter.
TEST_P(AutomationContract, MembersEventsAndEnumerationsAsDeclared) {
    Described d = describe(GetParam().path, GetParam().clsid);
    // The next lines go through both pointers, so the test has to stop here if describe() failed
    // to fill one.
    ASSERT_TRUE(d.dispatch && d.events);
    const InterfaceDescription& dispatch = d.dispatch->GetInterface();
    const InterfaceDescription& events = d.events->GetInterface();
    EXPECT_EQ(dispatch.name, "_DZirovezo");
    EXPECT_EQ(events.name, "_DZirovezoEvents");
    EXPECT_EQ(guidText(dispatch.iid), GetParam().dispatchIid);
    EXPECT_EQ(guidText(events.iid), GetParam().eventIid);
    // The same two tables serve both libraries, so a member added to one build has to be added to
    // the other as well.
    expectMembers(dispatch, kDispatchMembers);
    expectMembers(events, kEventMembers);
    const auto& enums = d.dispatch->GetEnumerations();
    // Stops before the loop if the counts differ, because the loop runs over enums and indexes the
    // table with the same number.
    ASSERT_EQ(enums.size(), std::size(kEnumerations));
    for (size_t i = 0; i < enums.size(); ++i) EXPECT_EQ(enumeration(enums[i]), kEnumerations[i]);
    EXPECT_EQ(enums[10].name, "zrvProductCodeArg");
    // A check by number beside the text: three general entries, from UNKNOWN to ZEZOZ2, and 37
    // MODEL entries. It would catch a value lost from both the description and the table, which
    // the comparison above would let through.
    EXPECT_EQ(enums[10].values.size(), 40u);
}

// The first test compares declared type names as text; this one checks the VARTYPE codes by which
// a caller packs its arguments. It takes samples and does not cover every member, choosing them so
// that the different kinds of type each appear: numbers, flags, strings, dates, objects,
// enumerations and pointers.
TEST_P(AutomationContract, DeclaredTypesBecomeTheirVariantTypes) {
    Described d = describe(GetParam().path, GetParam().clsid);
    const InterfaceDescription& dispatch = d.dispatch->GetInterface();
    const InterfaceDescription& events = d.events->GetInterface();
    // Collects the codes in declared order, first parameter first. The pointer is used without a
    // check, so the lambda is only for ids that are present in the table.
    auto paramTypes = [](const MemberDescription* m) {
        std::vector<VARTYPE> types;
        for (const auto& p : m->params) types.push_back(p.vt);
        return types;
    };
    // For a property, vt is the type of its value; LanguageID is an unsigned long, which is 32
    // bits wide in COM whatever the platform's own long is.
    EXPECT_EQ(dispatch.find(0x1)->vt, VT_UI4);
    EXPECT_EQ(dispatch.find(0x7)->vt, VT_I4);  // enumerations are 32-bit
    EXPECT_EQ(dispatch.find(0x11)->vt, VT_BOOL);
    // The id between DraggingBorderColor (0xe) and AudioVolume (0x10) is unused, and looking up an
    // unknown id gives null, not a neighbouring member.
    EXPECT_EQ(dispatch.find(0xF), nullptr);
    // GetLiveSiteInfo takes the camera by value and gives everything else back through pointers. A
    // declared "short*" becomes VT_I2 with VT_BYREF added, and "BSTR*" becomes VT_BSTR with
    // VT_BYREF. Without that flag a caller would pass values and get nothing back.
    EXPECT_EQ(paramTypes(dispatch.find(0x12C)),
              (std::vector<VARTYPE>{VT_I2, VT_BYREF | VT_BSTR, VT_BYREF | VT_BSTR, VT_BYREF | VT_I2, VT_BYREF | VT_I2,
                                    VT_BYREF | VT_BSTR, VT_BYREF | VT_BSTR}));
    // Of the two stars in "IDispatch**", one belongs to the object pointer and is already part of
    // VT_DISPATCH; the other marks the place for the result and becomes VT_BYREF.
    EXPECT_EQ(paramTypes(dispatch.find(0x114)), std::vector<VARTYPE>{VT_BYREF | VT_DISPATCH});
    // Play mixes several kinds: the short camera is VT_I2, while both enumerations, the play type
    // and the direction, share VT_I4 with the plain long at the end. Dates keep a code of their
    // own although a DATE is stored as a double.
    EXPECT_EQ(paramTypes(dispatch.find(0x207)), (std::vector<VARTYPE>{VT_I2, VT_I4, VT_DATE, VT_DATE, VT_I4, VT_I4}));
    // For a method, vt is the type of the returned value, here a whole VARIANT; the double from
    // UploadBps below becomes VT_R8.
    EXPECT_EQ(dispatch.find(0x214)->vt, VT_VARIANT);
    EXPECT_EQ(dispatch.find(0x115)->vt, VT_R8);
    EXPECT_EQ(events.find(0x1C)->name, "LiveDataReceived");
    EXPECT_EQ(paramTypes(events.find(0x1C)), (std::vector<VARTYPE>{VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR}));
    // A list arrives as a VARIANT passed by value, so the code is plain VT_VARIANT without
    // VT_BYREF. What the variant holds is not part of the description.
    EXPECT_EQ(paramTypes(events.find(0x305)), (std::vector<VARTYPE>{VT_BSTR, VT_BSTR, VT_BSTR, VT_VARIANT}));
    // The size is the only 64-bit number in either member list. As VT_I4 it could not express
    // sizes of 2 GB and more.
    EXPECT_EQ(paramTypes(events.find(0x308)), (std::vector<VARTYPE>{VT_I2, VT_I4, VT_UI8}));
    // A single star is just the object, hence VT_DISPATCH without VT_BYREF, unlike 0x114 above.
    // The lookup has to go through events: among the dispatch members 0x12 is the
    // VoiceTransmission property.
    EXPECT_EQ(paramTypes(events.find(0x12)), (std::vector<VARTYPE>{VT_BSTR, VT_BSTR, VT_BSTR, VT_DISPATCH}));
}

// Runs both tests once for each library, four runs in all. In each entry the order is path, class
// id, dispatch interface id, event interface id. The last argument names the runs by position, and
// gtest wants those names unique, so a third library needs a name of its own here or it would also
// be called "Zirovezo2".
INSTANTIATE_TEST_SUITE_P(BothBuilds, AutomationContract,
                         testing::Values(Library{DVR_TEST_ZIROVEZO, "{DBC0684C-77A5-41B6-A6F6-D2B4F5668654}",
                                                 "{5CA2AC9A-509E-4BE7-9D59-EB1D46A32B8E}", "{1B563945-F865-4C8C-B350-2871377FEFD3}"},
                                         Library{DVR_TEST_ZIROVEZO2, "{54F9753E-743B-4367-B35A-69C8F6048C21}",
                                                 "{30156050-7562-43FE-85BC-001EB17CA3E2}", "{AADD0F61-E2B5-4C1C-A27D-EA151ED515F5}"}),
                         [](const auto& info) { return info.index == 0 ? "Zirovezo" : "Zirovezo2"; });
