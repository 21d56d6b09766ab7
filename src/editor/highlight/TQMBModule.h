#pragma once
// The robot language's own syntax definition. At every start the text shipped in the
// resources folder is put in "QKEditor.xml" in "Talvesk Utilities/VORTABIN" under the user's
// configuration folder (written only when the file does not already hold it) and read back
// from there into a new definition, so the file on disk and the definition in memory hold the
// same text, and whatever an earlier run or the user left in the file is replaced. Where the
// file cannot be written, the shipped text is read as it is.

#include "editor/highlight/HighlightDefinition.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace TQMBModule {

// The loaded definition, shared by reference with the program editor (the colour dialog
// changes this very object); nullptr until Init has succeeded.
extern std::shared_ptr<HighlightDefinition> gTQMBScriptDef;

// Puts the shipped definition text (Resources::TQMBScript()) in QKEditor.xml and loads it.
// On failure: a beep, "Read error defines..." (the file holds the text but it is no syntax
// definition) or "Init error defines..." followed by the file and the system's reason (the
// file cannot be written and the text is no syntax definition either), and false; the
// caller ends the program with a non-zero exit code.
bool Init();

// Init's work on a given text (Init passes the shipped resource).
bool InstallDefinition(const QByteArray &definitionText);

// "<config>/Talvesk Utilities/VORTABIN/QKEditor.xml"; "" when the configuration folder is
// unknown.
QString DefinitionFilePath();

} // namespace TQMBModule
