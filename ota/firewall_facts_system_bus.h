#pragma once

#include <QByteArray>
#include <QString>

#include "ota/network_check.h"

namespace qvb {

// Whether a well-known name has an owner on the system bus
// (DBUS_SYSTEM_BUS_ADDRESS, else the standard socket), Unknown when the bus
// cannot be reached or does not answer within budgetMs. Asked over the bus's
// socket directly: the check reads its facts on a thread it may leave
// behind, and Qt's shared bus connection, once stuck, holds the program's
// exit until the bus answers.
Known SystemBusNameHasOwner(const QString& busName, int budgetMs);

// The bus's socket from a D-Bus address ("unix:path=…" or
// "unix:abstract=…", several separated by ';'): the path, with a leading NUL
// for an abstract one; empty when no entry names a unix socket.
QByteArray UnixSocketOfBusAddress(const QByteArray& address);

}  // namespace qvb
