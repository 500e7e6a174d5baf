// Writes the fuzz targets' seeds with the project's own writers: <folder>/<target>/<name>.
#include <arpa/inet.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <QBuffer>
#include <QImage>

#include "CIMSPCommand.h"
#include "IMSPCodes.h"
#include "appdata/AppDataFile.h"
#include "appdata/ConnectionItems.h"
#include "appdata/SetupDatabase.h"
#include "basekit/Buffer.h"
#include "basekit/DateTime.h"
#include "protocol/live/LivePacketType.h"
#include "quvelcallback2/logging/CallbackLogger.h"
#include "support/TestStorage.h"
#include "support/http/ScriptedHttpServer.h"
#include "support/ims/ImsSimulator.h"
#include "support/media/ProgramRun.h"
#include "support/recorder/EventSender.h"
#include "support/recorder/LiveRecorder.h"
#include "support/recorder/RecorderSimulator.h"
#include "vazava/EventElement.h"
#include "vazava/StorageFormatParameter.h"
#include "vazava/storage/DiskStorage.h"

namespace fs = std::filesystem;

namespace {
// With the 8192 bytes added in storageSeeds(), eight pages of 4096 make a storage of 40960 bytes.
constexpr uint32_t kPageSize = 4096;
constexpr uint32_t kPages = 8;

std::vector<uint8_t> readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates the folder on demand and replaces a file of the same name. The stream is a temporary,
// closed at the end of the statement, so the file is complete on return.
void writeSeed(const fs::path& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The stream creates the file or empties an old one, which resize_file() needs to have in place;
// growing it from nothing then fills it with zeros.
void zeroFile(const fs::path& path, uint64_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    fs::resize_file(path, size);
}

// Everything follows from the key, so each run writes the same events. Key 69 gives type 4,
// channel bit 5, the time 10:01:09 and a timeline position starting at 7. The times rise with the
// key up to 3599 and then wrap.
EventElement event(uint64_t key) {
    EventElement element;
    element.setType(static_cast<uint8_t>(1 + key % 6));
    element.setMediaID(key);
    element.setChannel(BitMask32(1u << (key % 16)));
    element.setDateTime(DateTime(2024, 5, 1, 10, static_cast<int32_t>(key / 60 % 60), static_cast<int32_t>(key % 60), 0));
    element.setTimelinePosition(PagePosition(static_cast<uint32_t>(key % 7 + 1), 128));
    return element;
}

StorageFormatParameter formatParameter() {
    StorageFormatParameter parameter;
    parameter.pageSize = kPageSize;
    parameter.recorderType = RecorderType::Backup;
    return parameter;
}

// A storage file of events over two pages, and a recorder disk whose storage area starts at sector 8.
void storageSeeds(const fs::path& folder, const fs::path& work) {
    const fs::path file = work / "storage.img";
    // The file has its full 40960 bytes before the storage opens it, matching the size set below.
    zeroFile(file, 8192 + uint64_t{kPages} * kPageSize);
    {
        // The inner block ends the storage's life before the file is read back as a seed, so
        // nothing of it is still open or unwritten then.
        TestStorage storage(TestStorage::FixedSize);
        storage.setStorageSize(8192 + uint64_t{kPages} * kPageSize, kPageSize);
        storage.open(file.c_str(), true);
        storage.format(formatParameter());
        Track& events = storage.addTrack(PageType::Event, 64);
        // A page of 4096 bytes has room for at most 64 items of 64 bytes, so 70 events are certain
        // to need a second page and the seed contains a step from page to page.
        for (uint64_t key = 0; key < 70; ++key) {
            events.write(event(key));
        }
        storage.close(true);
    }
    writeSeed(folder, "storage-events.img", readAll(file));

    const fs::path disk = work / "disk.img";
    // 40960 / 512 = 80 sectors. With the 8 sectors in front of the area, the disk image comes to
    // 88 sectors, or 45056 bytes.
    const uint32_t areaSectors = (8192 + kPages * kPageSize) / 512;
    zeroFile(disk, 8 * 512 + uint64_t{areaSectors} * 512);
    {
        std::vector<uint8_t> record(512, 0);
        // Each row is a partition's type, first sector and sector count. The first two take
        // sectors 1 and 2, so they stay clear of the storage area, which runs from sector 8 for 80
        // sectors.
        const uint32_t entries[3][3] = {{0x83, 1, 1}, {0x83, 2, 1}, {0x20, 8, areaSectors}};
        for (int i = 0; i < 3; ++i) {
            // An MBR partition table starts at byte 446 with 16 bytes an entry, so these three lie
            // at 446, 462 and 478; the fourth stays zero. Within an entry the type is at 4, the
            // first sector at 8 and the count at 12, both little-endian: 80 becomes 50 00 00 00.
            uint8_t* entry = &record[446 + 16 * static_cast<size_t>(i)];
            entry[4] = static_cast<uint8_t>(entries[i][0]);
            for (int b = 0; b < 4; ++b) {
                entry[8 + b] = static_cast<uint8_t>(entries[i][1] >> (8 * b));
                entry[12 + b] = static_cast<uint8_t>(entries[i][2] >> (8 * b));
            }
        }
        // The two bytes that mark a sector as a master boot record.
        record[510] = 0x55;
        record[511] = 0xAA;
        // Opened for reading as well as writing because an output-only stream would cut the file
        // to nothing and lose the size just given to it.
        std::fstream(disk, std::ios::binary | std::ios::in | std::ios::out)
            .write(reinterpret_cast<const char*>(record.data()), 512);
        // The partition table has to be on the disk before this open, as it is what places the
        // storage area. No track is written, so the seed is a formatted but empty storage.
        DiskStorage storage(disk.c_str());
        storage.open(disk.c_str(), true);
        storage.format(formatParameter());
        storage.close(true);
    }
    writeSeed(folder, "disk-formatted.img", readAll(disk));
}

// What a simulated recorder sends a client that has just connected (its hello) and then live records.
void protocolSeeds(const fs::path& protocol, const fs::path& media, const fs::path& backup) {
    RecorderSimulator recorder;
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(recorder.port());
    // Without the connection there is no stream, and none of the three folders gets a seed from
    // this run.
    if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("connect");
        return;
    }
    // If the simulator has no such connection, the stream holds just what it sent by itself.
    RecorderConnection* connection = recorder.connection(0);
    if (connection) {
        liverecorder::sendVideo(*connection, 0, 0, 3);
        liverecorder::sendAudio(*connection, 1, 2);
        liverecorder::sendTextIn(*connection, 0, "TEXT IN");
        liverecorder::sendPacket(*connection, LIVE_MESSAGE_CAMERA_INFO, WireBytes().u8(1).append(liverecorder::cameraInfo(4, true)));
    }
    std::vector<uint8_t> stream;
    pollfd watch{client, POLLIN, 0};
    uint8_t chunk[65536];
    // The recorder's stream has no end mark, so half a second of silence counts as its end, as
    // does a closed or failed connection.
    while (::poll(&watch, 1, 500) > 0) {
        const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
        if (n <= 0) {
            break;
        }
        stream.insert(stream.end(), chunk, chunk + n);
    }
    ::close(client);
    writeSeed(protocol, "recorder-live.bin", stream);
    // A stream cut after its hello.
    if (stream.size() > 8) {
        // The hello is the first packet: 8 header bytes and a body whose big-endian length is in
        // bytes 4 to 7. A length of 00 00 00 14 makes 28 bytes. The min() below covers a stream
        // that stopped before the hello was complete.
        const size_t hello = 8 + (static_cast<size_t>(stream[4]) << 24 | static_cast<size_t>(stream[5]) << 16 |
                                  static_cast<size_t>(stream[6]) << 8 | stream[7]);
        writeSeed(protocol, "recorder-hello.bin",
                  std::vector<uint8_t>(stream.begin(), stream.begin() + static_cast<long>(std::min(hello, stream.size()))));
    }
    // Each media packet's body is a media seed; their run is the backup seed.
    std::vector<uint8_t> run;
    // The index counts media packets only, so the frame files are numbered without gaps whatever
    // lies between them.
    for (size_t at = 0, index = 0; at + 8 <= stream.size();) {
        const uint16_t type = static_cast<uint16_t>(stream[at + 2] << 8 | stream[at + 3]);
        const size_t length = static_cast<size_t>(stream[at + 4]) << 24 | static_cast<size_t>(stream[at + 5]) << 16 |
                              static_cast<size_t>(stream[at + 6]) << 8 | stream[at + 7];
        // A packet cut off at the end of the stream is left out, so each media seed is a whole
        // body.
        if (at + 8 + length > stream.size()) {
            break;
        }
        if (type == 0x0101) {
            const std::vector<uint8_t> body(stream.begin() + static_cast<long>(at + 8),
                                            stream.begin() + static_cast<long>(at + 8 + length));
            writeSeed(media, "frame-" + std::to_string(index++) + ".bin", body);
            // The run holds each frame as the backup target reads it: the 64-byte header, then the payload
            // and the extension it announces (big-endian lengths at 12 and 52), without what follows.
            const auto wordAt = [&body](size_t offset) {
                return static_cast<size_t>(body[offset]) << 24 | static_cast<size_t>(body[offset + 1]) << 16 |
                       static_cast<size_t>(body[offset + 2]) << 8 | body[offset + 3];
            };
            // The two length fields reach up to byte 55, so a body without the full 64-byte header
            // must not get to wordAt(). It is still a media seed, but no part of the run.
            if (body.size() >= 64) {
                // For a payload of 100 and an extension of 8 this is 64 + 100 + 8 = 172 bytes,
                // however many more the body has. A body shorter than its announced lengths is
                // taken whole.
                const size_t used = std::min(body.size(), 64 + wordAt(12) + wordAt(52));
                run.insert(run.end(), body.begin(), body.begin() + static_cast<long>(used));
            }
        }
        at += 8 + length;
    }
    writeSeed(backup, "frames.bin", run);
}

// The block is sized by payloadSize() before anything is written, so the seed is exactly one
// payload long. The buffer writes into the block's memory, which must therefore not be resized
// while the buffer is in use.
template <typename Item> std::vector<uint8_t> payloadOf(const Item& item) {
    std::vector<uint8_t> block(static_cast<size_t>(ConnectionItem::payloadSize(item)));
    Buffer buffer(block.data(), static_cast<int32_t>(block.size()), 2);
    ConnectionItem::writeTo(buffer, item);
    return block;
}

// Connection-item payloads, a settings file and an application-data file.
void appDataSeeds(const fs::path& folder, const fs::path& work) {
    ConnectionSiteItem site;
    site.site().setName("Front door");
    writeSeed(folder, "item-site.bin", payloadOf(site));
    ConnectionSiteCameraItem camera;
    camera.setCamera(3);
    camera.setScreen(1);
    writeSeed(folder, "item-camera.bin", payloadOf(camera));
    ConnectionFavoriteItem favorite;
    writeSeed(folder, "item-favorite.bin", payloadOf(favorite));

    const fs::path settings = work / "settings.db";
    {
        // The database object is gone before its file is read, both for the seed and by the two
        // saves below.
        SetupDatabase file(settings.string(), 0);
        file.insertText("display/VideoDrawMode", "2", false);
        file.insertInt("APP/AUDIOVOLUME", 30, false);
    }
    writeSeed(folder, "settings.db", readAll(settings));
    const fs::path appData = work / "backup.dat";
    // The same settings are saved twice to the same path with a different last argument, so the
    // first result is copied out before the second save replaces it. A save that fails costs only
    // its own seed.
    if (AppDataFile::save(appData.string(), settings.string(), "s3cret")) {
        writeSeed(folder, "appdata-secret.dat", readAll(appData));
    }
    if (AppDataFile::save(appData.string(), settings.string(), "")) {
        writeSeed(folder, "appdata-open.dat", readAll(appData));
    }
}

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Event datagrams as recorders send them: a whole one, and one with a run of commas and a cut date.
void eventSeeds(const fs::path& folder) {
    writeSeed(folder, "event-motion.bin",
              bytesOf(EventSender::datagram({"Gate 1", "2", "7", "x", "Door 7", "3", "132252181", "661770",
                                             "10.0.0.20", "10101", "00:11:22:33:44:55"})));
    writeSeed(folder, "event-short.bin", bytesOf(",,Lobby,,1,2,x,Hall,,,1322"));
}

// Storage-group descriptors with members, and one without.
void storageGroupSeeds(const fs::path& folder) {
    // Ends in a comma, so whatever is appended must begin with another member and close the
    // object.
    const std::string head = "{\"Magic\":\"StorageGroupFile\",\"Version\":1,"
                             "\"RepositoryID\":\"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9\",";
    writeSeed(folder, "group-members.strgx",
              bytesOf(head + "\"LastStorageID\":\"11111111-2222-3333-4444-555555555555\","
                             "\"LastRecordingSectionID\":3,\"StorageFiles\":[\"a.strg\",\"sub/b.strg\"]}"));
    // The comment inside the text is on purpose part of the seed: standard JSON has no comments,
    // so it takes the parser off the usual path.
    writeSeed(folder, "group-empty.strgx", bytesOf(head + "\"LastRecordingSectionID\":0, /* none */ \"StorageFiles\":[]}"));
}

// Baseline JPEG pictures of the signage's sampling, one small and one past 16 x 16.
void jpegSeeds(const fs::path& folder) {
    for (const QSize size : {QSize(16, 16), QSize(64, 48)}) {
        // The factors suit the larger picture: at 64 x 48 the last pixel has red 63 * 4 = 252 and
        // green 47 * 5 = 235, so the gradient uses most of the range without passing 255.
        QImage picture(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) picture.setPixel(x, y, qRgb(x * 4, y * 5, 128));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // Qt reports false when it cannot write the format; that size is then left out instead of
        // becoming an empty seed.
        if (picture.save(&buffer, "JPEG", 80)) {
            const QByteArray bytes = buffer.data();
            writeSeed(folder, "picture-" + std::to_string(size.width()) + ".jpg",
                      std::vector<uint8_t>(bytes.begin(), bytes.end()));
        }
    }
}

// What the integration-server simulator answers for the server and device lists, and a refusal.
void imspSeeds(const fs::path& folder, const fs::path& devices) {
    ims::ImsSimulator server;
    ims::Device device;
    device.id = 7;
    device.name = u"Front door";
    device.address = u"10.0.0.20";
    device.port = 10101;
    device.videoIn = 4;
    server.setDevices({device});
    ims::Server other;
    other.id = 2;
    other.address = u"10.0.0.30";
    other.port = 8000;
    server.setServers({other});
    // Makes the simulator answer this one command with status 405, which gives the "refused" reply
    // below; the two list requests keep their normal answers.
    server.setStatus("GetIPDevice", 405);
    const struct {
        int32_t command;
        const char* name;
    } requests[] = {{IMSP_GETSERVERS, "servers"}, {IMSP_GETIPDEVICES, "devices"}, {IMSP_GETIPDEVICE, "refused"}};
    // Every request has a connection of its own, so a reply file cannot contain bytes of the
    // answer before it.
    for (const auto& request : requests) {
        const int client = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(server.port()));
        // Gives up on the remaining requests too, while the replies already written stay.
        if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            std::perror("connect");
            ::close(client);
            return;
        }
        const std::string text = CIMSPCommand(0, request.command, 2, "").ToText();
        // MSG_NOSIGNAL turns a connection closed by the server into an error return instead of a
        // SIGPIPE that would end the seed writer. A request that was not sent whole gets no seed.
        if (::send(client, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size())) {
            std::vector<uint8_t> reply;
            pollfd watch{client, POLLIN, 0};
            uint8_t chunk[4096];
            // Collects until the server closes the connection or stays silent for half a second.
            while (::poll(&watch, 1, 500) > 0) {
                const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
                if (n <= 0) break;
                reply.insert(reply.end(), chunk, chunk + n);
            }
            writeSeed(folder, std::string("reply-") + request.name + ".txt", reply);
            // The device list is the input of two targets, so the same reply goes into both
            // folders.
            if (request.command == IMSP_GETIPDEVICES) {
                writeSeed(devices, "reply-devices.txt", reply);
            }
        }
        ::close(client);
    }
}

// Provider replies as the scripted HTTP server sends them: an accepted update, a check-IP page, a refusal,
// a directory answer and a registration record.
void ddnsSeeds(const fs::path& folder) {
    // Joins the script's steps into one text, so a seed is the whole reply no matter how the
    // script divides it for sending.
    const auto bytesOfScript = [](const HttpScript& script) {
        std::string text;
        for (const HttpScript::Step& step : script.steps()) text += step.bytes;
        return bytesOf(text);
    };
    writeSeed(folder, "reply-good.txt", bytesOfScript(HttpScript::reply("good 198.51.100.20")));
    writeSeed(folder, "page-address.txt",
              bytesOfScript(HttpScript::reply("<html><body>Current IP Address: 192.0.2.7</body></html>")));
    writeSeed(folder, "reply-badauth.txt", bytesOfScript(HttpScript::reply("badauth", 401, "Unauthorized")));
    writeSeed(folder, "directory-answer.txt", bytesOf("BMSP/0.9 200 OK\r\nIP: 203.0.113.9\r\nREFRESH: 5\r\n\r\n"));
    writeSeed(folder, "record-zero.bin", std::vector<uint8_t>(56, 0));
}

// FFmpeg's MPEG-4 Visual streams (with and without B-VOPs) after the two bytes of their picture size.
void mpeg4Seeds(const fs::path& folder, const fs::path& work) {
    const struct {
        const char* name;
        int width, height;
        const char* bFrames;
    } streams[] = {{"mpeg4-64x48.bin", 64, 48, "0"}, {"mpeg4-176x144-b.bin", 176, 144, "2"}};
    for (const auto& stream : streams) {
        const fs::path file = work / "stream.m4v";
        const std::string source = "testsrc=size=" + std::to_string(stream.width) + "x" +
                                   std::to_string(stream.height) + ":rate=5";
        // Needs an ffmpeg program that can be run by name. If it fails, this stream is skipped and
        // the next one is still tried; "-y" lets the second run overwrite the work file of the
        // first.
        if (!runProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-frames:v", "5", "-c:v",
                         "mpeg4", "-bf", stream.bFrames, "-f", "m4v", file.string()},
                        STDERR_FILENO)
                 .succeeded) {
            std::fprintf(stderr, "ffmpeg made no MPEG-4 stream\n");
            continue;
        }
        // Each byte holds a dimension in 16-pixel blocks less one: 64 x 48 gives 3 and 2, 176 x
        // 144 gives 10 and 8. A new size must be a multiple of 16 and at most 4096, or the byte
        // cannot express it.
        std::vector<uint8_t> bytes = {static_cast<uint8_t>(stream.width / 16 - 1),
                                      static_cast<uint8_t>(stream.height / 16 - 1)};
        const std::vector<uint8_t> body = readAll(file);
        bytes.insert(bytes.end(), body.begin(), body.end());
        writeSeed(folder, stream.name, bytes);
    }
}

// Sentences of a recorder's GPS data frames: a fix, a southern and eastern one, a sentence without a fix
// and one with empty fields.
void gpsSeeds(const fs::path& folder) {
    // NMEA puts degrees and minutes into one number: 4807.038,N is 48 degrees and 7.038 minutes
    // north, not 4807 of anything.
    writeSeed(folder, "rmc-fix.txt", bytesOf("$GPRMC,123519,A,4807.038,N,01131.000,W,022.4,084.4,230394,003.1,W*6A"));
    writeSeed(folder, "rmc-south-east.txt", bytesOf("$GPRMC,091500,A,3351.000,S,15112.000,E,0.5,,270126,,*1C"));
    writeSeed(folder, "rmc-void.txt", bytesOf("$GPRMC,123519,V,,,,,,,230394,,*7B"));
    writeSeed(folder, "rmc-empty.txt", bytesOf("$GPRMC,,,,,,,,,"));
}

// The event log as the notification program writes it: three events, one with non-ASCII texts and one
// with a date that is no calendar moment.
void eventLogSeeds(const fs::path& folder, const fs::path& work) {
    const fs::path path = work / "callback.log";
    // The logger is one object for the whole process, so it is opened on the work file here and
    // closed again before that file is read.
    CallbackLogger* logger = singletonInstance<CallbackLogger>();
    logger->open(path.string());
    std::vector<CallbackLog> events(3);
    events[0].dvrName = "Front door";
    events[0].siteAddress = "10.0.0.20";
    events[0].eventType = 1;
    events[0].dateTime = DateTime(2024, 3, 5, 10, 0, 0, 0);
    // Written as UTF-8 byte escapes, three bytes a character, so the seed does not depend on how
    // the compiler reads this source file.
    events[1].dvrName = "\xec\xa0\x95\xeb\xac\xb8";
    events[1].eventTitle = "Motion \xec\xb9\xb4\xeb\xa9\x94\xeb\x9d\xbc";
    events[1].eventType = 3;
    events[1].dateTime = DateTime(2024, 3, 5, 10, 0, 1, 0);
    // Only the type is set; the date stays as CallbackLog creates it, which makes this the event
    // without a calendar moment.
    events[2].eventType = 99;
    logger->write(events);
    logger->close();
    writeSeed(folder, "events.log", readAll(path));
}

// Looks at the folder itself, not at folders below it. The extension includes its dot and is
// compared exactly, so ".XML" would not match ".xml". A source folder that does not exist makes
// the iterator throw.
void copySeeds(const fs::path& from, const std::string& extension, const fs::path& to) {
    for (const auto& entry : fs::directory_iterator(from)) {
        if (entry.path().extension() == extension) {
            writeSeed(to, entry.path().filename().string(), readAll(entry.path()));
        }
    }
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <seed folder> <resources folder>\n", argv[0]);
        return 2;
    }
    const fs::path seeds = argv[1];
    const fs::path resources = argv[2];
    // Scratch space for files that a writer has to produce on disk first. It lies inside the seed
    // folder but is removed at the end, so only the targets' folders remain.
    const fs::path work = seeds / ".work";
    // Deletes everything under the first argument, so seeds of earlier runs cannot linger. That
    // argument must therefore be a folder kept for seeds alone.
    fs::remove_all(seeds);
    fs::create_directories(work);
    // The folder names are the target names under which the replay test looks for its seeds, so
    // renaming one here means renaming it there. The writers that share the work folder use
    // different file names in it.
    storageSeeds(seeds / "storage", work);
    protocolSeeds(seeds / "protocol", seeds / "media", seeds / "backup");
    appDataSeeds(seeds / "appdata", work);
    eventSeeds(seeds / "event");
    storageGroupSeeds(seeds / "storagegroup");
    jpegSeeds(seeds / "jpeg");
    imspSeeds(seeds / "imsp", seeds / "imsdevices");
    mpeg4Seeds(seeds / "mpeg4", work);
    ddnsSeeds(seeds / "ddns");
    gpsSeeds(seeds / "gps");
    eventLogSeeds(seeds / "eventlog", work);
    copySeeds(resources / "lnf", ".xml", seeds / "theme");
    copySeeds(resources / "lang", ".lng", seeds / "language");
    fs::remove_all(work);
    // A writer that had to skip a seed does not change the exit code; it shows up when the replay
    // test finds a target's folder missing or empty.
    return 0;
}
