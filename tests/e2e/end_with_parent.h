#pragma once

#include <QProcess>

namespace qvb::e2e {

// The child gets SIGTERM when the test program dies (a crash, or ctest's
// time-out killing it), so no X server or updater outlives a run.
void EndWithParent(QProcess& process);

}  // namespace qvb::e2e
