#pragma once

#include <set>
#include <string>

#include "appdata/AbstractSetup.h"
#include "basekit/thread/ISingleton.h"

// The program's settings store.
class Setup : public AbstractSetup, public ISingleton {
public:
    static Setup* getInstance();

    // Every key with its default (the edition's where it has one), in one transaction; keys the target
    // holds keep their values.
    void writeDefaults(SetupDatabase& target) override;
    void upgrade(SetupDatabase&) override {}

    // Writes the settings into a settings file, without the cipher key and the DDNS service password.
    bool exportTo(const std::string& path) override;
    // Takes the settings of a settings file, except "Magic", "Version", the cipher key and the DDNS service
    // password.
    bool importFrom(const std::string& path) override;

private:
    template <class T> friend T* singletonInstance();
    Setup() = default;
};
