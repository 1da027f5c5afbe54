#pragma once

#include <QLockFile>
#include <QString>

#include <optional>

namespace qvb {

// One updater at a time per settings folder: two would share the settings
// file and "UOf.bin", and one's clean-up could delete the image the other's
// uploader is about to read. Held for the whole run. A lock is taken over
// only where no updater can hold it: left by a process of this PC that no
// longer runs (a crash, Qt's own check), or empty or unreadable (a power cut
// right after it was made) while no process holds the file. A lock that
// names another PC is never taken over: the folder may be shared, and whether
// that PC's updater still runs cannot be seen from here. A folder where no
// lock can be made (read-only) does not stop the run: it cannot hold another
// updater's files either.
class InstanceLock {
public:
    explicit InstanceLock(const QString& iniPath);

    // True when another running updater holds the folder.
    bool HeldByAnother() const { return heldByAnother_; }

    // What a second start tells the user before it ends: that another one
    // runs, the lock file's full path and its holder as the file names it,
    // and when the file may be deleted.
    QString RefusalText() const;
    static QString RefusalCaption();

private:
    // The process the lock file names, as far as it can be read.
    struct Holder {
        qint64 pid = 0;
        QString host;
        bool thisPc = true;
    };

    bool TakeOverUnwrittenLock();
    std::optional<Holder> ReadHolder() const;

    QLockFile file_;
    bool heldByAnother_ = false;
    std::optional<Holder> holder_;
};

}  // namespace qvb
