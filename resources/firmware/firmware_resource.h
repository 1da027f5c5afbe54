#pragma once

#include <QString>

namespace qvb {

// Path of the embedded firmware image in the program's Qt resources; the
// image is named by its firmware identifier (":/firmware/1050QVB00").
QString FirmwareResourcePath();

}  // namespace qvb
