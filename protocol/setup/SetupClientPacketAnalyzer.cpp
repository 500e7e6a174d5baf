/*
 * Turns received setup packets into facade callbacks and setup requests into packets. analyze
 * picks the packets that belong to setup and hands the rest to analyzeCommon; read then decodes
 * one record field by field in wire order and makes the matching callback. The build methods work
 * the other way: begin with the packet type, the fields in order, then end. No state is kept
 * between packets, so the order of requests, such as package information before its chunks, is up
 * to the caller.
 */
#include "protocol/setup/SetupClientPacketAnalyzer.h"

#include <algorithm>

#include "basekit/BufferException.h"
#include "basekit/DateTime.h"
#include "basekit/DebugOutput.h"
#include "protocol/Packet.h"
#include "protocol/RawField.h"
#include "protocol/setup/SetupClientFacade.h"
#include "protocol/setup/SetupPacketType.h"

namespace {
// Lengths, flags and coordinates are handled as unsigned, so a word with all bits set becomes
// 4294967295 and not -1.
uint32_t getWord(Packet& packet) {
    return static_cast<uint32_t>(packet.getInt());
}

// Points at length bytes at the read position and moves past them; refuses a length beyond the body.
const uint8_t* takeBytes(Packet& packet, uint32_t length) {
    // The comparison is unsigned on purpose: with 100 bytes remaining, a length word of 0xFFFFFFFF
    // is refused, while as a signed -1 it would pass. A length that passes also fits the int32_t
    // that skip takes.
    if (length > static_cast<uint32_t>(packet.remaining())) {
        throw BufferException("BufferException", __FILE__, __LINE__, __PRETTY_FUNCTION__, packet.position(),
                              length, packet.limit());
    }
    // Take the pointer before the skip, which moves the read position. The bytes stay in the
    // packet and are not copied.
    const uint8_t* data = packet.positionPointer();
    packet.skip(static_cast<int32_t>(length));
    return data;
}

// A null text is written as an empty one, so the field is still present in the packet.
void putText(Packet& packet, const char* text) {
    packet.putString(text ? text : "");
}
} // namespace

// Answers true for the packets whose body is prepared and read here, even when the record turned
// out too short, and false for the two that are reported without touching the body. For all others
// the answer is that of analyzeCommon.
bool SetupClientPacketAnalyzer::analyze(int32_t handle, Packet& packet, ISessionFacade& facade) {
    // A facade of another kind has no setup callbacks, so its packets get the common handling
    // only.
    auto* setup = dynamic_cast<SetupClientFacade*>(&facade);
    if (!setup) {
        return analyzeCommon(handle, packet, facade);
    }
    switch (packet.type()) {
    case SETUP_MESSAGE_303:
        setup->message303Received(handle);
        return false;
    case SETUP_MESSAGE_304:
        setup->message304Received(handle);
        return false;
    // A type must be listed both here and in read: missing here, it goes to analyzeCommon; missing
    // there, it is consumed without a callback.
    case SETUP_MESSAGE_SCREEN_IMAGE:
    case SETUP_MESSAGE_SCREEN_INFO:
    case SETUP_MESSAGE_UPGRADE_READY:
    case SETUP_MESSAGE_UPGRADE_RESULT:
    case SETUP_MESSAGE_TITLE_INFO:
    case SETUP_MESSAGE_EXPORT_REQUEST:
    case SETUP_MESSAGE_MOTION_ZONE_READY:
    case SETUP_MESSAGE_PRIVACY_ZONE_READY:
    case SETUP_MESSAGE_313:
    case SETUP_MESSAGE_SYSTEM_DATE_TIME:
    case SETUP_MESSAGE_FILE_TRANSFER_GET:
    case SETUP_MESSAGE_FILE_TRANSFER_START:
    case SETUP_MESSAGE_FILE_TRANSFER_CONTINUE:
    case SETUP_MESSAGE_FILE_TRANSFER_FEEDBACK:
    case SETUP_MESSAGE_FILE_TRANSFER_GET_BY_DATE_TIME:
        // The body has to be prepared before read takes the first field from it.
        packet.prepareBody();
        try {
            // The callback runs inside this try too, so a BufferException that escapes from it is
            // also logged as a dropped packet. Exceptions of other types pass on to the caller.
            read(handle, packet, *setup);
        } catch (const BufferException& exception) {
            debugPrint("handle[%d] setup packet 0x%x dropped: %s\n", handle, packet.type(),
                       exception.getMessage());
        }
        return true;
    default:
        return analyzeCommon(handle, packet, facade);
    }
}

// Reads the whole record first and calls the facade only when it fitted.
void SetupClientPacketAnalyzer::read(int32_t handle, Packet& packet, SetupClientFacade& facade) {
    switch (packet.type()) {
    case SETUP_MESSAGE_SCREEN_IMAGE: {
        ScreenImage image;
        image.x = getWord(packet);
        image.y = getWord(packet);
        packet.getStringInto(image.text, ScreenImage::kTextSize);
        image.length = getWord(packet);
        // The length word comes straight before the picture bytes, and takeBytes checks it before
        // image.data is set.
        image.data = takeBytes(packet, image.length);
        facade.screenImageReceived(handle, image);
        break;
    }
    case SETUP_MESSAGE_SCREEN_INFO: {
        ScreenInfo info;
        for (uint32_t& word : info.words) {
            word = getWord(packet);
        }
        facade.screenInfoReceived(handle, info);
        break;
    }
    case SETUP_MESSAGE_UPGRADE_READY: {
        UpgradeReady ready;
        ready.byteOrder = getWord(packet);
        ready.codeLength = getWord(packet);
        const uint8_t* code = takeBytes(packet, ready.codeLength);
        // The code is cut to 11 characters to leave room for the terminator. A codeLength of 20
        // keeps 11 and puts the zero at index 11; a codeLength of 3 keeps 3 and puts it at index
        // 3. takeBytes has already moved past the full length, so infoLength is read from the
        // right place either way. ready.codeLength keeps the received value and can exceed the
        // text kept.
        const uint32_t kept = std::min<uint32_t>(ready.codeLength, UpgradeReady::kCodeSize - 1);
        std::copy(code, code + kept, ready.code);
        ready.code[kept] = 0;
        ready.infoLength = getWord(packet);
        ready.last = getWord(packet);
        facade.upgradeReadyReceived(handle, ready);
        break;
    }
    case SETUP_MESSAGE_UPGRADE_RESULT: {
        UpgradeResult result;
        result.result = getWord(packet);
        result.error = getWord(packet);
        facade.upgradeResultReceived(handle, result);
        break;
    }
    case SETUP_MESSAGE_TITLE_INFO: {
        TitleInfo info;
        info.read(packet);
        facade.titleInfoReceived(handle, info);
        break;
    }
    case SETUP_MESSAGE_EXPORT_REQUEST:
        // The argument is evaluated before the call, so a body too short for the word throws
        // before the callback is made.
        facade.exportRequestReceived(handle, getWord(packet));
        break;
    case SETUP_MESSAGE_FILE_TRANSFER_GET:
        facade.fileTransferGetReceived(handle, getWord(packet));
        break;
    case SETUP_MESSAGE_FILE_TRANSFER_START:
        facade.fileTransferStartReceived(handle, getWord(packet));
        break;
    case SETUP_MESSAGE_FILE_TRANSFER_FEEDBACK:
        facade.fileTransferFeedBackReceived(handle, getWord(packet));
        break;
    case SETUP_MESSAGE_FILE_TRANSFER_CONTINUE: {
        FileTransferData data;
        data.length = getWord(packet);
        data.last = getWord(packet);
        // Both words come before the chunk on the wire, so last has to be read before the bytes
        // are taken.
        data.data = takeBytes(packet, data.length);
        facade.fileTransferDataReceived(handle, data);
        break;
    }
    case SETUP_MESSAGE_FILE_TRANSFER_GET_BY_DATE_TIME: {
        const uint32_t type = getWord(packet);
        // The two times are read in separate statements because C++ leaves the order of evaluating
        // call arguments open; read inside the call, from and to could be swapped.
        const DateTime from = packet.getDateTime();
        const DateTime to = packet.getDateTime();
        facade.fileTransferGetByDateTimeReceived(handle, type, from, to);
        break;
    }
    case SETUP_MESSAGE_MOTION_ZONE_READY: {
        MotionZoneReady ready;
        ready.camera = getWord(packet);
        for (uint16_t& value : ready.values) {
            value = static_cast<uint16_t>(packet.getShort());
        }
        facade.motionZoneReadyReceived(handle, ready);
        break;
    }
    case SETUP_MESSAGE_PRIVACY_ZONE_READY: {
        PrivacyZoneReady ready;
        ready.camera = getWord(packet);
        // This extra word sets the record apart from the motion zone one; without reading it, the
        // four values would start too early.
        ready.second = getWord(packet);
        for (uint16_t& value : ready.values) {
            value = static_cast<uint16_t>(packet.getShort());
        }
        facade.privacyZoneReadyReceived(handle, ready);
        break;
    }
    case SETUP_MESSAGE_313: {
        // Named locals fix the reading order here for the same reason as with the two times above.
        const uint32_t first = getWord(packet);
        const uint32_t second = getWord(packet);
        facade.message313Received(handle, first, second);
        break;
    }
    case SETUP_MESSAGE_SYSTEM_DATE_TIME:
        facade.systemDateTimeReceived(handle, packet.getDateTime());
        break;
    default:
        break;
    }
}

bool SetupClientPacketAnalyzer::buildRequestSetupInfo(Packet& packet) {
    packet.begin(SETUP_MESSAGE_REQUEST_SETUP_INFO);
    packet.end(true);
    return true;
}

// The body is whatever NetworkInput::write produces: eight bytes for a key or mouse event, and
// none for another kind.
bool SetupClientPacketAnalyzer::buildNetworkInput(Packet& packet, const NetworkInput& input) {
    packet.begin(SETUP_MESSAGE_NETWORK_INPUT);
    input.write(packet);
    packet.end(true);
    return true;
}

bool SetupClientPacketAnalyzer::buildUpgradePackageInfo(Packet& packet, int32_t infoLength, int32_t size) {
    packet.begin(SETUP_MESSAGE_UPGRADE_PACKAGE_INFO);
    packet.putInt(infoLength);
    packet.putInt(size);
    packet.end(true);
    return true;
}

bool SetupClientPacketAnalyzer::buildUpgradePackage(Packet& packet, int32_t index, const char* data,
                                                    int32_t length) {
    packet.begin(SETUP_MESSAGE_UPGRADE_PACKAGE);
    packet.putInt(index);
    packet.putInt(length);
    // The length is written even when it is 0, but then data is not touched and may be null.
    if (length > 0) {
        packet.putBytes(data, length);
    }
    packet.end(true);
    return true;
}

bool SetupClientPacketAnalyzer::buildUpgradePackageDone(Packet& packet, int32_t lastIndex, int32_t size) {
    packet.begin(SETUP_MESSAGE_UPGRADE_PACKAGE_DONE);
    packet.putInt(lastIndex);
    packet.putInt(size);
    packet.end(true);
    return true;
}

// Uses the same packet type and layout as the titles received, so titles that were read can be
// edited and sent back.
bool SetupClientPacketAnalyzer::buildTitleInfo(Packet& packet, const TitleInfo& info) {
    packet.begin(SETUP_MESSAGE_TITLE_INFO);
    info.write(packet);
    packet.end(true);
    return true;
}

// Carries a name after the type, unlike the received packet of this type, of which read takes the
// type only.
bool SetupClientPacketAnalyzer::buildFileTransferGet(Packet& packet, uint32_t type, const char* name) {
    packet.begin(SETUP_MESSAGE_FILE_TRANSFER_GET);
    packet.putInt(static_cast<int32_t>(type));
    putText(packet, name);
    packet.end(true);
    return true;
}

bool SetupClientPacketAnalyzer::buildFileTransferGetByDateTime(Packet& packet, uint32_t type,
                                                               const DateTime& from, const DateTime& to) {
    packet.begin(SETUP_MESSAGE_FILE_TRANSFER_GET_BY_DATE_TIME);
    packet.putInt(static_cast<int32_t>(type));
    // from goes before to, the same order in which read takes them.
    packet.putDateTime(from);
    packet.putDateTime(to);
    packet.end(true);
    return true;
}

bool SetupClientPacketAnalyzer::buildFileTransferStart(Packet& packet, uint32_t type, const char* name) {
    packet.begin(SETUP_MESSAGE_FILE_TRANSFER_START);
    packet.putInt(static_cast<int32_t>(type));
    putText(packet, name);
    packet.end(true);
    return true;
}

bool SetupClientPacketAnalyzer::buildFileTransferContinue(Packet& packet, const FileTransferData& data) {
    packet.begin(SETUP_MESSAGE_FILE_TRANSFER_CONTINUE);
    packet.putInt(static_cast<int32_t>(data.length));
    // Any non-zero last goes out as exactly 1, so a record with last 7 is sent as 1.
    packet.putInt(data.last != 0 ? 1 : 0);
    if (data.length > 0) {
        packet.putBytes(data.data, static_cast<int32_t>(data.length));
    }
    packet.end(true);
    return true;
}

bool SetupClientPacketAnalyzer::buildFileTransferFeedBack(Packet& packet, uint32_t value) {
    packet.begin(SETUP_MESSAGE_FILE_TRANSFER_FEEDBACK);
    packet.putInt(static_cast<int32_t>(value));
    packet.end(true);
    return true;
}

bool SetupClientPacketAnalyzer::buildSetPasswordInfo(Packet& packet, const SetPasswordInfo& info) {
    packet.begin(SETUP_MESSAGE_SET_PASSWORD_INFO);
    info.write(packet);
    packet.end(true);
    return true;
}

bool SetupClientPacketAnalyzer::buildGetSystemDateTime(Packet& packet) {
    packet.begin(SETUP_MESSAGE_SYSTEM_DATE_TIME);
    // The time is taken while the packet is built, so any wait before sending makes it that much
    // older on arrival.
    packet.putDateTime(DateTime::now());
    packet.end(true);
    return true;
}
