#pragma once

#include <QLockFile>
#include <QString>

namespace qvb {

// One updater at a time per settings folder: two would share the settings
// file and "UOf.bin", and one's clean-up could delete the image the other's
// uploader is about to read. Held for the whole run; a lock left by a
// process that no longer runs (a crash) is taken over.
class InstanceLock {
public:
    explicit InstanceLock(const QString& iniPath);

    bool Acquired() const { return acquired_; }

    // What a second start tells the user before it ends.
    static QString RefusalText();
    static QString RefusalCaption();

private:
    QLockFile file_;
    bool acquired_ = false;
};

}  // namespace qvb
