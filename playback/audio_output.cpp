#include "playback/audio_output.h"

#include <cmath>
#include <utility>

#include "playback/file_check.h"
#include "playback/sdl_sound_backend.h"

namespace tonnelix {

AudioOutput::AudioOutput() : AudioOutput(std::make_unique<SdlSoundBackend>()) {}

AudioOutput::AudioOutput(std::unique_ptr<SoundBackend> backend) {
    device_ = std::make_unique<SoundDevice>(std::move(backend), [this](const DeviceEvent& event) {
        QMetaObject::invokeMethod(
            &context_, [this, event] { take(event); }, Qt::QueuedConnection);
    });
    if (std::optional<std::string> none = device_->check_output()) {
        device_.reset();
        throw OutputUnavailable(*none);
    }
}

AudioOutput::~AudioOutput() {
    device_.reset();  // joins the sound thread before the context its events go to goes
}

void AudioOutput::shut_down() {
    if (!open_) return;
    // The thread closes the device on its own time; the destructor waits for it, once the event
    // loop has ended.
    halt();
    open_ = false;
}

std::uint64_t AudioOutput::play_file(const std::string& file_path, double start_seconds) {
    if (!open_) throw std::runtime_error("sortie audio fermée");
    // Checked before the mixer opens it: it would block on a FIFO, or read a huge file that is
    // not what its name says to its end before refusing it. Bytes still on the disk are left to
    // the sound thread: a busy disk holds such a read for many frames of the window.
    const FileVerdict verdict = check_without_waiting(file_path);
    if (verdict.kind == FileVerdict::Kind::refused) {
        halt();
        throw std::runtime_error(verdict.reason);
    }
    ++track_;
    active_ = true;
    length_ = 0;
    asked_ = start_seconds;
    device_->start(track_, file_path, start_seconds, verdict.kind == FileVerdict::Kind::undecided);
    asked_with_ = device_->commands_sent();
    return track_;
}

void AudioOutput::halt() {
    active_ = false;
    asked_.reset();
    if (open_) device_->stop();
}

void AudioOutput::pause() {
    if (open_) device_->pause();
}

void AudioOutput::resume() {
    if (open_) device_->resume();
}

void AudioOutput::drain() {
    active_ = false;
    if (open_) device_->drain();
}

void AudioOutput::set_position(double seconds) {
    if (!active_) throw std::runtime_error("Mix_SetMusicPosition : aucune piste");
    asked_ = seconds;
    device_->seek(seconds);
    asked_with_ = device_->commands_sent();
}

long long AudioOutput::position_ms() const {
    if (asked_ && device_->commands_done() < asked_with_) {
        return std::llround(*asked_ * 1000.0);
    }
    return static_cast<long long>(device_->position() * 1000.0);
}

void AudioOutput::set_volume(double volume) {
    volume_ = volume;
    if (open_) device_->set_volume(volume);
}

void AudioOutput::take(const DeviceEvent& event) {
    state_ = event.state;
    const bool current = event.track == track_;
    switch (event.kind) {
        case DeviceEvent::Kind::started:
            if (current) length_ = event.seconds;
            break;
        case DeviceEvent::Kind::failed:
        case DeviceEvent::Kind::unavailable:
        case DeviceEvent::Kind::ended:
        case DeviceEvent::Kind::lost:
            if (current) active_ = false;
            break;
        case DeviceEvent::Kind::state:
            break;
    }
    if (listener_) listener_(event);
}

}  // namespace tonnelix
