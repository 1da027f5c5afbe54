#pragma once

#include <QString>

#include <vector>

#include "ports/port_source.h"

namespace qvb {

// One present serial port.
struct ComPortRecord {
    QString portName;           // "COM3"
    QString deviceDescription;  // the device behind it, "USB Serial Device"
};

// Ordering of two ports: negative, zero or positive. Four-character names are
// compared as if a 0 stood before their last character, so COM2 sorts before
// COM10; case does not matter.
int ComparePortNames(const ComPortRecord& a, const ComPortRecord& b);

// The present serial ports, sorted by ComparePortNames. Every user builds a
// fresh one, enumerates, reads the records and drops it: nothing is cached.
class ComPortList {
public:
    explicit ComPortList(const PortSource& source) : source_(source) {}

    // Appends one record per present device that has a port name, then sorts.
    void EnumPorts();
    void AddPort(const QString& portName, const QString& deviceDesc);
    void SortPorts();
    void ClearPorts() { ports.clear(); }

    int Count() const { return static_cast<int>(ports.size()); }
    const ComPortRecord& Item(int i) const { return ports.at(static_cast<size_t>(i)); }

    std::vector<ComPortRecord> ports;

private:
    const PortSource& source_;
};

// The text of a port's list entry: "COM3(USB Serial Device)".
QString PortEntryText(const ComPortRecord& port);

}  // namespace qvb
