#pragma once

#include <vector>

#include "ports/port_source.h"

namespace qvb::fakes {

// A port list the test sets and changes at will.
class FakePortSource final : public PortSource {
public:
    FakePortSource() = default;
    explicit FakePortSource(std::vector<PortInfo> listed) : ports(std::move(listed)) {}

    std::vector<PortInfo> ListPorts() const override { return ports; }
    std::vector<PortInfo> ports;
};

}  // namespace qvb::fakes
