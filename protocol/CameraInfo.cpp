/*
 * Serialises camera records: one describing all cameras at once, and small ones that each update a
 * single camera. The full record is laid out by field, not by camera: after the count come all
 * titles, then all status bytes, and so on. Readers accept records that end before the PTZ fields
 * and mark the absent numbers with -1, whereas writers put out every field. Each write starts with
 * the type, which the matching read expects to be consumed already.
 */
#include "protocol/CameraInfo.h"

#include <algorithm>

#include "basekit/ByteBuffer.h"
#include "protocol/RawField.h"

namespace {
constexpr int32_t kFurtherSize = 4;

// Reads count entries of one group, keeping the first kept ones.
template <typename Read> void readGroup(int32_t count, int32_t kept, Read read) {
    // Surplus entries are still passed to the callback, which must consume their bytes; otherwise
    // the next group would start in the wrong place.
    for (int32_t i = 0; i < count; ++i) {
        read(i, i < kept);
    }
}
} // namespace

CameraInfo::CameraInfo() : ICameraInfo(CAMERA_INFO) {
    resetPtz();
}

// Called by read as well as the constructor, so an object that is read again keeps no PTZ data
// from the previous record.
void CameraInfo::resetPtz() {
    std::fill(std::begin(_ptzValues), std::end(_ptzValues), -1);
    std::fill(std::begin(_ptzModels), std::end(_ptzModels), -1);
    for (auto& text : _ptzTexts) {
        rawfield::set(text, kTextSize, nullptr);
    }
}

void CameraInfo::read(ByteBuffer& buffer) {
    const int32_t count = buffer.get();
    const int32_t kept = std::min(count, kCapacity);
    // Takes the texts of cameras beyond the capacity, for both the titles and the PTZ texts.
    char scratch[kTextSize + 1];
    readGroup(count, kept,
              [&](int32_t i, bool keep) { rawfield::read(buffer, keep ? _titles[i] : scratch, kTextSize); });
    readGroup(count, kept, [&](int32_t i, bool keep) {
        // The cast makes the byte signed, so 0xFF is stored as -1; write casts it back to the same
        // byte.
        const auto value = static_cast<int8_t>(buffer.get());
        if (keep) {
            _status[i] = value;
        }
    });
    readGroup(count, kept, [&](int32_t i, bool keep) {
        const auto value = static_cast<int8_t>(buffer.get());
        if (keep) {
            _covert[i] = value;
        }
    });
    readGroup(count, kept, [&](int32_t i, bool keep) {
        const bool value = buffer.getBool();
        if (keep) {
            _ptzAvailable[i] = value;
        }
    });
    readGroup(count, kept, [&](int32_t i, bool keep) {
        const bool value = buffer.getBool();
        if (keep) {
            _voiceAvailable[i] = value;
        }
    });
    uint8_t further[kFurtherSize];
    readGroup(count, kept,
              [&](int32_t i, bool keep) { buffer.getBytes(keep ? _further[i] : further, kFurtherSize); });
    // The stored count is the clamped one, because write uses it as the bound when indexing the
    // arrays.
    _count = kept;
    resetPtz();
    // Tested against the sent count, since surplus entries occupy bytes too: 5 cameras need 20
    // bytes, and with 19 left all PTZ fields keep their reset values.
    if (buffer.remaining() < 4 * count) {
        return;
    }
    readGroup(count, kept, [&](int32_t i, bool keep) {
        const int32_t value = buffer.getInt();
        if (keep) {
            _ptzValues[i] = value;
        }
    });
    // Models and texts arrive together, so this one test decides for both; the values read above
    // stay valid when it fails.
    if (buffer.remaining() < 4 * count) {
        return;
    }
    readGroup(count, kept, [&](int32_t i, bool keep) {
        const int32_t value = buffer.getInt();
        if (keep) {
            _ptzModels[i] = value;
        }
    });
    readGroup(count, kept, [&](int32_t i, bool keep) {
        rawfield::read(buffer, keep ? _ptzTexts[i] : scratch, kTextSize);
    });
}

void CameraInfo::write(ByteBuffer& buffer) const {
    writeType(buffer);
    buffer.put(static_cast<uint8_t>(_count));
    for (int32_t i = 0; i < _count; ++i) {
        rawfield::write(buffer, _titles[i], kTextSize);
    }
    for (int32_t i = 0; i < _count; ++i) {
        buffer.put(static_cast<uint8_t>(_status[i]));
    }
    for (int32_t i = 0; i < _count; ++i) {
        buffer.put(static_cast<uint8_t>(_covert[i]));
    }
    for (int32_t i = 0; i < _count; ++i) {
        buffer.putBool(_ptzAvailable[i]);
    }
    for (int32_t i = 0; i < _count; ++i) {
        buffer.putBool(_voiceAvailable[i]);
    }
    for (int32_t i = 0; i < _count; ++i) {
        buffer.putBytes(_further[i], kFurtherSize);
    }
    // The PTZ groups are written even if the record read had none, so a short record comes out
    // longer, with -1 for each missing number.
    for (int32_t i = 0; i < _count; ++i) {
        buffer.putInt(_ptzValues[i]);
    }
    for (int32_t i = 0; i < _count; ++i) {
        buffer.putInt(_ptzModels[i]);
    }
    for (int32_t i = 0; i < _count; ++i) {
        rawfield::write(buffer, _ptzTexts[i], kTextSize);
    }
}

void CameraTitleInfo::read(ByteBuffer& buffer) {
    _camera = buffer.get();
    rawfield::read(buffer, _title, kTextSize);
}

void CameraTitleInfo::write(ByteBuffer& buffer) const {
    writeType(buffer);
    buffer.put(_camera);
    rawfield::write(buffer, _title, kTextSize);
}

void CameraValueInfo::read(ByteBuffer& buffer) {
    _camera = buffer.get();
    _value = static_cast<int8_t>(buffer.get());
}

void CameraValueInfo::write(ByteBuffer& buffer) const {
    writeType(buffer);
    buffer.put(_camera);
    buffer.put(static_cast<uint8_t>(_value));
}

CameraPtzAvailableInfo::CameraPtzAvailableInfo(uint8_t camera, bool available, int32_t ptzModel)
    : ICameraInfo(CAMERA_PTZ_AVAILABLE_INFO), _camera(camera), _available(available), _ptzModel(ptzModel) {}

void CameraPtzAvailableInfo::read(ByteBuffer& buffer) {
    _camera = buffer.get();
    _available = buffer.getBool();
    // The tail is optional in two steps. With 0 bytes left both numbers become -1; with 4 only the
    // value is read; with 6 the value is read and the 2 remaining bytes are too few for the model.
    _ptzValue = buffer.remaining() >= 4 ? buffer.getInt() : -1;
    // Reset before the test, so that a short record does not leave the model and text of an
    // earlier read in place.
    _ptzModel = -1;
    rawfield::set(_ptzText, kTextSize, nullptr);
    if (buffer.remaining() >= 4) {
        _ptzModel = buffer.getInt();
        rawfield::read(buffer, _ptzText, kTextSize);
    }
}

void CameraPtzAvailableInfo::write(ByteBuffer& buffer) const {
    writeType(buffer);
    buffer.put(_camera);
    buffer.putBool(_available);
    buffer.putInt(_ptzValue);
    buffer.putInt(_ptzModel);
    rawfield::write(buffer, _ptzText, kTextSize);
}

void CameraAudioAvailableInfo::read(ByteBuffer& buffer) {
    _camera = buffer.get();
    _voiceAvailable = buffer.getBool();
}

void CameraAudioAvailableInfo::write(ByteBuffer& buffer) const {
    writeType(buffer);
    buffer.put(_camera);
    buffer.putBool(_voiceAvailable);
}

void CameraColorInfo::read(ByteBuffer& buffer) {
    _camera = buffer.get();
    // The four bytes are copied in wire order without interpretation, and write returns them
    // unchanged.
    buffer.getBytes(_colors, 4);
}

void CameraColorInfo::write(ByteBuffer& buffer) const {
    writeType(buffer);
    buffer.put(_camera);
    buffer.putBytes(_colors, 4);
}
