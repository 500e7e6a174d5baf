/*
 * Writes timed captions to two stdio files in step with the video. open starts both, frame follows
 * each chunk, and close needs the final chunk count. A SAMI entry needs only a start and goes out
 * as soon as a new second begins; a SubRip entry also needs its end, so it is written one step
 * later, from the remembered index and time. close supplies the last one.
 */
#include "backup/BackupSubtitleFiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "backup/BackupTarget.h"
#include "basekit/CalendarFormat.h"
#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "basekit/FormatableBuffer.h"

#define THROW_SUBTITLE_ERROR(code) throw SystemException(EXCEPTION_SITE(SystemException), (code))

namespace {
constexpr uint32_t kGridRate = 60;

const char* const kSamiHeader[] = {
    "<SAMI>\n<HEAD>\n<TITLE>AVI Backup</TITLE>\n",
    "<STYLE TYPE=\"text/css\">\n<!--\n",
    "P { margin-left:2pt; margin-right:2pt; margin-bottom:1pt;\n",
    "    margin-top:1pt; font-size:20pt; text-align:center;\n",
    "    font-family:Arial, Sans-serif; font-weight:bold; color:white;\n",
    "    }\n",
    ".ENCC {Name: English; lang:en-US; SAMI_TYPE: CC;}\n",
    "-->\n</STYLE>\n</HEAD>\n\n<BODY>\n",
};
const char* const kSamiClosing = "</BODY>\n</SAMI>\n";
} // namespace

BackupSubtitleFiles::~BackupSubtitleFiles() {
    abort();
}

void BackupSubtitleFiles::setFormats(const char* dateFormat, const char* timeFormat) {
    _dateFormat = dateFormat;
    _timeFormat = timeFormat;
}

void BackupSubtitleFiles::open(const std::string& aviPath, const DateTime& time) {
    // Files still open from an earlier recording are closed first, so one object can serve several
    // AVI files in turn.
    abort();
    _entryNumber = 1;
    _previousIndex = 0;
    _entryTime = time;
    _subRip = std::fopen(backuptarget::companionPath(aviPath, "srt").c_str(), "wb+");
    _sami = std::fopen(backuptarget::companionPath(aviPath, "smi").c_str(), "wb+");
    if (_sami) {
        for (const char* text : kSamiHeader) {
            write(_sami, text);
        }
    }
}

// Index 3690 is 61 whole seconds with 30 frames left over, giving "00:01:01" and 30 * 1000 / 60 =
// 500 milliseconds. Multiplying before dividing keeps the fraction that integer division would
// lose.
std::string BackupSubtitleFiles::gridTime(uint32_t index, uint32_t& milliseconds) {
    const uint32_t seconds = index / kGridRate;
    milliseconds = (index - seconds * kGridRate) * 1000 / kGridRate;
    FormatableBuffer<64> text("%02u:%02u:%02u", seconds / 3600, seconds % 3600 / 60, seconds % 60);
    return text.getString();
}

void BackupSubtitleFiles::write(std::FILE* file, const char* text) {
    const size_t length = std::strlen(text);
    if (std::fwrite(text, 1, length, file) != length) {
        // A short write may leave errno at zero; EIO then keeps the exception from carrying a code
        // that means success.
        THROW_SUBTITLE_ERROR(errno != 0 ? errno : EIO);
    }
}

// The entry runs from the last index at which a second began up to toIndex, so consecutive entries
// meet without a gap: indexes 0 and 60 give 00:00:00,000 to 00:00:01,000.
void BackupSubtitleFiles::writeSubRipEntry(uint32_t toIndex) {
    uint32_t fromMs = 0;
    uint32_t toMs = 0;
    const std::string from = gridTime(_previousIndex, fromMs);
    const std::string to = gridTime(toIndex, toMs);
    FormatableBuffer<256> block;
    block.format("%d\n", static_cast<int32_t>(_entryNumber));
    block.append("%s,%03d  --> %s,%03d\n", from.c_str(), static_cast<int32_t>(fromMs), to.c_str(),
                 static_cast<int32_t>(toMs));
    if (!_text.empty()) {
        block.append("%s\n", _text.c_str());
    }
    block.append("%s %s\n", formatDateTime(_dateFormat.c_str(), _entryTime).c_str(),
                 formatDateTime(_timeFormat.c_str(), _entryTime).c_str());
    block.append("\n");
    write(_subRip, block.getString());
    ++_entryNumber;
}

void BackupSubtitleFiles::frame(const DateTime& time, uint16_t pictureType, const std::string& text,
                                uint32_t index) {
    // The text is taken over even when the second has not changed, and stays in use until the next
    // picture of type 0.
    if (pictureType == 0) {
        _text = text;
    }
    // Index 0 is let through because open may already have stored this very time; without the
    // exception SAMI would miss its first entry.
    if (time == _entryTime && index != 0) { // equal to the second
        return;
    }
    // At index 0 no earlier entry exists that could be ended.
    if (_subRip && index > 0) {
        writeSubRipEntry(index);
    }
    if (_sami) {
        FormatableBuffer<256> block;
        block.format("<SYNC Start=%d><P Class=ENCC>\n", static_cast<int32_t>(samiStart(index)));
        block.append("%s<br>", _text.empty() ? "&nbsp;" : _text.c_str());
        block.append("%s %s\n", formatDateTime(_dateFormat.c_str(), time).c_str(),
                     formatDateTime(_timeFormat.c_str(), time).c_str());
        block.append("\n");
        write(_sami, block.getString());
    }
    _previousIndex = index;
    _entryTime = time;
}

uint32_t BackupSubtitleFiles::samiStart(uint32_t index) {
    uint32_t milliseconds = 0;
    gridTime(index, milliseconds);
    // Only the milliseconds of gridTime are used: index 90 gives 1 * 1000 + 500 = 1500.
    return index / kGridRate * 1000 + milliseconds;
}

void BackupSubtitleFiles::flush() {
    for (std::FILE* file : {_subRip, _sami}) {
        if (file && std::fflush(file) != 0) {
            THROW_SUBTITLE_ERROR(errno);
        }
    }
}

// Flushing hands the data to the system and fsync sends it on to the device. The file is closed
// even if either fails, and the pointer is cleared so that a later abort does not close it again.
void BackupSubtitleFiles::closeFile(std::FILE*& file, bool& failed) {
    if (!file) {
        return;
    }
    if (std::fflush(file) != 0 || ::fsync(fileno(file)) != 0) {
        failed = true;
    }
    if (std::fclose(file) != 0) {
        failed = true;
    }
    file = nullptr;
}

void BackupSubtitleFiles::close(uint32_t videoChunks) {
    // A write error is held back until both files are closed, then raised at the end. Without any
    // video chunk there is no last entry to end, but SAMI still gets its closing text.
    int error = 0;
    try {
        // Both files end their last entry where the last chunk ends.
        if (_subRip && videoChunks > 0) {
            writeSubRipEntry(videoChunks);
        }
        if (_sami) {
            if (videoChunks > 0) {
                FormatableBuffer<64> clearing("<SYNC Start=%d><P Class=ENCC>&nbsp;\n\n",
                                              static_cast<int32_t>(samiStart(videoChunks)));
                write(_sami, clearing.getString());
            }
            write(_sami, kSamiClosing);
        }
    } catch (const SystemException& exception) {
        error = exception.getCode();
    }
    bool failed = error != 0;
    closeFile(_subRip, failed);
    closeFile(_sami, failed);
    if (failed) {
        // The code of a failed write comes first, then errno from closing, then EIO.
        THROW_SUBTITLE_ERROR(error != 0 ? error : (errno != 0 ? errno : EIO));
    }
}

// Results of fclose are ignored and nothing is thrown, so the destructor can use it; cleared
// pointers make a repeated call do nothing.
void BackupSubtitleFiles::abort() {
    for (std::FILE** file : {&_subRip, &_sami}) {
        if (*file) {
            std::fclose(*file);
            *file = nullptr;
        }
    }
}
