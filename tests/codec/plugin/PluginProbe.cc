// Starts the codec module from wherever this program lies and tells where the codec plug-in came from:
// "loaded <plug-in folder>" or "not loaded". The first argument, when given, is the module folder.
#include <cstdio>

#include "codec/CFramewellWrap.h"
#include "codec/CodecModule.h"

int main(int argc, char** argv) {
    codecModuleInit(argc > 1 ? argv[1] : nullptr);
    if (codecModulePluginLoaded()) {
        std::printf("loaded %s\n", CFramewellWrap::getInstance()->pluginFolder().c_str());
    } else {
        std::printf("not loaded\n");
    }
    codecModuleTerm();
    return 0;
}
