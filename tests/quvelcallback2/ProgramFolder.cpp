/*
 * Builds, in a temporary folder, the files the notification program needs: the ini file, copies of
 * the language files and the sound, and a generated theme of XML and single-colour PNG images. The
 * constructor does all of this, so the folder is ready as soon as the object exists;
 * useDefaultTheme can then swap the generated theme for the one from the resources. Two free
 * helpers go with it: one makes event datagrams, the other runs the message loop until a condition
 * holds.
 */
#include "ProgramFolder.h"

#include <QImage>
#include <QThread>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/ui/Window.h"
#include "support/recorder/EventSender.h"

namespace fs = std::filesystem;

namespace {
// Both tables are indexed alike: entry i belongs to command 4096 + i, with its layout id here and
// the first of its four image ids below. The first four entries are placed at the top right, the
// other five at the bottom left.
constexpr int32_t kButtonLayouts[9] = {102, 101, 103, 100, 200, 201, 202, 203, 204};
constexpr int32_t kFirstImages[9] = {408, 404, 412, 400, 100, 104, 108, 112, 116};

void writeImage(const std::string& path, int32_t width, int32_t height, uint32_t color) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    image.save(QString::fromStdString(path), "PNG");
}
} // namespace

// Index 0 gives 0xFF28C83C; index 8 gives red 200, green 80, blue 140. Red is the first part to
// outgrow its byte, at index 11 (260), so the colours stay distinct and opaque for the nine
// commands used here.
uint32_t ProgramFolder::buttonColor(uint32_t command) {
    const uint32_t index = command - 4096;
    return 0xFF000000u | ((40 + index * 20) << 16) | ((200 - index * 15) << 8) | (60 + index * 10);
}

ProgramFolder::ProgramFolder(bool withLanguage) {
    std::ofstream ini(_folder.file("app.ini"));
    ini << "[QUVELCallback2]\n";
    if (withLanguage) {
        ini << "Language=lang/English.lng\n";
    }
    ini << "Lnf=theme\n";
    ini.close();
    fs::copy(DVR_RESOURCES_DIR "/lang", _folder.file("lang"), fs::copy_options::recursive);
    fs::copy_file(DVR_RESOURCES_DIR "/Callback2.wav", _folder.file("Callback2.wav"));
    writeTheme();
}

void ProgramFolder::useDefaultTheme() {
    // The old folder goes first because fs::copy throws on a file that already exists. The ini
    // names the folder, not its contents, so it needs no change.
    fs::remove_all(_folder.file("theme"));
    fs::copy(DVR_RESOURCES_DIR "/lnf", _folder.file("theme"), fs::copy_options::recursive);
}

void ProgramFolder::writeTheme() {
    const std::string theme = _folder.file("theme");
    fs::create_directories(theme);
    // copy_file throws when its target exists, so this has to run on a folder that has no theme
    // yet.
    fs::copy_file(DVR_RESOURCES_DIR "/lnf/event_types.bmp", theme + "/events.bmp");
    fs::copy_file(DVR_RESOURCES_DIR "/lnf/callback.png", theme + "/icon.png");
    std::ofstream xml(theme + "/Lnf.xml");
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<lnf oem=\"DIVEZ11\" version=\"1.0\">\n<colors>\n"
        << "<color id=\"1\" argb=\"0xFFFFFFFF\"/><color id=\"2\" argb=\"0xFF000000\"/>"
        << "<color id=\"3\" argb=\"0xFF3060A0\"/><color id=\"4\" argb=\"0xFFFFFFFF\"/>"
        << "<color id=\"5\" argb=\"0xFFDDDDDD\"/><color id=\"6\" argb=\"0xFF404040\"/><color id=\"10\" argb=\"0xFF000000\"/>\n"
        << "</colors>\n<layouts>\n<layout id=\"1\" x=\"0\" y=\"0\" width=\"640\" height=\"400\"/>\n";
    for (int32_t i = 0; i < 9; ++i) {
        const bool window = i < 4;
        // Window buttons run leftwards from x 620 to 560 in steps of 20; the others run rightwards
        // from 10 to 250 in steps of 60.
        const int32_t x = window ? 560 + (3 - i) * 20 : 10 + (i - 4) * 60;
        xml << "<layout id=\"" << kButtonLayouts[i] << "\" x=\"" << x << "\" y=\"" << (window ? 2 : 360)
            << "\" width=\"18\" height=\"18\" align=\"" << (window ? "right top" : "left bottom") << "\"/>\n";
    }
    xml << "</layouts>\n<images>\n<image id=\"1\" file=\"icon.png\"/>\n";
    for (int32_t id = 10; id <= 17; ++id) {
        const std::string name = "frame" + std::to_string(id) + ".png";
        const bool top = id <= 12;
        // Ids 10 to 12 become 6 by 24 caption pieces; 13 to 16 are 4 by 4 and 17 is 10 by 10, in
        // the edge colour.
        writeImage(theme + "/" + name, top ? 6 : (id == 17 ? 10 : 4), top ? 24 : (id == 17 ? 10 : 4),
                   top ? kCaptionColor : kEdgeColor);
        xml << "<image id=\"" << id << "\" file=\"" << name << "\"/>\n";
    }
    for (int32_t i = 0; i < 9; ++i) {
        const bool window = i < 4;
        // The four images of a button share one colour, so a test finds the button whichever of
        // them is drawn.
        for (int32_t state = 0; state < 4; ++state) {
            const int32_t id = kFirstImages[i] + state;
            const std::string name = "button" + std::to_string(id) + ".png";
            writeImage(theme + "/" + name, window ? 18 : 54, window ? 18 : 30, buttonColor(4096 + i));
            xml << "<image id=\"" << id << "\" file=\"" << name << "\"/>\n";
        }
    }
    for (int32_t id = 300; id <= 303; ++id) {
        const std::string name = "header" + std::to_string(id) + ".png";
        writeImage(theme + "/" + name, id == 302 ? 8 : 1, 20, id == 302 ? 0xFFD8DCE2 : 0xFF9098A4);
        xml << "<image id=\"" << id << "\" file=\"" << name << "\"/>\n";
    }
    xml << "</images>\n<imageLists>\n<imageList id=\"1\" file=\"events.bmp\" cx=\"16\" cy=\"16\" count=\"16\"/>\n"
        << "</imageLists>\n</lnf>\n";
}

std::string eventDatagram(int32_t type, int32_t number, const std::string& name) {
    const std::string text = std::to_string(number);
    return EventSender::datagram({name.empty() ? "Gate " + text : name, std::to_string(type), text, "x",
                                  "Door " + text, "2", "132252181", "661770", "10.0.0.20", "10101",
                                  "00:11:22:33:44:55"});
}

bool pumpUntil(const std::function<bool()>& condition, int32_t seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The condition is tested before the clock, so one that already holds succeeds even with zero
    // seconds.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        platform::ui::pumpMessages();
        QThread::msleep(5);
    }
    return true;
}
