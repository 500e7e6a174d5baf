// "Lnf.xml" from the input, read through the edition identifier (in a folder with the default theme's
// images), then every kind of look-up.
#include <filesystem>

#include "FuzzTarget.h"
#include "basekit/Exception.h"
#include "lnf/Lnf.h"
#include "oem/OemFactory.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"

namespace {
// The theme folder: the default theme's images, and the input as its "Lnf.xml".
const std::string& themeFolder() {
    static const std::string folder = [] {
        const std::string made = fuzz::scratchFolder() + "/lnf";
        std::filesystem::create_directories(made);
        for (const auto& entry : std::filesystem::directory_iterator(DVR_RESOURCES_DIR "/lnf")) {
            if (entry.is_regular_file() && entry.path().extension() != ".xml") {
                std::filesystem::copy_file(entry.path(), made + "/" + entry.path().filename().string(),
                                           std::filesystem::copy_options::overwrite_existing);
            }
        }
        return made;
    }();
    return folder;
}

void lookUpEverything(const Lnf& lnf) {
    for (int32_t id = -1; id < 64; ++id) {
        lnf.getConstant(id);
        lnf.getColor(id);
        lnf.getLayout(id);
        lnf.getAlignment(id);
        if (const platform::gfx::Bitmap* image = lnf.getImage(id)) {
            image->getWidth();
        }
        if (const platform::gfx::ImageList* list = lnf.getImageList(id)) {
            for (int32_t i = -1; i <= list->getImageCount(); ++i) {
                list->getImage(i);
            }
        }
    }
    lnf.getBrand();
    lnf.getVersion();
}
} // namespace

DVR_FUZZ_TARGET(fuzzTheme) {
    fuzz::quietDebugOutput();
    const std::string& folder = themeFolder();
    fuzz::writeFile(folder + "/Lnf.xml", data, size);
    OemIdentifier* identifier = OemIdentifier::getInstance();
    OemFactory factory;
    try {
        identifier->init(factory, platform::sys::utf8ToWide(folder));
    } catch (const Exception&) {
        // An unreadable theme or an unknown edition; a theme that was read stays for its look-ups.
    }
    if (const Lnf* lnf = identifier->getLnf()) {
        lookUpEverything(*lnf);
    }
    identifier->release();
    return 0;
}
