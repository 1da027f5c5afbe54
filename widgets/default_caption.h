#pragma once

#include <QString>

namespace qvb {

// The caption the platform gives a message box that has none of its own:
// Windows titles it "エラー" (MessageBox with no caption); elsewhere there is
// no such rule and the box carries the program's name.
QString SystemDefaultCaption();

}  // namespace qvb
