/*
 * Fills the settings store with defaults and moves settings between it and files. These operations
 * hold the store's mutex from start to end; the transfers need this because they attach the other
 * file to the store's connection under a fixed name, which can be in use just once at a time.
 * Which keys stay out of a transfer is decided here, while SetupDatabase does the copying.
 */
#include "appdata/Setup.h"

#include "appdata/CipherAES.h"
#include "appdata/SetupDefaults.h"
#include "appdata/SetupKeys.h"
#include "appdata/Transaction.h"

Setup* Setup::getInstance() {
    return singletonInstance<Setup>();
}

void Setup::writeDefaults(SetupDatabase& target) {
    MutexLock lock(mutex());
    // Declared after the lock, so it is destroyed first and the mutex is still held when the
    // transaction object goes away.
    Transaction transaction(target);
    target.insertInt(kSetupMagic, 0x4B0083, false);
    target.insertText(kSetupVersion, "1.0.0", false);
    target.insertBool(kSetupInitialized, true, false);
    target.insertBool(kSetupLiveReconnectable, true, false);
    target.insertInt(kSetupSecondaryMonitor, 0, false);
    target.insertInt(kSetupEventPopupDuration, 10, false);
    target.insertText(kSetupCipherKey, CipherAES::defaultKey(), false);
    target.insertText(kSetupOaktPassword, kSetupOaktPasswordDefault, false);
    target.insertInt(kSetupLanguage, SetupDefaults::language(), false);
    target.insertInt(kSetupFont, 0, false);
    target.insertInt(kSetupDateFormat, SetupDefaults::dateFormat(), false);
    target.insertInt(kSetupTimeFormat, SetupDefaults::timeFormat(), false);
    target.insertInt(kSetupAlphaBlending, 1, false);
    target.insertBool(kSetupVideoAcceleration, true, false);
    target.insertBool(kSetupVideoOverlay, true, false);
    target.insertBool(kSetupAspectRatio, true, false);
    target.insertInt(kSetupVideoDrawMode, 1, false);
    target.insertInt(kSetupHwaccel, 0, false);
    target.insertInt(kSetupDateTimeFontSize, 12, false);
    target.insertInt(kSetupDateTimePosition, 4, false);
    target.insertInt(kSetupOsdVisibilityMask, -1, false);
    target.insertInt(kSetupTitleFontSize, 12, false);
    target.insertInt(kSetupTreeFontSize, 0, false);
    target.insertBool(kSetupShowAddressTreeSite, true, false);
    target.insertInt(kSetupSequenceDuration, 10, false);
    target.insertInt(kSetupCallbackPort, 10110, false);
    target.insertBool(kSetupCallbackAutoRunnable, false, false);
    target.insertInt(kSetupAudioVolume, 50, false);
    target.insertBool(kSetupAudioMuted, false, false);
    target.insertBool(kSetupSitePanelVisible, SetupDefaults::sitePanelVisible(), false);
    target.insertBool(kSetupToolPanelVisible, false, false);
    // An insert that throws skips this line, so a partly written set of defaults is not committed
    // here.
    transaction.commit();
}

bool Setup::exportTo(const std::string& path) {
    MutexLock lock(mutex());
    return database().exportTo(path, {kSetupCipherKey, kSetupOaktPassword});
}

bool Setup::importFrom(const std::string& path) {
    MutexLock lock(mutex());
    // "Magic" and "Version" are exported, but on import the store keeps its own. The texts match
    // as prefixes here, so a key such as "Version2" would be left out as well.
    return database().importFrom(path, {kSetupMagic, kSetupVersion, kSetupCipherKey, kSetupOaktPassword});
}
