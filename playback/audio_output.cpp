/*
 * Turns calls made on the event loop into commands for the sound thread and turns that thread's
 * events back into plain fields. Commands go out through device_; events return as queued calls to
 * take(), which updates the fields and then tells the listener. Starts and look-ups are numbered
 * separately, so a late event can be matched to its request.
 */
#include "playback/audio_output.h"

#include <cmath>
#include <utility>

#include "playback/sdl_sound_backend.h"

namespace tonnelix {

AudioOutput::AudioOutput() : AudioOutput(std::make_unique<SdlSoundBackend>()) {}

AudioOutput::AudioOutput(std::unique_ptr<SoundBackend> backend, SoundDevice::Now now) {
    device_ = std::make_unique<SoundDevice>(
        std::move(backend),
        [this](const DeviceEvent& event) {
            QMetaObject::invokeMethod(
                &context_, [this, event] { take(event); }, Qt::QueuedConnection);
        },
        std::move(now));
    // A constructor that throws never reaches the destructor, so the device is ended here while
    // context_ still exists.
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
    // Cleared after halt(), which sends its stop only while open_ is true.
    open_ = false;
}

std::uint64_t AudioOutput::play_file(const std::string& file_path, double start_seconds) {
    if (!open_) throw std::runtime_error("sortie audio fermée");
    // Not even a stat here: a busy or sleeping disk would hold the window for it.
    ++track_;
    active_ = true;
    length_ = 0;
    asked_ = start_seconds;
    device_->start(track_, file_path, start_seconds);
    // Read after the command is sent, so it is that command's own number. If this start is command
    // 7, position_ms() answers start_seconds until commands_done() reaches 7.
    asked_with_ = device_->commands_sent();
    return track_;
}

void AudioOutput::look_up(const std::string& file_path,
                          std::function<void(std::optional<std::string>)> answer) {
    // The refusal is queued too, so the answer never runs inside look_up() itself.
    if (!open_) {
        QMetaObject::invokeMethod(
            &context_, [answer = std::move(answer)] { answer("sortie audio fermée"); },
            Qt::QueuedConnection);
        return;
    }
    answers_.emplace(++looks_, std::move(answer));
    device_->look(looks_, file_path);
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
    // Needs no test of open_: shut_down() clears active_ and play_file() refuses to set it
    // afterwards.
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
    if (event.kind == DeviceEvent::Kind::looked) {
        // Numbered apart from the tracks: no listener hears of it.
        const auto found = answers_.find(event.track);
        if (found == answers_.end()) return;
        // Taken out of the map before it is called, so an answer may itself call look_up().
        const auto answer = std::move(found->second);
        answers_.erase(found);
        answer(event.reason.empty() ? std::nullopt : std::optional<std::string>(event.reason));
        return;
    }
    // If track 3's end is delivered after play_file() has moved track_ to 4, it must not mark
    // track 4 inactive.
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
        case DeviceEvent::Kind::looked:
            break;
    }
    // Events of replaced tracks are passed on too; the listener has to compare the numbers itself.
    if (listener_) listener_(event);
}

}  // namespace tonnelix
