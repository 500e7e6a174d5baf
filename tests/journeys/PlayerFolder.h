#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "../reelwick/PlayerStorage.h"
#include "support/TempDir.h"

// The backup player's folder as a self-playing backup leaves it: the player takes its own folder for the
// program folder, so it is a copy beside links to the control; with a storage of the camera count and user
// folders of its own.
class PlayerFolder {
public:
    explicit PlayerFolder(int cameras) {
        namespace fs = std::filesystem;
        playerstorage::write(backup(), cameras);
        const fs::path built(JOURNEY_BIN_DIR);
        fs::create_directories(root.file("bin"));
        fs::copy_file(built / "Reelwick", program());
        for (const char* file : {"libZirovezo2.so", "regsvr", "codec"}) {
            fs::create_symlink(built / file, root.file("bin") + "/" + file);
        }
    }
    std::string program() const { return root.file("bin") + "/Reelwick"; }
    std::string backup() const { return root.file("backup.strg"); }
    std::vector<std::string> environment() const {
        return {"XDG_CONFIG_HOME=" + root.file("config"), "XDG_DATA_HOME=" + root.file("data"),
                "ALSOFT_DRIVERS=null", "LANG=C"};
    }

    TempDir root;
};
