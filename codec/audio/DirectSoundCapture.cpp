/*
 * Runs a capture as producer and consumer: the buffer signals through notify(), and a worker
 * thread in work() wakes, reads whole notifications out of the ring and passes them to the
 * listener. setFormat and open come before start(true), which derives the ring's size from the
 * format. Two flags under _signalMutex carry the notification and the stop request to the worker.
 * The buffer is replaced or destroyed only after the worker has been joined, because the worker
 * uses the _buffer pointer without a lock.
 */
#include "codec/audio/DirectSoundCapture.h"

#include "codec/audio/CaptureFormat.h"
#include "codec/audio/ICaptureSoundGrabListener.h"

std::vector<std::string> DirectSoundCapture::_devices;
std::string DirectSoundCapture::_chosenDevice;

DirectSoundCapture::DirectSoundCapture(ICaptureSoundGrabListener* listener)
    : DirectSoundCapture(listener, std::make_unique<OpenAlCaptureDevice>()) {}

DirectSoundCapture::DirectSoundCapture(ICaptureSoundGrabListener* listener,
                                       std::unique_ptr<CaptureDevice> device)
    : _device(std::move(device)), _listener(listener) {}

DirectSoundCapture::~DirectSoundCapture() {
    stopWorker();
    _buffer.reset();
}

void DirectSoundCapture::setFormat(int32_t frequency, const CodecInfo& codecInfo, int32_t sampleType,
                                   int32_t blockLength) {
    const CaptureFormat format = CaptureFormat::of(sampleType);
    _waveFormat.channels = format.channels;
    _waveFormat.frequency = frequency;
    _waveFormat.bitsPerSample = format.bitsPerSample;
    _waveFormat.blockAlign = format.blockAlign();
    // For example, 8000 Hz in 16-bit mono has 2 bytes a frame, which makes 16000 bytes a second.
    _waveFormat.averageBytesPerSecond = frequency * format.blockAlign();
    _waveFormat.alFormat = format.alFormat;
    _blockLength = blockLength;
    _codecInfo = codecInfo;
}

int32_t DirectSoundCapture::open() {
    // A new device object: a capture that runs on the old one ends.
    stopWorker();
    _buffer.reset();
    _devices.clear();
    for (const std::string& name : _device->names()) {
        if (name.empty() || _devices.size() >= MaxDevices) {
            continue;
        }
        _devices.push_back(name);
        // A choice made earlier stands. Being static, it is shared by every instance and lasts
        // until release() clears it.
        if (_chosenDevice.empty()) {
            _chosenDevice = name;
        }
    }
    if (_chosenDevice.empty()) {
        return 1;
    }
    std::fill(std::begin(_notificationPositions), std::end(_notificationPositions), 0);
    _bufferSize = 0;
    _notificationSize = 0;
    _deviceCreated = true;
    return 0;
}

int32_t DirectSoundCapture::start(bool on) {
    return on ? startCapture() : stopCapture();
}

int32_t DirectSoundCapture::startCapture() {
    if (_chosenDevice.empty() || !_deviceCreated) {
        return 1;
    }
    stopWorker();
    _buffer.reset();
    const int32_t blockAlign = _waveFormat.blockAlign;
    // Rounds down so that no sample frame straddles two notifications: 1001 bytes with a
    // blockAlign of 4 give 1000, and a ring of 16000. Before setFormat blockAlign is 0, which
    // gives 0 here and fails the check below.
    _notificationSize = blockAlign > 0 ? _blockLength - _blockLength % blockAlign : 0;
    _bufferSize = NotificationCount * _notificationSize;
    if (_notificationSize <= 0 || _waveFormat.frequency <= 0) {
        return 1;
    }
    // Held in a local until the device is open, so that _buffer stays empty when create() fails.
    auto buffer = std::make_unique<CaptureBuffer>(*_device, _bufferSize, blockAlign);
    if (!buffer->create(_chosenDevice, static_cast<uint32_t>(_waveFormat.frequency), _waveFormat.alFormat)) {
        return 1;
    }
    _buffer = std::move(buffer);
    _nextOffset = 0;
    std::vector<int32_t> positions;
    for (int32_t i = 1; i <= NotificationCount; ++i) {
        // Each position is the last byte of its section: sections of 1000 bytes give 999, 1999 and
        // so on up to 15999, the last byte of the ring.
        _notificationPositions[i - 1] = i * _notificationSize - 1;
        positions.push_back(_notificationPositions[i - 1]);
    }
    _buffer->setNotificationPositions(positions, [this] { notify(); });
    {
        // Clears what an earlier run left behind before the buffer and the worker start; a stale
        // stop flag would end the new worker at its first wait.
        std::lock_guard<std::mutex> guard(_signalMutex);
        _notified = false;
        _stopSignalled = false;
    }
    _buffer->start();
    _worker = std::make_unique<Worker>(*this);
    _worker->start();
    return 0;
}

int32_t DirectSoundCapture::stopCapture() {
    if (_chosenDevice.empty()) {
        return 1;
    }
    if (!_buffer) {
        return 0;
    }
    // The buffer object stays after a stop, until the next start, open or release replaces or
    // drops it.
    _buffer->stop();
    stopWorker();
    return 0;
}

void DirectSoundCapture::stopWorker() {
    if (!_worker) {
        return;
    }
    {
        // The flag is set under the mutex so that the worker cannot miss it between testing its
        // condition and going to sleep. The join then waits for a listener call still under way.
        std::lock_guard<std::mutex> guard(_signalMutex);
        _stopSignalled = true;
    }
    _signalled.notify_all();
    _worker->join();
    _worker.reset();
}

void DirectSoundCapture::release() {
    stopWorker();
    _buffer.reset();
    _deviceCreated = false;
    _chosenDevice.clear();
}

void DirectSoundCapture::notify() {
    {
        std::lock_guard<std::mutex> guard(_signalMutex);
        _notified = true;
    }
    _signalled.notify_all();
}

void DirectSoundCapture::work() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(_signalMutex);
            _signalled.wait(lock, [this] { return _notified || _stopSignalled; });
            // A stop wins over a pending notification, so data not read by then is not handed on.
            if (_stopSignalled) {
                _stopSignalled = false;
                return;
            }
            _notified = false;
        }
        if (readCaptured() < 0) {
            return;
        }
        std::lock_guard<std::mutex> guard(_signalMutex);
        _notified = false;
    }
}

int32_t DirectSoundCapture::readCaptured() {
    if (!_buffer) {
        return 1;
    }
    const int32_t readPosition = _buffer->readPosition();
    // Negative once the capture has wrapped past the end: a read position of 2000 against a
    // _nextOffset of 14000 gives -12000, and adding a ring of 16000 gives 4000 bytes.
    int32_t available = readPosition - _nextOffset;
    if (available < 0) {
        available += _bufferSize;
    }
    // The part of a notification left over stays in the ring for a later call: 2500 available
    // bytes with notifications of 1000 lock 2000.
    const int32_t lockSize = available - available % _notificationSize;
    if (lockSize == 0) {
        return 1;
    }
    CaptureBuffer::Part parts[2];
    _buffer->lock(_nextOffset, lockSize, parts[0], parts[1]);
    for (const CaptureBuffer::Part& part : parts) {
        if (part.bytes == 0) {
            continue;
        }
        if (_listener) {
            _listener->soundGrabbed(part.data, _blockLength, part.bytes / _blockLength, &_codecInfo);
        }
        // Moves on by each part in turn, so a first part that reaches the end of the ring brings
        // the offset back to 0 for the second.
        _nextOffset = (_nextOffset + part.bytes) % (_bufferSize == 0 ? 1 : _bufferSize);
    }
    return 0;
}
