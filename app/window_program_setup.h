#pragma once

class QApplication;

namespace qvb {

// What the window program sets up before its first window: Qt's own texts in
// Japanese and a default font whose Japanese glyphs come from a Japanese face.
void SetUpWindowProgram(QApplication& app);

}  // namespace qvb
