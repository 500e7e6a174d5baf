/*
 * Holds the player's fixed texts in three languages and picks one by language id. Texts with an id
 * go through loadString, button captions through standardText, and the text about the unregistered
 * control has its own entry; all of them end in inLanguage, where the fallback to English is
 * decided. The tables are constant, and callers receive their own string.
 */
#include "reelwick/ReelwickStrings.h"

#include <map>

#include "platform/sys/UserLanguage.h"

namespace reelwick {
namespace {
// One text in each language; a new language needs a field here, a value in every table row and a
// case in inLanguage.
struct Texts {
    const wchar_t* english;
    const wchar_t* japanese;
    const wchar_t* korean;
};

const std::map<uint32_t, Texts> kTexts = {
    {kTitle, {L"Backup Media Player", L"バックアップメディアプレーヤー", L"백업 미디어 플레이어"}},
    {kCloseQuestion, {L"Are you sure to close?", L"終了しますか?", L"종료하시겠습니까?"}},
    {kNoRecordingData, {L"No recording data.", L"録画データがありません。", L"녹화 데이터가 없습니다."}},
    {kNotFound, {L"Not found.", L"見つかりません。", L"찾을 수 없습니다."}},
    {kCannotRead,
     {L"Can't read data from media.", L"メディアからデータを読み込めません。", L"미디어에서 데이터를 읽을 수 없습니다."}},
};

const Texts kNotRegistered = {
    L"A fatal error has occurred during initialization.\r\nPlease reinstall this product if this problem "
    L"persists.\r\n\r\nERROR: Zirovezo2.ocx not registered.",
    L"初期化中に致命的なエラーが発生しました。\r\n問題が解決しない場合は、製品を再インストールしてください。"
    L"\r\n\r\nERROR: Zirovezo2.ocx not registered.",
    L"초기화 중에 치명적인 오류가 발생했습니다.\r\n문제가 계속되면 제품을 다시 설치하십시오."
    L"\r\n\r\nERROR: Zirovezo2.ocx not registered.",
};

// Keyed by the user interface library's own enumeration, so these rows cannot clash with the
// numeric ids above.
const std::map<platform::ui::StandardText, Texts> kStandardTexts = {
    {platform::ui::StandardText::Ok, {L"OK", L"OK", L"확인"}},
    {platform::ui::StandardText::Cancel, {L"Cancel", L"キャンセル", L"취소"}},
    {platform::ui::StandardText::Yes, {L"Yes", L"はい", L"예"}},
    {platform::ui::StandardText::No, {L"No", L"いいえ", L"아니요"}},
};

std::wstring inLanguage(const Texts& texts, int32_t language) {
    switch (language) {
    case platform::sys::kLanguageJapanese:
        return texts.japanese;
    case platform::sys::kLanguageKorean:
        return texts.korean;
    default:
        return texts.english;
    }
}
} // namespace

std::wstring loadString(uint32_t id, int32_t language) {
    // Looked up with find because the map is constant and an unknown id must not add a row.
    const auto found = kTexts.find(id);
    return found == kTexts.end() ? std::wstring() : inLanguage(found->second, language);
}

std::wstring boxCaption(int32_t language) {
    return loadString(kTitle, language);
}

std::wstring controlNotRegisteredText(int32_t language) {
    return inLanguage(kNotRegistered, language);
}

std::wstring standardText(platform::ui::StandardText text, int32_t language) {
    const auto found = kStandardTexts.find(text);
    return found == kStandardTexts.end() ? std::wstring() : inLanguage(found->second, language);
}

void useStandardTexts(int32_t language) {
    // Both callbacks hold the language by value, so they outlive this call; a change of language
    // takes another call.
    platform::ui::setControlLanguage(
        {[language](platform::ui::StandardText text) { return standardText(text, language); },
         [language] { return language; }});
}

} // namespace reelwick
