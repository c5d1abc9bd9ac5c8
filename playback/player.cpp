#include "playback/player.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>

#include "playback/audio_output.h"

namespace tonnelix {

struct Player::Mailbox {
    std::mutex mutex;
    Player* player = nullptr;  // under mutex: the receiver, until it goes
    std::stop_source latest;   // under mutex: the last probe's, asked to stop by the next one
};

Player::Player(AudioOutput& audio, LengthProbe probe, QObject* parent)
    : QObject(parent),
      audio_(audio),
      probe_(std::move(probe)),
      mailbox_(std::make_shared<Mailbox>()),
      timer_(new QTimer(this)) {
    mailbox_->player = this;
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &Player::tick);
    // Told by the sound thread, through the event loop: nothing polls the device.
    audio_.set_listener([this](const DeviceEvent& event) { take(event); });
}

Player::~Player() {
    audio_.set_listener({});
    std::lock_guard lock(mailbox_->mutex);
    mailbox_->player = nullptr;
    // probes_ goes next: a probe that still reads is asked to stop and left behind.
}

Player::Status Player::status() const {
    if (!playing_) return Status::stopped;
    return paused_ ? Status::paused : Status::playing;
}

bool Player::start_stream(const QString& file_path, const QString& title, double start_seconds) {
    try {
        stream_ = audio_.play_file(file_path.toStdString(), start_seconds);
    } catch (const std::exception& e) {
        path_ = file_path;
        title_ = title;  // shown all the same, with the box
        refuse(QString::fromUtf8(e.what()));
        return false;
    }
    started_from_ = start_seconds;
    resume_at_.reset();
    return true;
}

void Player::refuse(const QString& reason) {
    // Nothing plays, so nothing may look as if it did.
    timer_->stop();
    resume_at_.reset();
    loaded_ = false;
    length_ = 0;
    set_flags(false, false);
    emit trackChanged();
    emit failed(*path_, reason);
}

void Player::take(const DeviceEvent& event) {
    if (event.track != stream_) return;  // about a start since replaced
    switch (event.kind) {
        case DeviceEvent::Kind::started:
            if (length_ > 0 || event.seconds <= 0) return;
            length_ = event.seconds;  // the probe could not tell, or has not yet
            emit trackChanged();
            return;
        case DeviceEvent::Kind::failed:
            if (loaded_) refuse(QString::fromStdString(event.reason));
            return;
        case DeviceEvent::Kind::unavailable:
            // Paused where it was to go on from: the next play opens the output anew.
            if (!playing_) return;
            timer_->stop();
            resume_at_ = started_from_;
            set_flags(true, true);
            emit outputUnavailable(QString::fromStdString(event.reason));
            return;
        case DeviceEvent::Kind::ended:
            if (playing_) finish(true);
            return;
        case DeviceEvent::Kind::lost:
            if (!playing_) return;
            // Paused where it was heard last; the loop ends at its next tick.
            resume_at_ = event.seconds;
            set_flags(true, true);
            emit outputLost(QString::fromStdString(event.reason));
            return;
        case DeviceEvent::Kind::state:
        case DeviceEvent::Kind::looked:
            return;
    }
}

bool Player::play(const QString& file_path, const QString& title) {
    if (!start_stream(file_path, title, 0)) return false;
    timer_->stop();  // one progress loop at a time
    path_ = file_path;
    title_ = title;
    length_ = 0;  // until the probe or the stream tells
    loaded_ = true;
    set_flags(true, false);
    emit trackChanged();
    probe_length(file_path);
    restart_loop();
    return true;
}

void Player::probe_length(const QString& file_path) {
    // On the player's own thread: an MP3's length is found by reading all of it, and a busy disk
    // makes a read of a file out of the cache last many frames of the window. A probe still
    // running for an earlier track is stopped: its length would be dropped anyway.
    std::stop_source own;
    {
        std::lock_guard lock(mailbox_->mutex);
        mailbox_->latest.request_stop();
        mailbox_->latest = own;
    }
    ++probes_waited_;
    probes_.run([mailbox = mailbox_, probe = probe_, file_path, own](std::stop_token closing) {
        const std::stop_callback at_close(closing, [own]() mutable { own.request_stop(); });
        const double seconds = probe(file_path, own.get_token());
        std::lock_guard lock(mailbox->mutex);
        if (!mailbox->player) return;
        QMetaObject::invokeMethod(
            mailbox->player,
            [player = mailbox->player, file_path, seconds] {
                player->take_length(file_path, seconds);
            },
            Qt::QueuedConnection);
    });
}

void Player::look_up(const QString& file_path, std::function<void(std::optional<QString>)> answer) {
    audio_.look_up(
        file_path.toStdString(), [self = QPointer<Player>(this),
                                  answer = std::move(answer)](std::optional<std::string> reason) {
            if (!self) return;
            answer(reason ? std::optional<QString>(QString::fromStdString(*reason)) : std::nullopt);
        });
}

void Player::take_length(const QString& file_path, double seconds) {
    --probes_waited_;
    // The probe's length wins over the stream's, which may be rounded to its blocks.
    if (!loaded_ || path_ != file_path || seconds <= 0 || seconds == length_) return;
    length_ = seconds;
    emit trackChanged();
}

void Player::toggle() {
    if (!playing_ && path_) {
        // "Play" after the end (or after a file that would not play) starts that track again.
        play(*path_, title_);
        return;
    }
    if (paused_ && resume_at_ && path_) {
        // The output was lost here: opened anew, the track goes on from where it was.
        if (!start_stream(*path_, title_, *resume_at_)) return;
        set_flags(playing_, false);
        restart_loop();
        return;
    }
    if (paused_) {
        started_from_ = position();  // a pause that rested the device opens it again from here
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
    finish(false);
}

void Player::seek_to(double seconds) {
    seconds = std::max(0.0, seconds);
    if (playing_ && length_ > 0 && seconds >= length_) {
        finish(false);
        return;
    }
    if (playing_ && resume_at_) {
        resume_at_ = seconds;  // the output is lost: the track goes on from there once found again
        emit seeked(seconds);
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
    if (!playing_) return 0.0;
    return resume_at_ ? *resume_at_ : double(audio_.position_ms()) / 1000.0;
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
    if ((length_ > 0 && current >= length_) || !audio_.is_active()) {
        finish(true);
        return;
    }
    emit progressed(current);
    timer_->start(1000);  // counted from the end of this tick
}

void Player::finish(bool drain) {
    timer_->stop();
    resume_at_.reset();
    if (drain) {
        audio_.drain();
    } else {
        audio_.halt();
    }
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
