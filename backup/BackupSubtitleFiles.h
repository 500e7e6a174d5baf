#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "basekit/DateTime.h"

// The SubRip and SAMI files beside an AVI backup: one entry per second of recording time, placed on the
// AVI's 60 frames-per-second grid, showing the recording's date and time and the key frame's text. Both
// say the same: SubRip leaves an empty text out where SAMI writes "&nbsp;".
class BackupSubtitleFiles {
public:
    BackupSubtitleFiles() = default;
    BackupSubtitleFiles(const BackupSubtitleFiles&) = delete;
    BackupSubtitleFiles& operator=(const BackupSubtitleFiles&) = delete;
    // Closes open files without their last entries.
    ~BackupSubtitleFiles();

    void setFormats(const char* dateFormat, const char* timeFormat);
    // Creates both files beside the AVI file; a file that cannot be created is left out.
    void open(const std::string& aviPath, const DateTime& time);
    // After each video chunk: the frame's time, picture type and text, and the chunk's grid index.
    void frame(const DateTime& time, uint16_t pictureType, const std::string& text, uint32_t index);
    // Writes what is buffered to the files (the system's buffers reach the device when they close); a
    // failure raises SystemException.
    void flush();
    // The last SubRip entry and the SAMI text that clears the last one, both at the end of the last video
    // chunk, and the SAMI closing text, then closes both files; a failure raises SystemException, the files
    // closed all the same.
    void close(uint32_t videoChunks);
    // Closes both files as they stand.
    void abort();

    // The SubRip time of a grid index: "%H:%M:%S" and its milliseconds.
    static std::string gridTime(uint32_t index, uint32_t& milliseconds);

private:
    void write(std::FILE* file, const char* text);
    void writeSubRipEntry(uint32_t toIndex);
    // The SAMI start of a grid index, in milliseconds.
    static uint32_t samiStart(uint32_t index);
    static void closeFile(std::FILE*& file, bool& failed);

    std::FILE* _subRip = nullptr;
    std::FILE* _sami = nullptr;
    uint32_t _entryNumber = 1;
    uint32_t _previousIndex = 0;
    DateTime _entryTime;
    std::string _text;
    std::string _dateFormat = "%Y-%m-%d";
    std::string _timeFormat = "%H:%M:%S";
};
