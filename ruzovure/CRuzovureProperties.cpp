#include "CConfiguration.h"
#include "CRuzovure.h"
#include "CXML.h"
#include "DecimalText.h"
#include "HostFiles.h"

#include <string>

namespace {

constexpr char kConfigurationFile[] = "Ruzovure.conf";

struct Default {
    int32_t id;
    const char16_t* text;
};

constexpr Default kDefaults[] = {
    {1, u"10000"}, // connect time-out, ms
    {2, u"30000"}, // send and receive time-out, ms
    {3, u"CMS"},   // host type sent at login
    {4, u"2"},     // content encoding of requests
    {5, u"10000"}, // keep-alive interval, ms
    {6, u"0"},     // field type of requests
    {7, u"60000"}, // server refresh period, ms
    {8, u"5000"},  // re-login retry period, ms
};

} // namespace

void CRuzovure::ApplyDefaults() {
    std::lock_guard lock(_propertyMutex);
    for (const Default& entry : kDefaults)
        _properties[entry.id] = std::make_unique<std::u16string>(entry.text);
    LoadConfiguration();
}

void CRuzovure::LoadConfiguration() {
    if (_folder.empty())
        return;
    CConfiguration configuration;
    if (!CXML::FromXml(ReadTextFile(_folder + "/" + kConfigurationFile), configuration))
        return;
    std::lock_guard lock(_propertyMutex);
    for (const CSetting& setting : configuration.GetSettings()) {
        auto& slot = _properties[setting.GetKey()];
        if (slot)
            _replacedProperties.push_back(std::move(slot));
        slot = std::make_unique<std::u16string>(setting.GetValue());
    }
}

const char16_t* CRuzovure::GetProperty(int32_t id) {
    std::lock_guard lock(_propertyMutex);
    const auto found = _properties.find(id);
    return found == _properties.end() ? nullptr : found->second->c_str();
}

void CRuzovure::SetProperty(int32_t id, const std::u16string& text) {
    std::lock_guard lock(_propertyMutex);
    const auto found = _properties.find(id);
    if (found == _properties.end())
        return;
    // The old text stays alive: a caller on another thread may still read it.
    _replacedProperties.push_back(std::move(found->second));
    found->second = std::make_unique<std::u16string>(text);
    ApplyAtOnce(id);
}

void CRuzovure::ApplyAtOnce(int32_t id) {
    switch (id) {
    case 2: {
        const uint32_t limit = TimeoutProperty(2, 30000);
        _transport.SetSendReceiveTimeout(limit);
        _protocol.SetResponseTimeLimit(limit);
        break;
    }
    case 4:
        _protocol.SetContentEncoding(NumberProperty(4));
        break;
    case 5:
        _protocol.SetKeepAliveInterval(static_cast<uint32_t>(NumberProperty(5)));
        break;
    case 6:
        _protocol.SetFieldType(NumberProperty(6));
        break;
    default:
        break;
    }
}

int32_t CRuzovure::NumberProperty(int32_t id) {
    std::lock_guard lock(_propertyMutex);
    const auto found = _properties.find(id);
    return found == _properties.end() ? 0 : ReadDecimal<int32_t>(*found->second);
}

uint32_t CRuzovure::TimeoutProperty(int32_t id, uint32_t fallback) {
    // 0 would mean no time-out at all and could hang the caller's thread.
    const int32_t value = NumberProperty(id);
    return value > 0 ? static_cast<uint32_t>(value) : fallback;
}
