/*
 * Gives options that consist of a single text one shared implementation, with the option code as
 * template argument, so that each code is a distinct type. Encoding, decoding and sizing all go
 * through wiretext, which keeps size() in step with write.
 */
#pragma once

#include <string>

#include "protocol/ISyncOption.h"
#include "protocol/WireText.h"

// An option of one text of any length.
template <int32_t Code> class TextOption : public ISyncOption {
public:
    void read(ByteBuffer& buffer) override { _text = wiretext::read(buffer); }
    void write(ByteBuffer& buffer) const override { wiretext::write(buffer, _text); }
    int32_t size() const override { return wiretext::size(_text); }
    int32_t optionId() const override { return Code; }

    const std::string& text() const { return _text; }
    void setText(const std::string& text) { _text = text; }

private:
    std::string _text;
};

using WebSetupOption = TextOption<SYNC_OPTION_WEB_SETUP>;
using SetupRemoteAddrOption = TextOption<SYNC_OPTION_SETUP_REMOTE_ADDR>;
