#pragma once

#include <QLockFile>
#include <QString>

namespace qvb {

// One updater at a time per settings folder: two would share the settings
// file and "UOf.bin", and one's clean-up could delete the image the other's
// uploader is about to read. Held for the whole run; a lock left by a
// process that no longer runs (a crash) is taken over. A folder where no lock
// can be made (read-only) does not stop the run: it cannot hold another
// updater's files either.
class InstanceLock {
public:
    explicit InstanceLock(const QString& iniPath);

    // True when another running updater holds the folder.
    bool HeldByAnother() const { return heldByAnother_; }

    // What a second start tells the user before it ends.
    static QString RefusalText();
    static QString RefusalCaption();

private:
    QLockFile file_;
    bool heldByAnother_ = false;
};

}  // namespace qvb
