/*
 * Looks up the tools' texts in English, Japanese or Korean and turns session close reasons into
 * message ids. A caller passes a reason to closeReasonStringId, shifts the id by its tool's offset
 * and hands it to loadString, which searches the tool texts first and the shared session texts
 * second. The tables are constant, so lookups share no changing state.
 */
#include "zoneconfig/ZoneStrings.h"

#include <map>

#include "platform/ui/StandardTexts.h"

namespace zoneconfig {
namespace {
// Every entry carries all three languages, as inLanguage returns the chosen pointer without
// checking it for null.
struct Texts {
    const wchar_t* english;
    const wchar_t* japanese;
    const wchar_t* korean;
};

// The session messages, shared by both tools: the privacy tool's id, the motion tool's is 1000 less.
const std::map<uint32_t, Texts> kSessionTexts = {
    {2008, {L"Disconnected.", L"接続が終了しました。", L"연결이 종료되었습니다."}},
    {2009, {L"Network is down.", L"ネットワークが止まりました。", L"네트워크가 중지되었습니다."}},
    {2010,
     {L"Network is unrechable. No route to reach the remote site.", L"ネットワークが正しくありません。",
      L"네트워크가 올바르지 않습니다. 원격 지점에 액세스 할 수 없습니다."}},
    {2011, {L"Remote site is down.", L"遠隔サイトが止まりました。", L"원격 지점이 중지되었습니다."}},
    {2012, {L"Remote site not found.", L"遠隔サイトに接続できません。", L"원격 지점을 네트워크에서 찾을 수 없습니다."}},
    {2013, {L"No remote site is running.", L"遠隔サイトが起動していません。", L"원격 지점이 시작되지 않았습니다."}},
    {2014, {L"Connection reset by remote site.", L"遠隔サイトで接続を終了しました。", L"원격 지점에서 연결을 종료했습니다."}},
    {2015, {L"Connection time out.", L"接続時間を超過しました。", L"연결 시간을 초과했습니다."}},
    {2016, {L"Remote site does not respond.", L"遠隔サイトが応答しません。", L"원격 지점이 응답하지 않습니다."}},
    {2017,
     {L"All remote site channels are being used.", L"接続可能台数を超えています。",
      L"원격 지점의 모든 채널이 사용 중입니다."}},
    {2018, {L"Login failed.", L"ログイン失敗。", L"로그인을 실패했습니다."}},
    {2019, {L"Login failed. Unknown user.", L"不明な使用者。", L"로그인을 실패했습니다. 알 수 없는 사용자입니다."}},
    {2020,
     {L"Login failed. Invalid password.", L"パスワードが正しくありません。",
      L"로그인을 실패했습니다. 비밀번호가 올바르지 않습니다."}},
    {2021, {L"Unsupported protocol.", L"ポート番号が違います。", L"지원하지 않는 프로토콜입니다."}},
    {2022,
     {L"Unsupported remote site.", L"サポートしていない遠隔サイトに接続しました。", L"지원하지 않는 원격 지점입니다."}},
};

// Here both tools have entries of their own because the wording differs. The motion id is again
// the privacy id less 1000, as in 2027 and 1027; 1003 to 1005 exist for the motion tool alone.
const std::map<uint32_t, Texts> kToolTexts = {
    {2000, {L"Privacy Zone Configurator", L"プライバシーマスク範囲設定", L"프라이버시 영역 설정"}},
    {2001,
     {L"Activate the privacy zone.", L"プライバシーマスク範囲を有効にします。", L"프라이버시 영역을 활성화 합니다."}},
    {2002,
     {L"Release the privacy zone.", L"プライバシーマスク範囲を無効にします。", L"프라이버시 영역을 해제합니다."}},
    {2006,
     {L"Reload the privacy zone of remote site.", L"遠隔サイトのプライバシーマスク範囲設定を読み込みます。",
      L"원격 지점으로부터 프라이버시 영역을 불러옵니다."}},
    {2007,
     {L"Update the privacy zone to remote site.", L"プライバシーマスク範囲設定を遠隔サイトに保存します。",
      L"프라이버시 영역을 원격 지점에 저장합니다."}},
    {2027,
     {L"Updated the privacy zone to remote site.", L"プライバシーマスク範囲設定が遠隔サイトに保存されました。",
      L"프라이버시 영역이 원격 지점에 저장되었습니다."}},
    {2028,
     {L"Privacy zone has been modified.\nWould you like to update before quitting?",
      L"プライバシーマスク範囲設定は変更されています。\n設定を保存しますか?",
      L"프라이버시 영역이 변경되었습니다.\n프로그램을 종료하기 전에 원격 지점에 저장하시겠습니까?"}},
    {1000, {L"Motion Detection Zone Configurator", L"モーション範囲設定", L"움직임 감지 영역 설정"}},
    {1001,
     {L"Activate the motion detecting zone.", L"モーション検知を有効にします。", L"움직임 감지 영역을 활성화 합니다."}},
    {1002, {L"Release the motion detecting zone.", L"モーション検知を無効にします。", L"움직임 감지 영역을 해제합니다."}},
    {1003,
     {L"Select the block for motion detecting zone.", L"モーションブロックを選択します。",
      L"움직임 감지 블럭을 선택합니다."}},
    {1004,
     {L"Select the rectangle-shape blocks for motion detecting zone.", L"モーションブロックを範囲選択します。",
      L"움직임 감지 블럭들을 선택합니다."}},
    {1005,
     {L"Select all blocks for motion detecting zone.", L"全範囲のモーションブロックを選択します。",
      L"전체 블럭을 선택합니다."}},
    {1006,
     {L"Reload the motion detecting zone of remote site.", L"遠隔サイトのモーション範囲設定を読み込みます。",
      L"원격 지점으로부터 움직임 감지 영역을 불러옵니다."}},
    {1007,
     {L"Update the motion detecting zone to remote site.", L"モーション範囲設定を遠隔サイトに保存します。",
      L"움직임 감지 영역을 원격 지점에 저장합니다."}},
    {1027,
     {L"Updated the motion detecting zone to remote site.", L"モーション範囲設定が遠隔サイトに保存されました。",
      L"움직임 감지 영역이 원격 지점에 저장되었습니다."}},
    {1028,
     {L"Motion detecting zone has been modified.\nWould you like to update before quitting?",
      L"モーション範囲設定は変更されています。\n設定を保存しますか?",
      L"움직임 감지 영역이 변경되었습니다.\n프로그램을 종료하기 전에 원격 지점에 저장하시겠습니까?"}},
};

// Null means that the id is in neither table. The pointer leads into a constant map and stays
// valid for the life of the program.
const Texts* find(uint32_t id) {
    if (const auto tool = kToolTexts.find(id); tool != kToolTexts.end()) {
        return &tool->second;
    }
    // Motion ids 1008 to 1022 fold onto the shared entries: 1012 becomes 2012. The range matches
    // the session table's 2008 to 2022, so a session text added beyond 2022 needs a wider range
    // here too, and its motion id must not be taken in kToolTexts, which is searched first.
    const uint32_t sessionId = id >= 1008 && id <= 1022 ? id + 1000 : id;
    if (const auto session = kSessionTexts.find(sessionId); session != kSessionTexts.end()) {
        return &session->second;
    }
    return nullptr;
}

const wchar_t* inLanguage(const Texts& texts, int32_t language) {
    switch (language) {
    case kJapanese:
        return texts.japanese;
    case kKorean:
        return texts.korean;
    // Any language without a column of its own reads English.
    default:
        return texts.english;
    }
}

// The message boxes' buttons.
const std::map<platform::ui::StandardText, Texts> kStandardTexts = {
    {platform::ui::StandardText::Ok, {L"OK", L"OK", L"확인"}},
    {platform::ui::StandardText::Cancel, {L"Cancel", L"キャンセル", L"취소"}},
    {platform::ui::StandardText::Yes, {L"Yes", L"はい", L"예"}},
    {platform::ui::StandardText::No, {L"No", L"いいえ", L"아니요"}},
    {platform::ui::StandardText::Abort, {L"Abort", L"中止", L"중단"}},
    {platform::ui::StandardText::Retry, {L"Retry", L"再試行", L"다시 시도"}},
    {platform::ui::StandardText::Ignore, {L"Ignore", L"無視", L"무시"}},
};
} // namespace

// The low ten bits of a Windows language id are the primary language and the rest the regional
// variant, so all variants of one language match: 0x0412 and 0x0812 both reduce to 0x12. Zero
// means that the starter chose none, and the user's language is taken instead.
int32_t toolLanguage(int32_t starterLanguage) {
    switch (starterLanguage & 0x3FF) {
    case 0:
        return platform::sys::userLanguage();
    case kJapanese & 0x3FF:
        return kJapanese;
    case kKorean & 0x3FF:
        return kKorean;
    default:
        return kEnglish;
    }
}

void useToolLanguageInStandardControls(int32_t language) {
    platform::ui::ControlLanguage control;
    // The language is captured by value, because the controls call these functions after this one
    // has returned.
    control.text = [language](platform::ui::StandardText role) {
        const auto found = kStandardTexts.find(role);
        // A role without an entry gives an empty string.
        return found == kStandardTexts.end() ? std::wstring() : std::wstring(inLanguage(found->second, language));
    };
    control.languageId = [language] { return language; };
    platform::ui::setControlLanguage(std::move(control));
}

// An unknown id gives an empty string instead of an error, so a mistyped id shows up only as a
// blank title, tip or message.
std::wstring loadString(uint32_t id, int32_t language) {
    const Texts* texts = find(id);
    return texts ? inLanguage(*texts, language) : std::wstring();
}

// Answers privacy tool ids, to which the caller adds its own offset. Reason 310 gives 2020; the
// motion tool makes that 1020, and find leads it back to the text of 2020. Several reasons may
// share one text, as 101 to 104 do.
uint32_t closeReasonStringId(int32_t reason) {
    if (reason >= 101 && reason <= 104) {
        return 2009;
    }
    switch (reason) {
    case 105:
        return 2010;
    case 106:
        return 2011;
    // The dialog also passes 107 itself when connecting throws, so this case serves failures
    // without a session as well.
    case 107:
    case 108:
        return 2012;
    case 109:
        return 2014;
    case 110:
        return 2015;
    case 111:
        return 2013;
    case 304:
    case 305:
    case 306:
        return 2021;
    case 307:
        return 2022;
    case 308:
    case 311:
        return 2018;
    case 309:
        return 2019;
    case 310:
        return 2020;
    case 312:
        return 2016;
    case 313:
        return 2017;
    // Reasons not listed above, negative ones included, read as a plain disconnection.
    default:
        return 2008;
    }
}

} // namespace zoneconfig
