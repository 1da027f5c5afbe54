/*
 * Sets Linux's parent-death signal in the child before exec; call before start().
 */
#include "end_with_parent.h"

#include <sys/prctl.h>

#include <csignal>

namespace qvb::e2e {

void EndWithParent(QProcess& process) {
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

}  // namespace qvb::e2e
