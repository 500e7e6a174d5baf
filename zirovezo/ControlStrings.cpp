/*
 * Looks up one of eight fixed texts in the language asked for. controlString() checks the text id,
 * lets resourceLanguage() turn the language id into a table key and picks the text from that key's
 * block. The table is built once, on first use, and later lookups only read it. A text id out of
 * range or a key with no block gives an empty string.
 */
#include "zirovezo/ControlStrings.h"

#include <array>
#include <map>

#include "zirovezo/LanguageIds.h"

namespace {

// Texts 1000 to 1007: OK, Cancel, the display failure, the acceleration warning, Title, Login, Password,
// Invalid password.
using Block = std::array<const wchar_t*, 8>;

// Used, like kAccelerationWarning, by the blocks 1029, 1030, 1033, 1045, 1048 and 1051, so a new
// wording here shows up in all six.
constexpr const wchar_t* kDisplayFailure = L"Due to the problem in display device, you can't run program.";
// The line break stands between the two sentences, and the translated warnings keep it there.
constexpr const wchar_t* kAccelerationWarning =
    L"Can't use display acceleration function.\nIt will cause slow down the displaying speed or poor image quality.";

// The keys are Windows language ids, whose low ten bits name the language and whose higher bits
// name the variant. So 7, 12, 16 and 19 stand for a language alone, while 1028 (1024 + 4) and 2052
// (2048 + 4) are two variants of language 4 with a block each.
const std::map<uint32_t, Block>& blocks() {
    // A block needs all eight texts in the order of their ids. std::array fills missing ones with
    // null pointers, and building a std::wstring from null in controlString() is undefined.
    static const std::map<uint32_t, Block> table = {
        {7, {L"OK", L"Abbrechen", L"Wegen eines Problems mit dem Anzeigegerät kann das Programm nicht ausgeführt werden.",
             L"Die Anzeigebeschleunigung kann nicht verwendet werden.\nDie Anzeige kann dadurch langsamer oder die Bildqualität schlechter werden.",
             L"Titel", L"Anmelden", L"Passwort", L"Ungültiges Passwort."}},
        {12, {L"OK", L"Annuler", L"En raison d'un problème de périphérique d'affichage, le programme ne peut pas s'exécuter.",
              L"Impossible d'utiliser l'accélération de l'affichage.\nL'affichage peut être plus lent ou la qualité d'image moindre.",
              L"Titre", L"Connexion", L"Mot de passe", L"Mot de passe non valide."}},
        {16, {L"OK", L"Annulla", L"A causa di un problema del dispositivo di visualizzazione non è possibile eseguire il programma.",
              L"Impossibile usare l'accelerazione di visualizzazione.\nLa visualizzazione può rallentare o la qualità dell'immagine peggiorare.",
              L"Titolo", L"Accesso", L"Password", L"Password non valida."}},
        {19, {L"OK", L"Annuleren", L"Door een probleem met het beeldscherm kan het programma niet worden uitgevoerd.",
              L"Beeldversnelling kan niet worden gebruikt.\nDe weergave kan trager worden of de beeldkwaliteit slechter.",
              L"Titel", L"Aanmelden", L"Wachtwoord", L"Ongeldig wachtwoord."}},
        {1028, {L"確定", L"取消", L"由於顯示裝置發生問題，無法執行程式。", L"無法使用顯示加速功能。\n顯示速度可能變慢或影像品質變差。",
                L"標題", L"登入", L"密碼", L"密碼無效。"}},
        {1029, {L"OK", L"Storno", kDisplayFailure, kAccelerationWarning, L"Název", L"Přihlášení", L"Heslo", L"Neplatné heslo."}},
        {1030, {L"OK", L"Cancel", kDisplayFailure, kAccelerationWarning, L"Title", L"Login", L"Password", L"Invalid Password."}},
        {1032, {L"OK", L"Άκυρο", L"Λόγω προβλήματος στη συσκευή προβολής δεν είναι δυνατή η εκτέλεση του προγράμματος.",
                L"Δεν είναι δυνατή η χρήση της επιτάχυνσης προβολής.\nΗ προβολή μπορεί να γίνει πιο αργή ή η ποιότητα εικόνας χειρότερη.",
                L"Τίτλος", L"Σύνδεση", L"Κωδικός πρόσβασης", L"Μη έγκυρος κωδικός πρόσβασης."}},
        {1033, {L"OK", L"Cancel", kDisplayFailure, kAccelerationWarning, L"Title", L"Login", L"Password", L"Invalid Password."}},
        {1041, {L"OK", L"キャンセル", L"表示デバイスの問題のため、プログラムを実行できません。",
                L"表示アクセラレーション機能を使用できません。\n表示速度が低下するか、画質が悪くなることがあります。", L"タイトル",
                L"ログイン", L"パスワード", L"パスワードが正しくありません。"}},
        {1042, {L"확인", L"취소", L"디스플레이 장치의 문제로 프로그램을 실행할 수 없습니다.",
                L"디스플레이 가속 기능을 사용할 수 없습니다.\n화면 표시 속도가 느려지거나 화질이 떨어질 수 있습니다.", L"제목", L"로그인",
                L"비밀번호", L"비밀번호가 올바르지 않습니다."}},
        {1045, {L"OK", L"Anuluj", kDisplayFailure, kAccelerationWarning, L"Tytuł", L"Logowanie", L"Hasło", L"Nieprawidłowe hasło."}},
        {1048, {L"OK", L"Anulare", kDisplayFailure, kAccelerationWarning, L"Titlu", L"Autentificare", L"Parolă", L"Parolă nevalidă."}},
        {1049, {L"ОК", L"Отмена", L"Из-за неполадки устройства отображения программа не может быть запущена.",
                L"Не удается использовать ускорение отображения.\nСкорость отображения может снизиться или качество изображения ухудшиться.",
                L"Название", L"Вход", L"Пароль", L"Неверный пароль."}},
        {1051, {L"OK", L"Zrušiť", kDisplayFailure, kAccelerationWarning, L"Názov", L"Prihlásenie", L"Heslo", L"Neplatné heslo."}},
        {1055, {L"Tamam", L"İptal", L"Görüntü aygıtındaki bir sorun nedeniyle program çalıştırılamıyor.",
                L"Görüntü hızlandırma işlevi kullanılamıyor.\nGörüntüleme hızı düşebilir veya görüntü kalitesi bozulabilir.", L"Başlık",
                L"Oturum aç", L"Parola", L"Geçersiz parola."}},
        {2052, {L"确定", L"取消", L"由于显示设备出现问题，无法运行程序。", L"无法使用显示加速功能。\n显示速度可能变慢或图像质量变差。",
                L"标题", L"登录", L"密码", L"密码无效。"}},
        {3082, {L"Aceptar", L"Cancelar", L"Debido a un problema del dispositivo de pantalla, no se puede ejecutar el programa.",
                L"No se puede usar la aceleración de pantalla.\nLa visualización puede ser más lenta o la calidad de imagen peor.",
                L"Título", L"Iniciar sesión", L"Contraseña", L"Contraseña no válida."}},
    };
    return table;
}

} // namespace

// The caller gets its own copy of the text, not a pointer into the table.
std::wstring controlString(uint32_t id, uint32_t languageId) {
    // Must come before the subtraction below: the id is unsigned, so 999 - 1000 would wrap to a
    // huge index.
    if (id < 1000 || id > 1007) return L"";
    const auto found = blocks().find(resourceLanguage(languageId));
    // Id 1005 gives index 5, the Login text, which is "Anmelden" in block 7.
    return found == blocks().end() ? L"" : found->second[id - 1000];
}
