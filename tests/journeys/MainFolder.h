#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

// The program folder as installed beside the built programs, with user folders of its own.
class MainFolder {
public:
    MainFolder() {
        namespace fs = std::filesystem;
        fs::create_directories(bin());
        const fs::path built(JOURNEY_BIN_DIR);
        fs::copy(built / "lang", bin() + "/lang", fs::copy_options::recursive);
        fs::copy(built / "lnf", bin() + "/lnf", fs::copy_options::recursive);
        // The program takes its own folder for the program folder: a copy, not a link.
        fs::copy_file(built / "Zezoz2", bin() + "/Zezoz2");
        for (const char* file : {"libZirovezo.so", "regsvr", "codec"}) {
            fs::create_symlink(built / file, bin() + "/" + file);
        }
        std::ofstream(bin() + "/app.ini") << "[ZEZOZ2]\nLanguage=lang\nLnf=lnf/zezoz2\n\n[IMS]\nAddress1=\nPort1=\n"
                                             "Address2=\nPort2=\n";
        fs::create_directories(root.file("run"));
        fs::permissions(root.file("run"), fs::perms::owner_all);
    }
    std::string bin() const { return root.file("bin"); }
    std::vector<std::string> environment() const {
        return {"XDG_DATA_HOME=" + root.file("data"), "XDG_CONFIG_HOME=" + root.file("config"),
                "XDG_RUNTIME_DIR=" + root.file("run"), "ALSOFT_DRIVERS=null", "LANG=C"};
    }

    TempDir root;
};
