#include "playback/player.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "playback/audio_output.h"

namespace tonnelix {

Player::Player(AudioOutput& audio, LengthProbe probe, QObject* parent)
    : QObject(parent), audio_(audio), probe_(std::move(probe)), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &Player::tick);
}

Player::~Player() = default;

Player::Status Player::status() const {
    if (!playing_) return Status::stopped;
    return paused_ ? Status::paused : Status::playing;
}

bool Player::play(const QString& file_path, const QString& title) {
    audio_.halt();
    timer_->stop();  // one progress loop at a time
    path_ = file_path;
    title_ = title;
    try {
        audio_.play_file(file_path.toStdString());
    } catch (const std::exception& e) {
        // Nothing plays, so nothing may look as if it did.
        loaded_ = false;
        length_ = 0;
        set_flags(false, false);
        emit trackChanged();
        emit failed(file_path, QString::fromUtf8(e.what()));
        return false;
    }
    length_ = probe_(file_path);
    if (length_ <= 0) length_ = audio_.stream_length();
    loaded_ = true;
    set_flags(true, false);
    emit trackChanged();
    restart_loop();
    return true;
}

void Player::toggle() {
    if (!playing_ && path_) {
        // "Play" after the end (or after a file that would not play) starts that track again.
        play(*path_, title_);
        return;
    }
    if (paused_) {
        audio_.resume();
        set_flags(playing_, false);
        // A tick that ran while paused ended the loop; without it the screen would freeze.
        if (playing_ && !timer_->isActive()) restart_loop();
        return;
    }
    audio_.pause();
    set_flags(playing_, true);
}

void Player::play_or_resume() {
    if (playing_ ? paused_ : path_.has_value()) toggle();
}

void Player::pause() {
    if (playing_ && !paused_) toggle();
}

void Player::stop() {
    if (!playing_) return;
    finish();
}

void Player::seek_to(double seconds) {
    seconds = std::max(0.0, seconds);
    if (playing_ && length_ > 0 && seconds >= length_) {
        finish();
        return;
    }
    audio_.set_position(seconds);
    emit seeked(seconds);
}

bool Player::set_volume(double volume) {
    if (!(volume >= 0.0 && volume <= 1.0)) return false;  // NaN too
    const double before = this->volume();
    audio_.set_volume(volume);
    if (this->volume() != before) emit volumeChanged(this->volume());
    return true;
}

void Player::restart_loop() {
    timer_->stop();
    tick();
}

double Player::position() const {
    return playing_ ? double(audio_.position_ms()) / 1000.0 : 0.0;
}

double Player::volume() const {
    return audio_.volume();
}

bool Player::loop_running() const {
    return timer_->isActive();
}

void Player::tick() {
    if (!playing_ || paused_) return;  // the loop ends here
    // The stream's own position, so the time stays right after a seek.
    const double current = double(audio_.position_ms()) / 1000.0;
    // A stream that stopped by itself has ended, even short of the probed length.
    if (current >= length_ || !audio_.is_active()) {
        finish();
        return;
    }
    emit progressed(current);
    timer_->start(1000);  // counted from the end of this tick
}

void Player::finish() {
    timer_->stop();
    audio_.halt();
    set_flags(false, false);
    emit ended();
}

void Player::set_flags(bool playing, bool paused) {
    if (playing == playing_ && paused == paused_) return;
    playing_ = playing;
    paused_ = paused;
    emit statusChanged(status());
}

}  // namespace tonnelix
