#pragma once
// The robot language's own syntax definition. At every start the text shipped in the
// resources folder is written to "QKEditor.xml" in "Talvesk Utilities/VORTABIN" under the
// user's configuration folder and read back from there, so the file on disk and the
// definition in memory always hold the same text, and whatever an earlier run or the user
// left in the file is replaced.
//
// Until the highlighter's definition model arrives, what is kept of the loaded definition
// is its name and its text; the checks applied to the text are those of the definition
// reader, so a text accepted here is one the full reader accepts.

#include <QByteArray>
#include <QString>
#include <memory>

namespace TQMBModule {

struct ScriptDefinition {
    QString Name;   // the definition's name element ("" when the text has none)
    QString text;   // the whole text as read back from QKEditor.xml
};

// The loaded definition; nullptr until Init has succeeded.
extern std::shared_ptr<const ScriptDefinition> gTQMBScriptDef;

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

// Reads a syntax definition XML text the way the definition reader does: the root must be
// the first node and named highlightDefinition, its version at most 1.3, and every element
// whose content becomes a name, marker, pattern or keyword must have content. Fills def on
// success.
bool ReadDefinition(const QString &text, ScriptDefinition &def);

} // namespace TQMBModule
