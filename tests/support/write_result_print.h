#pragma once

#include <ostream>

#include "ota/write_result.h"

namespace qvb {

// GoogleTest names a WriteResult in a failure by its result code.
inline void PrintTo(WriteResult result, std::ostream* os) {
    *os << "WriteResult(" << ResultCode(result) << ")";
}

}  // namespace qvb
