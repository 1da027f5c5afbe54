#pragma once

#include <QStringList>
#include <QStringView>

namespace qvb {

// Splits one line of a comma-separated file the way the partition-table
// reader needs it: fields end at a comma or at a run of white space (any
// character up to the space), white space around a comma is skipped, a field
// in double quotes may hold commas and spaces ("" inside it stands for one
// quote), and a comma that ends the line adds an empty last field.
QStringList SplitDelimitedFields(QStringView line);

}  // namespace qvb
