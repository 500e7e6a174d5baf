#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "quvelcallback2/logging/CallbackLog.h"
#include "support/TempDir.h"

// A program folder of the notification program made by the test: "app.ini", the language files, the
// sound and a theme of its own whose frame and buttons have colours the test can find in a picture.
class ProgramFolder {
public:
    // Colours of the test theme: the frame's top row, its other pieces, and the buttons by command.
    static constexpr uint32_t kCaptionColor = 0xFF203A60;
    static constexpr uint32_t kEdgeColor = 0xFF602020;
    static uint32_t buttonColor(uint32_t command);

    explicit ProgramFolder(bool withLanguage = true);

    // The theme installed beside the programs in place of the test's own.
    void useDefaultTheme();

    const std::string& path() const { return _folder.path(); }
    std::string file(const std::string& name) const { return _folder.file(name); }

private:
    void writeTheme();
    TempDir _folder;
};

// The datagram of an event of the type with the number as its name, title and number, from 2018-02-21
// 10:25:10 at 10.0.0.20 port 10101.
std::string eventDatagram(int32_t type, int32_t number, const std::string& name = "");

// Polls the UI thread's messages until the condition holds or the seconds are over.
bool pumpUntil(const std::function<bool()>& condition, int32_t seconds = 20);
