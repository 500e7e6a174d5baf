#include "platform/com/Stream.h"

#include <cstring>

#include "platform/com/Dispatch.h"

namespace platform::com {

namespace {

const InterfaceDescription kNoMembers{"IStream", IID_IStream, {}};
const std::vector<EnumDescription> kNoEnums;

class MemoryStream : public DispatchObject, public IStream, public RefCounted {
public:
    explicit MemoryStream(MemoryBlock block) : DispatchObject(kNoMembers, kNoEnums), _block(std::move(block)) {}

    COM_UNKNOWN_METHODS({&IID_IStream, static_cast<IStream*>(this)}, {&IID_ISequentialStream, static_cast<IStream*>(this)},
                        {&IID_IDispatch, static_cast<IDispatch*>(this)})

    HRESULT Read(void* data, uint32_t size, uint32_t* read) override {
        uint64_t available = _size > _position ? _size - _position : 0;
        uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(size, available));
        if (count) std::memcpy(data, _block->data() + _position, count);
        _position += count;
        if (read) *read = count;
        return count == size ? S_OK : S_FALSE;
    }

    HRESULT Write(const void* data, uint32_t size, uint32_t* written) override {
        uint64_t end = _position + size;
        if (end > _block->size()) {
            try {
                _block->resize(end);
            } catch (const std::bad_alloc&) {
                if (written) *written = 0;
                return E_OUTOFMEMORY;
            }
        }
        if (size) std::memcpy(_block->data() + _position, data, size);
        _position = end;
        _size = std::max(_size, end);
        if (written) *written = size;
        return S_OK;
    }

    HRESULT Seek(int64_t move, uint32_t origin, uint64_t* position) override {
        int64_t base = origin == STREAM_SEEK_SET ? 0 : origin == STREAM_SEEK_CUR ? int64_t(_position) : int64_t(_size);
        if (origin > STREAM_SEEK_END) return E_INVALIDARG;
        if (base + move < 0) return E_INVALIDARG;
        _position = static_cast<uint64_t>(base + move);
        if (position) *position = _position;
        return S_OK;
    }

    HRESULT SetSize(uint64_t size) override {
        if (size > _block->size()) _block->resize(size);
        _size = size;
        return S_OK;
    }

    HRESULT GetSize(uint64_t* size) override {
        if (!size) return E_POINTER;
        *size = _size;
        return S_OK;
    }

protected:
    HRESULT invokeMember(const MemberDescription&, bool, const DispatchArguments&, Variant&) override {
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    MemoryBlock _block;
    uint64_t _position = 0;
    uint64_t _size = 0;
};

} // namespace

IStream* newMemoryStream(MemoryBlock block) {
    return new MemoryStream(std::move(block));
}

} // namespace platform::com
