// The backup player: its application object's life.
#include "reelwick/ReelwickApp.h"

int main(int argc, char** argv) {
    ReelwickApp application;
    return application.run(argc, argv);
}
