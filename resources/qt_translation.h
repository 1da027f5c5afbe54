#pragma once

#include <QString>

class QCoreApplication;

namespace qvb {

// Qt's own Japanese texts (the standard buttons "はい(&Y)"/"いいえ(&N)", a
// line edit's context menu, the file dialog), built into the program.
extern const QString kQtJapaneseTranslationPath;

enum class QtTranslation { Loaded, Missing };

// Puts the translation at path in front of Qt's English texts for the life of
// app. A missing or unreadable file leaves the English texts and the program
// goes on.
QtTranslation InstallQtTranslation(QCoreApplication& app,
                                   const QString& path = kQtJapaneseTranslationPath);

}  // namespace qvb
