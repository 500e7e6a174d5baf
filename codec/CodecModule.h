#pragma once

#include <string>

// The process-wide start and stop of the libraries behind the decoders: the watermark detector, the shared
// H.264 decoder and the codec plug-in library. Each is done once however often it is called, and the first
// stop ends the module even when several users started it.

// Starts the module. The plug-in is loaded from the "codec" folder beside the program, then, when a module
// folder is given, from that folder, then from the system's library path.
void codecModuleInit(const char* moduleFolder = nullptr);
void codecModuleTerm();
// Stores the hardware-decoding switch and the device (a VAAPI device name; null or empty for none) that the
// plug-in decoders use; answers enabled.
bool codecModuleSetHwAccel(bool enabled, const char* device);

bool codecModuleStarted();
// Whether the codec plug-in library was loaded by the start.
bool codecModulePluginLoaded();
bool codecModuleHwAccel();
// The device of the hardware switch; empty for none.
std::string codecModuleHwDevice();
