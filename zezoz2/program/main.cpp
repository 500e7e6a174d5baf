// The main program: its application object's life.
#include "zezoz2/Zezoz2App.h"

int main(int argc, char** argv) {
    Zezoz2App application;
    return application.run(argc, argv);
}
