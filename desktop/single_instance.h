#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

namespace tonnelix {

class CommandTable;
namespace os {
class InstanceClaim;
}

// One Tonnelix per library: the use the program makes of the claim on it (os/instance_claim.h),
// the same on every platform.

// Takes the claim on the current folder's library (tonnelix.db), or hands `file` (empty: only
// the window to bring to the front) to the Tonnelix that holds it: null then. A holder that is
// ending lets go of it soon, and one that is starting answers once its window is up. Throws
// std::runtime_error when neither comes in time.
std::unique_ptr<os::InstanceClaim> claim_library_or_hand_over(const QString& file);

// What later starts hand this one through its claim, as commands (Command::open for a file, then
// Command::raise): kept until hand_to() is called, then handed to the table in their order, and
// each one after that as it comes.
class HandedStarts final : public QObject {
  public:
    explicit HandedStarts(os::InstanceClaim& claim);

    // Hands what was kept, then whatever comes, to `commands`, which outlives this.
    void hand_to(CommandTable& commands);

  private:
    void take(const QByteArray& request);

    CommandTable* commands_ = nullptr;
    std::vector<QByteArray> early_;
};

}  // namespace tonnelix
