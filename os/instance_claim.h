#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

namespace tonnelix::os {

// The claim one running Tonnelix holds on its library, for the current user (and, on Windows,
// the current session): the first to take it is the library's one program, and a later start on
// the same library hands it one line instead of opening the library too. Taking it is atomic, so
// starts at the same moment agree on one holder; the system drops it with the process.
// What the program hands over and does with the line is desktop/single_instance.h's.
class InstanceClaim final : public QObject {
    Q_OBJECT
  public:
    // Takes the claim on `key` (the library file's absolute path); null when another process
    // holds it already. Throws std::runtime_error when the system refuses for any other reason.
    static std::unique_ptr<InstanceClaim> take(const QString& key);
    ~InstanceClaim() override;

    // The system's name of the channel a later start reaches this one by.
    QString channel() const;

  signals:
    // A later start handed this line over (without its line end); it has been answered already.
    void received(const QByteArray& line);

  private:
    struct Channel;
    explicit InstanceClaim(std::unique_ptr<Channel> channel);
    std::unique_ptr<Channel> channel_;
};

// Hands `line` (no line end in it) to the process that holds the claim on `key` and waits up to
// `wait_ms` for its answer. False, having handed nothing, when none holds it, when its holder is
// another user's, or when it does not answer in time.
bool hand_to_claim_holder(const QString& key, const QByteArray& line, int wait_ms);

}  // namespace tonnelix::os
