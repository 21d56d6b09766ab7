#pragma once
// The robot language's own syntax definition. At every start the text shipped in the
// resources folder is written to "QKEditor.xml" in "Talvesk Utilities/VORTABIN" under the
// user's configuration folder and read back from there into a new definition, so the file on
// disk and the definition in memory always hold the same text, and whatever an earlier run or
// the user left in the file is replaced.

#include "editor/highlight/HighlightDefinition.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace TQMBModule {

// The loaded definition, shared by reference with the program editor (the colour dialog
// changes this very object); nullptr until Init has succeeded.
extern std::shared_ptr<HighlightDefinition> gTQMBScriptDef;

// Writes the shipped definition text (Resources::TQMBScript()) to QKEditor.xml and loads it.
// On failure: a beep, "Init error defines..." (the file cannot be written) or "Read error
// defines..." (it cannot be read back as a syntax definition), and false; the caller ends
// the program with a non-zero exit code.
bool Init();

// Init's work on a given text (Init passes the shipped resource).
bool InstallDefinition(const QByteArray &definitionText);

// "<config>/Talvesk Utilities/VORTABIN/QKEditor.xml"; "" when the configuration folder is
// unknown.
QString DefinitionFilePath();

} // namespace TQMBModule
