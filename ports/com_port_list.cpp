/*
 * Collects the serial ports that a PortSource reports, sorts them by name and builds their list
 * text. EnumPorts hands each named port to AddPort and sorts once at the end. The order comes from
 * ComparePortNames, which works on widened, case-folded copies, so the records keep their names as
 * reported.
 */
#include "ports/com_port_list.h"

#include <algorithm>

namespace qvb {

namespace {
// COM1..COM9 are widened to COM01..COM09 so that they sort before COM10.
QString SortKey(const QString& name) {
    QString key = name;
    if (key.size() == 4) {
        key.insert(3, u'0');
    }
    return key;
}

QChar FoldAscii(QChar c) {
    return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - (u'a' - u'A')) : c;
}
}  // namespace

int ComparePortNames(const ComPortRecord& a, const ComPortRecord& b) {
    const QString left = SortKey(a.portName);
    const QString right = SortKey(b.portName);
    const qsizetype common = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < common; ++i) {
        const int diff = FoldAscii(left[i]).unicode() - FoldAscii(right[i]).unicode();
        if (diff != 0) {
            return diff;
        }
    }
    // With the common part equal, the shorter key comes first: COM10 against COM100 gives 5 - 6 =
    // -1.
    return static_cast<int>(left.size() - right.size());
}

// Adds to the records already held, so a second call without ClearPorts lists the ports again.
void ComPortList::EnumPorts() {
    for (const PortInfo& port : source_.ListPorts()) {
        // A device without a port name cannot be opened by name: not offered.
        if (!port.portName.isEmpty()) {
            AddPort(port.portName, port.description);
        }
    }
    SortPorts();
}

void ComPortList::AddPort(const QString& portName, const QString& deviceDesc) {
    ports.push_back({portName, deviceDesc});
}

void ComPortList::SortPorts() {
    std::stable_sort(
        ports.begin(), ports.end(),
        [](const ComPortRecord& a, const ComPortRecord& b) { return ComparePortNames(a, b) < 0; });
}

QString PortEntryText(const ComPortRecord& port) {
    return port.portName + u'(' + port.deviceDescription + u')';
}

}  // namespace qvb
