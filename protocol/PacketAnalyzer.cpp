/*
 * Builds the hello and alive-check packets, and turns received data into facade calls or option
 * records. A hello carries the Protocol record first and the options after it, and readSyncOptions
 * takes them in that order. An option is read as a code byte, a two-byte length and its content;
 * createSyncOption picks the record for the code, and the length lets the reader step over content
 * that no record consumed. Records that the list accepts belong to it from then on.
 */
#include "protocol/PacketAnalyzer.h"

#include <memory>

#include "basekit/DebugOutput.h"
#include "protocol/DigitalSignageImportOption.h"
#include "protocol/EncryptionKey.h"
#include "protocol/FeatureSwitchOption.h"
#include "protocol/FinOption.h"
#include "protocol/ISessionFacade.h"
#include "protocol/ListOptions.h"
#include "protocol/Packet.h"
#include "protocol/PacketType.h"
#include "protocol/ProductInfo.h"
#include "protocol/ProfileList.h"
#include "protocol/Protocol.h"
#include "protocol/RemoteAudioInfo.h"
#include "protocol/RemoteOemInfo.h"
#include "protocol/RemoteSystemInfo.h"
#include "protocol/SyncOptionList.h"
#include "protocol/TextOption.h"
#include "protocol/ValueOptions.h"

bool PacketAnalyzer::analyze(int32_t handle, Packet& packet, ISessionFacade& facade) {
    facade.unknownPacketReceived(handle, packet);
    return true;
}

void PacketAnalyzer::buildHello(Packet& packet, const SyncOptionList& options) {
    packet.begin(COMMON_MESSAGE_HELLO);
    Protocol::current().write(packet);
    options.write(packet);
    // Padding can leave up to three zero bytes behind the last option, so the reader of a hello
    // has to cope with such a tail.
    packet.end(true);
}

void PacketAnalyzer::buildAliveCheck(Packet& packet, bool isReply) {
    packet.begin(COMMON_MESSAGE_ALIVE_CHECK);
    packet.putBool(isReply);
    packet.end(true);
}

bool PacketAnalyzer::analyzeCommon(int32_t handle, Packet& packet, ISessionFacade& facade) {
    if (packet.type() != COMMON_MESSAGE_FIN) {
        // The qualified name bypasses virtual dispatch. A derived analyze that falls back to
        // analyzeCommon would otherwise be called again from here without end.
        return PacketAnalyzer::analyze(handle, packet, facade);
    }
    // Puts the position behind the header and the limit at the end of the body, which the option
    // then reads from.
    packet.prepareBody();
    FinOption option;
    option.read(packet);
    facade.finReceived(handle, option);
    return true;
}

ISyncOption* PacketAnalyzer::createSyncOption(int32_t code) {
    switch (code) {
    case SYNC_OPTION_PROFILE_LIST:
        return new ProfileList();
    case SYNC_OPTION_PRODUCT_INFO:
        return new ProductInfo();
    case SYNC_OPTION_ENCRYPTION_KEY:
        return new EncryptionKey();
    case SYNC_OPTION_REMOTE_SYSTEM_INFO:
        return new RemoteSystemInfo();
    case SYNC_OPTION_NEW_ALIVE_CHECK:
        return new NewAliveCheckOption();
    case SYNC_OPTION_MOBILE_STREAMING:
        return new MobileStreamingOption();
    case SYNC_OPTION_DIGITAL_SIGNAGE_IMPORT:
        return new DigitalSignageImportOption();
    case SYNC_OPTION_REMOTE_OEM_INFO:
        return new RemoteOemInfo();
    case SYNC_OPTION_REMOTE_AUDIO_INFO:
        return new RemoteAudioInfo();
    case SYNC_OPTION_MAX_MEDIA_SIZE:
        return new MaxMediaSizeOption();
    case SYNC_OPTION_LIVE_QUERY:
        return new LiveQueryOption();
    case SYNC_OPTION_MOTION_ZONE:
        return new MotionZoneOption();
    case SYNC_OPTION_PRODUCT_VERSION:
        return new ProductVersion();
    case SYNC_OPTION_SYSTEM_ALARM_TYPE:
        return new SystemAlarmType();
    case SYNC_OPTION_PUSH_NOTIFY:
        return new PushNotifyOption();
    case SYNC_OPTION_PRIVACY_ZONE:
        return new PrivacyZoneOption();
    case SYNC_OPTION_ENABLE_SETUP_BTS:
        return new EnableSetupBtsOption();
    case SYNC_OPTION_WEB_SETUP:
        return new WebSetupOption();
    case SYNC_OPTION_GPS_DATA:
        return new GpsDataOption();
    case SYNC_OPTION_HDD_SMART_INFO:
        return new HddSmartInfoOption();
    case SYNC_OPTION_LOG_FILE_TRANSFER:
        return new LogFileTransferOption();
    case SYNC_OPTION_MOTION_STAY_EVENT:
        return new MotionStayEventOption();
    case SYNC_OPTION_SABOTAGE_EVENT:
        return new SabotageEventOption();
    case SYNC_OPTION_ACCOUNT_ENCRYPTION:
        return new AccountEncryptionOption();
    case SYNC_OPTION_BACKUP_NETWORK_FAIL:
        return new BackupNetworkFailOption();
    case SYNC_OPTION_SETUP_REMOTE_ADDR:
        return new SetupRemoteAddrOption();
    default:
        return nullptr; // 3, 6 to 12 (the request list 8 included) and unknown codes
    }
}

bool PacketAnalyzer::readSyncOptions(Packet& hello, SyncOptionList& options) {
    hello.prepareBody();
    Protocol received;
    received.read(hello);
    // A refusal comes before the first option is read, so the list is left as it was.
    if (!Protocol::current().isCompatible(received)) {
        return false;
    }
    while (hello.remaining() > 0) {
        const int32_t code = syncOptionCode(hello.get());
        // Ends a padded tail: after one or two pad bytes that map to SYNC_OPTION_NONE, too few
        // bytes remain for a length. Three such bytes pass as a code with length 0 and no record,
        // and the loop then ends by itself.
        if (code == SYNC_OPTION_NONE && hello.remaining() < 2) {
            break;
        }
        // The unsigned cast keeps the length within 0 to 65535. Without it 0xFFF0 would become -16
        // and the content of an unknown option would not be skipped.
        int32_t length = static_cast<uint16_t>(hello.getShort());
        std::unique_ptr<ISyncOption> option(createSyncOption(code));
        if (option) {
            // What readFrom returns counts as consumed: 18 of an announced 20 leave 2 to skip
            // below, so a longer form of a known option does not upset the next one.
            length -= option->readFrom(hello, length);
            // The list owns the record only when push answers true. Otherwise the unique_ptr keeps
            // it and deletes it at the end of this round.
            if (options.push(option.get())) {
                option.release();
            }
        } else {
            debugPrint("unknown sync option id = %d, length = %d\n", code, length);
        }
        if (length > 0) {
            hello.skip(length);
        }
    }
    return true;
}
