#pragma once

namespace qvb {

// How a write ended. Each one's number is the result code that the headless
// program's exit status and the history file's column carry.
enum class WriteResult { Ok = 0, Aborted = 1, Timeout = 2, ToolError = 3 };

constexpr int ResultCode(WriteResult result) {
    return static_cast<int>(result);
}

}  // namespace qvb
