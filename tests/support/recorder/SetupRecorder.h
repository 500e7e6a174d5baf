#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/recorder/RecorderConnection.h"
#include "support/recorder/SendBody.h"
#include "support/recorder/WireBytes.h"

// The setup side of the simulated recorder, written from the protocol's layouts: its setup screen,
// titles, export and import requests, file chunks and firmware upgrade answers.
namespace setuprecorder {
// How the recorder answers the client's setup traffic.
struct Behaviour {
    // The answer to a finished firmware upload (0x30C).
    uint32_t upgradeResult = 0;
    uint32_t upgradeError = 0;
    // The file the recorder sends when the client asks for an export (0x400), in chunks of this size.
    std::vector<uint8_t> exportFile;
    size_t exportChunk = 1000;
};

// Answers 0x30C with the upgrade result and 0x400 with the export file's chunks (0x402, the last flagged).
RecorderConnection::PacketHandler handler(std::shared_ptr<Behaviour> behaviour);

// Hello option records: the web setup address (option 26), and the digital-signage import option
// (option 15: format 2, 5000000 bytes in all, at most 1920 x 1080, "image/jpeg" files of at most 4000000
// bytes).
std::vector<uint8_t> webSetupOption(const std::string& address);
std::vector<uint8_t> signageOption();

void sendScreenInfo(RecorderConnection& connection, uint32_t width, uint32_t height);
void sendScreenImage(RecorderConnection& connection, uint32_t x, uint32_t y,
                     const std::vector<uint8_t>& picture);
void sendUpgradeReady(RecorderConnection& connection, uint32_t byteOrder, const std::string& code,
                      uint32_t infoLength);
void sendTitleInfo(RecorderConnection& connection, const std::vector<std::string>& titles);
// A packet of one word: export request (0x30F), file transfer get (0x400), start (0x401) or feedback (0x403).
void sendWord(RecorderConnection& connection, uint16_t type, uint32_t value);
void sendChunk(RecorderConnection& connection, const std::vector<uint8_t>& data, uint32_t last);

// The bytes of the client's upload chunks (0x30B) in index order, and of its import chunks (0x402).
std::vector<uint8_t> uploadedPackage(RecorderConnection& connection);
std::vector<uint8_t> importedFile(RecorderConnection& connection);
} // namespace setuprecorder
