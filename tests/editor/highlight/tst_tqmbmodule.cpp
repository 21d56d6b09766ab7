// The start-up loader of the robot language's definition: the file it writes (and leaves
// alone when it already holds the definition), how it goes on without that file, how it
// fails, and the shipped definition text itself.
#include "app/Resources.h"
#include "editor/highlight/TQMBModule.h"
#include "platform/Ui.h"
#include "FileSizeLimit.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>
#include <vector>

namespace {

// The folder holding the shipped TQMBScript.txt; every test that compares against the shipped text
// reads it from here.
const QString kShippedFolder = QStringLiteral(ZORVANE_SOURCE_RESOURCES);

// Returns an empty array when the file cannot be opened, so a missing file and an empty file read
// alike.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The inode number of the file, or 0 when stat fails; an unchanged inode shows the file was not
// replaced by another one.
ino_t inodeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QByteArray shippedText()
{
    return readAll(kShippedFolder + QStringLiteral("/TQMBScript.txt"));
}

// Resources::TQMBScript() reads its file once per process. CTest runs every test in its
// own process; run the program by hand and the tests that need another folder skip.
bool useResourceFolder(const QString &folder)
{
    // The first folder asked for is kept for the life of the process; the same folder again is
    // accepted, a different one returns false.
    static QString inUse;
    if (!inUse.isEmpty() && inUse != folder)
        return false;
    inUse = folder;
    Resources::setFolderOverride(folder);
    return true;
}

class TQMBModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only ever clean a private configuration folder, never a real one.
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        // Before anything is removed, the configuration folder must be the one XDG_CONFIG_HOME
        // names and lie under the temporary folder.
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"));
        ASSERT_EQ(QDir(config).canonicalPath(),
                  QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).canonicalPath());
        ASSERT_TRUE(QDir(config).canonicalPath().startsWith(QDir(QDir::tempPath()).canonicalPath()));

        utilities = config + QStringLiteral("/Talvesk Utilities");
        vortabin = utilities + QStringLiteral("/VORTABIN");
        definitionFile = vortabin + QStringLiteral("/QKEditor.xml");
        // Both a file and a folder are removed, since an earlier case may have left either at this
        // path.
        QFile::remove(utilities);
        QDir(utilities).removeRecursively();
        // Checks that the module writes to the path these tests build.
        ASSERT_EQ(TQMBModule::DefinitionFilePath(), definitionFile);

        // The loaded definition is process-wide state, so each test starts without one and counts
        // only its own beeps.
        TQMBModule::gTQMBScriptDef.reset();
        beepsBefore = Platform::beepCount();
        Platform::setMessageHook([this](const QString &text) { messages << text; });
    }

    void TearDown() override { Platform::setMessageHook({}); }

    int beeps() const { return Platform::beepCount() - beepsBefore; }

    // A failure means exactly one beep, exactly this one message and no definition held.
    void expectFailure(const QString &message)
    {
        EXPECT_EQ(beeps(), 1);
        EXPECT_EQ(messages, QStringList{message});
        EXPECT_EQ(TQMBModule::gTQMBScriptDef, nullptr);
    }

    QString utilities, vortabin, definitionFile;
    QStringList messages;
    int beepsBefore = 0;
};

TEST_F(TQMBModuleTest, FirstStartCreatesTheFoldersAndWritesTheShippedText)
{
    if (!useResourceFolder(kShippedFolder))
        GTEST_SKIP() << "needs its own process";
    const QByteArray shipped = shippedText();
    ASSERT_FALSE(shipped.isEmpty());
    // SetUp removed the folder, so Init must create every level of it.
    ASSERT_FALSE(QFileInfo::exists(utilities));

    EXPECT_TRUE(TQMBModule::Init());

    EXPECT_TRUE(QFileInfo(vortabin).isDir());
    EXPECT_EQ(readAll(definitionFile), shipped);
    ASSERT_NE(TQMBModule::gTQMBScriptDef, nullptr);
    EXPECT_EQ(TQMBModule::gTQMBScriptDef->Name(), QStringLiteral("TQMBScript"));
    // The definition in memory is the text on disk: written back, it is the same bytes.
    EXPECT_EQ(TQMBModule::gTQMBScriptDef->ToXML().toUtf8(), shipped);
    EXPECT_EQ(beeps(), 0);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(TQMBModuleTest, AHandEditedFileIsReplacedByTheShippedText)
{
    if (!useResourceFolder(kShippedFolder))
        GTEST_SKIP() << "needs its own process";
    ASSERT_TRUE(QDir().mkpath(vortabin));
    // Content that differs from the shipped text, with a root element after 4096 filler bytes;
    // Init must overwrite it.
    ASSERT_TRUE(writeAll(definitionFile, QByteArray(4096, 'x') + "<highlightDefinition/>"));

    EXPECT_TRUE(TQMBModule::Init());

    EXPECT_EQ(readAll(definitionFile), shippedText());
    ASSERT_NE(TQMBModule::gTQMBScriptDef, nullptr);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(TQMBModuleTest, AFileThatHoldsTheDefinitionIsNotWrittenAgain)
{
    if (!useResourceFolder(kShippedFolder))
        GTEST_SKIP() << "needs its own process";
    ASSERT_TRUE(QDir().mkpath(vortabin));
    ASSERT_TRUE(writeAll(definitionFile, shippedText()));
    // The file is dated three days back so that any rewrite, even with the same bytes, would show
    // as a newer time.
    const QDateTime longAgo = QDateTime::currentDateTime().addDays(-3);
    {
        QFile file(definitionFile);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }
    const ino_t inode = inodeOf(definitionFile);

    EXPECT_TRUE(TQMBModule::Init());

    // The same inode and the same time show the file was neither replaced nor rewritten, and no
    // other entry appears beside it.
    EXPECT_EQ(inodeOf(definitionFile), inode);
    EXPECT_EQ(QFileInfo(definitionFile).lastModified().toSecsSinceEpoch(), longAgo.toSecsSinceEpoch());
    EXPECT_EQ(QDir(vortabin).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("QKEditor.xml")});
    ASSERT_NE(TQMBModule::gTQMBScriptDef, nullptr);
    EXPECT_EQ(TQMBModule::gTQMBScriptDef->Name(), QStringLiteral("TQMBScript"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(TQMBModuleTest, WithNoPlaceForTheFileTheShippedTextIsReadAsItIs)
{
    if (!useResourceFolder(kShippedFolder))
        GTEST_SKIP() << "needs its own process";
    // Tests run as root, so permissions stop nothing: put something else in the way.
    struct Case {
        const char *what;
        const char *fileInTheWay;   // relative to the configuration folder's "Talvesk Utilities"
        const char *folderInTheWay;
    } const cases[] = {
        {"Talvesk Utilities is a file", "", nullptr},
        {"VORTABIN is a file", "/VORTABIN", nullptr},
        {"QKEditor.xml is a folder with content", nullptr, "/VORTABIN/QKEditor.xml/kept"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from nothing, with its own messages, beep count and no definition.
        QFile::remove(utilities);
        QDir(utilities).removeRecursively();
        if (c.fileInTheWay) {
            // Creates the parents of the blocking file first; for the first case that is the
            // configuration folder itself.
            QDir().mkpath(QFileInfo(utilities + QLatin1String(c.fileInTheWay)).absolutePath());
            ASSERT_TRUE(writeAll(utilities + QLatin1String(c.fileInTheWay), "not a folder"));
        }
        if (c.folderInTheWay) {
            ASSERT_TRUE(QDir().mkpath(utilities + QLatin1String(c.folderInTheWay)));
        }
        messages.clear();
        beepsBefore = Platform::beepCount();
        TQMBModule::gTQMBScriptDef.reset();

        EXPECT_TRUE(TQMBModule::Init());

        // Init still succeeds, reading the shipped text as it is, and reports nothing.
        ASSERT_NE(TQMBModule::gTQMBScriptDef, nullptr);
        EXPECT_EQ(TQMBModule::gTQMBScriptDef->ToXML().toUtf8(), shippedText());
        EXPECT_EQ(beeps(), 0);
        EXPECT_TRUE(messages.isEmpty());
        // Whatever was in the way is left untouched.
        if (c.fileInTheWay) {
            EXPECT_EQ(readAll(utilities + QLatin1String(c.fileInTheWay)), "not a folder");
        }
        if (c.folderInTheWay) {
            EXPECT_TRUE(QFileInfo(utilities + QLatin1String(c.folderInTheWay)).isDir());
        }
    }
}

TEST_F(TQMBModuleTest, AFullDiskKeepsTheOldFileAndTheShippedTextIsReadAsItIs)
{
    if (!useResourceFolder(kShippedFolder))
        GTEST_SKIP() << "needs its own process";
    const QByteArray old = "<highlightDefinition><name>Old</name></highlightDefinition>";
    struct Case {
        const char *what;
        bool present;
    } const cases[] = {{"no file yet", false}, {"another definition in the file", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(utilities).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(vortabin));
        if (c.present) {
            ASSERT_TRUE(writeAll(definitionFile, old));
        }
        TQMBModule::gTQMBScriptDef.reset();
        {
            // With a 16-byte limit the shipped text cannot be written; Init still succeeds from
            // the text in memory.
            const FileSizeLimit full(16);
            EXPECT_TRUE(TQMBModule::Init());
        }
        ASSERT_NE(TQMBModule::gTQMBScriptDef, nullptr);
        EXPECT_EQ(TQMBModule::gTQMBScriptDef->Name(), QStringLiteral("TQMBScript"));
        EXPECT_TRUE(messages.isEmpty());
        // With no file before, none is left behind; with one, it keeps its old bytes.
        EXPECT_EQ(QFileInfo::exists(definitionFile), c.present);
        EXPECT_EQ(readAll(definitionFile), c.present ? old : QByteArray());
        // No half-written copy is left beside it.
        EXPECT_EQ(QDir(vortabin).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
                  c.present ? 1 : 0);
    }
}

TEST_F(TQMBModuleTest, NoFileAndNoDefinitionInTheTextIsAnInitErrorThatSaysWhy)
{
    ASSERT_TRUE(QDir().mkpath(vortabin));
    {
        const FileSizeLimit full(16);
        // This text is refused by the reader as well, but the failed write is what gets reported:
        // as an init error, not a read error.
        EXPECT_FALSE(TQMBModule::InstallDefinition("<highlightDefinition version=\"2\"><name>A</name></highlightDefinition>"));
    }
    ASSERT_EQ(messages.size(), 1);
    // The message is the heading, a blank line, then the file path, ": " and the reason.
    const QStringList parts = messages.front().split(QStringLiteral("\n\n"));
    ASSERT_EQ(parts.size(), 2) << messages.front().toStdString();
    EXPECT_EQ(parts[0], QStringLiteral("Init error defines..."));
    EXPECT_TRUE(parts[1].startsWith(definitionFile + QStringLiteral(": "))) << parts[1].toStdString();
    EXPECT_GT(parts[1].size(), definitionFile.size() + 2);  // a reason follows the name
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(TQMBModule::gTQMBScriptDef, nullptr);
    // Nothing is left at the file's path after the failed write.
    EXPECT_FALSE(QFileInfo::exists(definitionFile));
}

TEST_F(TQMBModuleTest, AShippedTextThatIsNoDefinitionIsAReadError)
{
    QTemporaryDir resources;
    ASSERT_TRUE(resources.isValid());
    // Version 1.4 is refused by the reader (see kReadCases), so the shipped text itself is
    // unusable here.
    const QByteArray bad = "<highlightDefinition version=\"1.4\">\n\t<name>Later</name>\n</highlightDefinition>\n";
    ASSERT_TRUE(writeAll(resources.filePath(QStringLiteral("TQMBScript.txt")), bad));
    if (!useResourceFolder(resources.path()))
        GTEST_SKIP() << "needs its own process";

    EXPECT_FALSE(TQMBModule::Init());

    expectFailure(QStringLiteral("Read error defines..."));
    // The file is written from the shipped text first, so it holds the bad bytes even though
    // reading them fails.
    EXPECT_EQ(readAll(definitionFile), bad);  // the file is written before it is read
}

TEST_F(TQMBModuleTest, AMissingShippedTextLeavesAnEmptyFileAndIsAReadError)
{
    QTemporaryDir resources;  // holds no TQMBScript.txt
    ASSERT_TRUE(resources.isValid());
    if (!useResourceFolder(resources.path()))
        GTEST_SKIP() << "needs its own process";

    // The missing shipped text reads as empty, so an empty file is written and then refused.
    EXPECT_FALSE(TQMBModule::Init());

    expectFailure(QStringLiteral("Read error defines..."));
    EXPECT_TRUE(QFileInfo::exists(definitionFile));
    EXPECT_EQ(QFileInfo(definitionFile).size(), 0);
}

// ---- what the reader accepts ----

struct ReadCase {
    const char *what;
    const char *text;
    bool accepted;
    const char *name;  // the definition's name when accepted
};

// Gives gtest the case's description to print instead of the bytes of the struct.
void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.what;
}

// Each case is handed to InstallDefinition; `name` is checked only for accepted ones. Version
// 1.30, a missing version and a non-numeric one are accepted, while 1.31, 1.4 and 2 are refused.
const ReadCase kReadCases[] = {
    {"not XML", "MOVE(0,0)\n", false, ""},
    {"a pattern the engine rejects", "<highlightDefinition><name>A</name><contexts><highlightContext name=\"C\"><entryRegEx>MOVE(</entryRegEx></highlightContext></contexts></highlightDefinition>", false, ""},
    {"a symbol pattern the engine rejects", "<highlightDefinition><name>A</name><symbols><symbol type=\"L\"><entryRegEx>[a</entryRegEx></symbol></symbols></highlightDefinition>", false, ""},
    {"unclosed root", "<highlightDefinition version=\"1.3\"><name>A</name>", false, ""},
    {"another root", "<syntax version=\"1.3\"><name>A</name></syntax>", false, ""},
    {"comment before the root", "<!-- robot --><highlightDefinition><name>A</name></highlightDefinition>", false, ""},
    {"doctype before the root", "<!DOCTYPE highlightDefinition><highlightDefinition><name>A</name></highlightDefinition>", false, ""},
    {"version 1.4", "<highlightDefinition version=\"1.4\"><name>A</name></highlightDefinition>", false, ""},
    {"version 1.31", "<highlightDefinition version=\"1.31\"><name>A</name></highlightDefinition>", false, ""},
    {"version 2", "<highlightDefinition version=\"2\"><name>A</name></highlightDefinition>", false, ""},
    {"empty name", "<highlightDefinition><name></name></highlightDefinition>", false, ""},
    {"blank name", "<highlightDefinition><name>  </name></highlightDefinition>", false, ""},
    {"empty marker", "<highlightDefinition><blockStartMarker indent=\"1\"/></highlightDefinition>", false, ""},
    {"empty placeholders", "<highlightDefinition><placeholders/></highlightDefinition>", false, ""},
    {"empty symbol pattern", "<highlightDefinition><symbols><symbol type=\"Label\"><entryRegEx/></symbol></symbols></highlightDefinition>", false, ""},
    {"empty entry pattern", "<highlightDefinition><contexts><highlightContext name=\"C\"><entryRegEx/></highlightContext></contexts></highlightDefinition>", false, ""},
    {"empty keyword", "<highlightDefinition><contexts><highlightContext name=\"C\"><keywords><string>MOVE</string><string/></keywords></highlightContext></contexts></highlightDefinition>", false, ""},
    {"empty keyword of a nested context", "<highlightDefinition><contexts><highlightContext name=\"C\"><highlightContext name=\"D\"><regExes><string/></regExes></highlightContext></highlightContext></contexts></highlightDefinition>", false, ""},
    {"text as a keyword list entry", "<highlightDefinition><contexts><highlightContext><keywords>MOVE</keywords></highlightContext></contexts></highlightDefinition>", false, ""},
    {"version 1.3 with a declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<highlightDefinition version=\"1.3\">\n\t<name>Robot</name>\n</highlightDefinition>\n", true, "Robot"},
    {"UTF-8 whatever the declaration names", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><highlightDefinition><name>\xc3\x9c" "bung \xe6\xad\xa9\xe8\xa1\x8c</name></highlightDefinition>", true, "\xc3\x9c" "bung \xe6\xad\xa9\xe8\xa1\x8c"},
    {"version 1.30", "<highlightDefinition version=\"1.30\"><name>A</name></highlightDefinition>", true, "A"},
    {"no version", "<highlightDefinition><name>A</name></highlightDefinition>", true, "A"},
    {"non-numeric version", "<highlightDefinition version=\"new\"><name>A</name></highlightDefinition>", true, "A"},
    {"root and names in other letter case", "<HIGHLIGHTDEFINITION><Name>A</Name></HIGHLIGHTDEFINITION>", true, "A"},
    {"root alone", "<highlightDefinition/>", true, ""},
    {"CR LF line ends", "<highlightDefinition>\r\n\t<name>A</name>\r\n</highlightDefinition>\r\n", true, "A"},
    {"comments inside", "<highlightDefinition><!-- c --><name>A</name><symbols><!-- c --></symbols><contexts><!-- c --><highlightContext name=\"C\"><!-- c --><keywords><!-- c --><string>MOVE</string></keywords></highlightContext></contexts></highlightDefinition>", true, "A"},
    {"unknown elements and attributes", "<highlightDefinition colour=\"red\"><author/><name>A</name><contexts><highlightContext name=\"C\" shade=\"1\"><notes/></highlightContext></contexts></highlightDefinition>", true, "A"},
    {"keywords with any child name", "<highlightDefinition><contexts><highlightContext><keywords><word>MOVE</word></keywords></highlightContext></contexts></highlightDefinition>", true, ""},
    {"markers, symbols and placeholders", "<highlightDefinition><name>A</name><blockStartMarker indent=\"1\" newstate=\"\">x</blockStartMarker><blockEndMarker condition=\"s\">y</blockEndMarker><lineContinuationMarker indent=\"2\">z</lineContinuationMarker><symbols><symbol type=\"Label\"><entryRegEx>:\\w+</entryRegEx></symbol><symbol/></symbols><placeholders>&lt;#(.*?)#&gt;</placeholders></highlightDefinition>", true, "A"},
    {"name after the contexts, last one wins", "<highlightDefinition><name>A</name><contexts/><name>B</name></highlightDefinition>", true, "B"},
};

class ReadDefinitionTest : public TQMBModuleTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadDefinitionTest, InstallsOrRefuses)
{
    const ReadCase &c = GetParam();
    const QByteArray text(c.text);

    EXPECT_EQ(TQMBModule::InstallDefinition(text), c.accepted);

    // Accepted or not, the text is written to the definition file unchanged.
    EXPECT_EQ(readAll(definitionFile), text);
    if (c.accepted) {
        ASSERT_NE(TQMBModule::gTQMBScriptDef, nullptr);
        EXPECT_EQ(TQMBModule::gTQMBScriptDef->Name(), QString::fromUtf8(c.name));
        EXPECT_EQ(beeps(), 0);
        EXPECT_TRUE(messages.isEmpty());
    } else {
        expectFailure(QStringLiteral("Read error defines..."));
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, ReadDefinitionTest, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase> &info) {
                             QString name = QString::fromLatin1(info.param.what);
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
                             return name.toStdString();
                         });

TEST_F(TQMBModuleTest, AFailureAfterASuccessDropsTheDefinition)
{
    ASSERT_TRUE(TQMBModule::InstallDefinition("<highlightDefinition><name>A</name></highlightDefinition>"));
    ASSERT_NE(TQMBModule::gTQMBScriptDef, nullptr);

    // The refused text does not leave the earlier definition in place: the global is cleared.
    EXPECT_FALSE(TQMBModule::InstallDefinition("<highlightDefinition version=\"9\"/>"));

    expectFailure(QStringLiteral("Read error defines..."));
}

// ---- the shipped definition ----

struct Context {
    QString name, color, pattern;
    bool bold = false, italic = false;
};

// What the test reads from the shipped XML: the contexts element's attributes, each top-level
// context, all keywords of all contexts together, and the symbols.
struct Shipped {
    QString caseSensitive, defaultColor;
    std::vector<Context> contexts;
    QStringList keywords, symbolTypes, symbolPatterns;
    bool hasMarkersOrPlaceholders = false;
};

// The pattern the definition searches a top-level context with: its start pattern, else
// its entry pattern, else its keywords as whole words, else its patterns.
QString searchPattern(const QString &start, const QString &entry, const QStringList &keywords,
                      const QStringList &patterns)
{
    // For example keywords MOVE and JUMP with no start or entry pattern give \b(MOVE|JUMP)\b;
    // patterns a and b give (a|b).
    if (!start.isEmpty())
        return start;
    if (!entry.isEmpty())
        return entry;
    if (!keywords.isEmpty())
        return QStringLiteral("\\b(") + keywords.join(QLatin1Char('|')) + QStringLiteral(")\\b");
    if (!patterns.isEmpty())
        return QLatin1Char('(') + patterns.join(QLatin1Char('|')) + QLatin1Char(')');
    return {};
}

Shipped readShipped(const QByteArray &text)
{
    Shipped shipped;
    QXmlStreamReader xml(text);
    Context context;
    QString start, entry;
    QStringList keywords, patterns;
    // Not cleared when a list ends; each string element goes to whichever list was entered last.
    QString list;  // "keywords" or "regExes" while inside one
    // Counts open elements; highlightDefinition, contexts and highlightContext make a top-level
    // context depth 3.
    int depth = 0;
    bool inSymbol = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QString name = xml.name().toString();
            const auto attributes = xml.attributes();
            if (name == QLatin1String("contexts")) {
                shipped.caseSensitive = attributes.value(QLatin1String("caseSensitive")).toString();
                shipped.defaultColor = attributes.value(QLatin1String("defaultColor")).toString();
            } else if (name == QLatin1String("highlightContext")) {
                EXPECT_EQ(depth, 3) << "nested contexts are not expected in the shipped text";
                context = Context{attributes.value(QLatin1String("name")).toString(),
                                  attributes.value(QLatin1String("highlightColor")).toString(), {},
                                  attributes.value(QLatin1String("bold")) == QLatin1String("true"),
                                  attributes.value(QLatin1String("italic")) == QLatin1String("true")};
                start.clear();
                entry.clear();
                keywords.clear();
                patterns.clear();
            } else if (name == QLatin1String("keywords") || name == QLatin1String("regExes")) {
                list = name;
            } else if (name == QLatin1String("string")) {
                (list == QLatin1String("keywords") ? keywords : patterns) << xml.readElementText();
                // readElementText consumes the element's end token, so the EndElement branch never
                // sees it and the depth is lowered here.
                --depth;
            } else if (name == QLatin1String("startRegEx")) {
                start = xml.readElementText();
                --depth;
            } else if (name == QLatin1String("entryRegEx") && inSymbol) {
                shipped.symbolPatterns << xml.readElementText();
                --depth;
            } else if (name == QLatin1String("entryRegEx")) {
                entry = xml.readElementText();
                --depth;
            } else if (name == QLatin1String("symbol")) {
                inSymbol = true;
                shipped.symbolTypes << attributes.value(QLatin1String("type")).toString();
            } else if (name.contains(QLatin1String("Marker")) || name == QLatin1String("placeholders")) {
                shipped.hasMarkersOrPlaceholders = true;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (xml.name() == QLatin1String("symbol"))
                inSymbol = false;
            // The context is complete only at its end tag, when all its patterns and keywords have
            // been read.
            if (xml.name() == QLatin1String("highlightContext")) {
                context.pattern = searchPattern(start, entry, keywords, patterns);
                shipped.contexts.push_back(context);
                shipped.keywords << keywords;
            }
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return shipped;
}

// Capturing groups as the definition counts them when it joins patterns: "(" opens one
// unless escaped, inside a character class, or followed by "?".
int countGroups(const QString &pattern)
{
    // classJustOpened makes a "]" straight after "[" part of the class, as in []], instead of
    // closing it.
    bool escaped = false, inClass = false, classJustOpened = false;
    int count = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // For example \((a)[(] counts 1: the escaped "(" and the "(" in the class are skipped;
        // (?:x) would add none.
        if (c == QLatin1Char('\\')) {
            escaped = true;
            classJustOpened = false;
        } else if (c == QLatin1Char('(')) {
            if (!inClass && !escaped && (i + 1 >= pattern.size() || pattern.at(i + 1) != QLatin1Char('?')))
                ++count;
            escaped = false;
            classJustOpened = false;
        } else if (c == QLatin1Char('[')) {
            if (inClass || escaped) {
                escaped = false;
                classJustOpened = false;
            } else {
                inClass = true;
                classJustOpened = true;
            }
        } else if (c == QLatin1Char(']')) {
            if (!classJustOpened)
                inClass = false;
            classJustOpened = false;
        } else {
            escaped = false;
            classJustOpened = false;
        }
    }
    return count;
}

// The definition's combined search: the whitespace context first, then every context in
// document order, each in a group of its own; a match belongs to the context of the first
// group that holds the whole match.
class CombinedSearch {
public:
    explicit CombinedSearch(const std::vector<Context> &contexts)
    {
        // Whitespace takes group 1; its own pattern has one more capturing group, so the first
        // context's group is 3.
        add(QStringLiteral("whitespace"), QStringLiteral("([ ]|\\t|\\x0A|(?:\\x0D\\x0A?))"));
        for (const Context &c : contexts)
            add(c.name, c.pattern);
        // Letter case is ignored and "." also matches line ends.
        regex.setPatternOptions(QRegularExpression::CaseInsensitiveOption
                                | QRegularExpression::DotMatchesEverythingOption);
        regex.setPattern(pattern);
    }

    bool isValid() const { return regex.isValid(); }

    // (text, context) of every match in the line but whitespace.
    std::vector<std::pair<QString, QString>> tokens(const QString &line) const
    {
        std::vector<std::pair<QString, QString>> out;
        // Adds a line end after the line, so patterns that stop at a line end find one; the added
        // characters match as whitespace and are dropped.
        const QString text = line + QStringLiteral("\n\r");
        qsizetype pos = 0;
        while (pos < text.size()) {
            const QRegularExpressionMatch m = regex.match(text, pos);
            if (!m.hasMatch())
                break;
            const QString whole = m.captured(0);
            QString owner = QStringLiteral("?");
            // The first group whose text equals the whole match decides; a context's own group
            // comes before its inner groups. Any other match is labelled "?".
            for (int g = 1; g <= m.lastCapturedIndex(); ++g) {
                if (m.captured(g) == whole) {
                    const auto it = std::find(groupOf.begin(), groupOf.end(), g);
                    if (it != groupOf.end())
                        owner = names.at(it - groupOf.begin());
                    break;
                }
            }
            if (owner != QLatin1String("whitespace"))
                out.emplace_back(whole, owner);
            // An empty match moves on by one character, so the loop always advances.
            pos = m.capturedEnd(0) > pos ? m.capturedEnd(0) : pos + 1;
        }
        return out;
    }

private:
    void add(const QString &name, const QString &contextPattern)
    {
        names << name;
        // Records the number of the group that wraps this context, then adds the context's own
        // groups so the next context gets the right number.
        groupOf.push_back(++count);
        if (!pattern.isEmpty())
            pattern += QLatin1Char('|');
        pattern += QLatin1Char('(') + contextPattern + QLatin1Char(')');
        count += countGroups(contextPattern);
    }

    QStringList names;
    std::vector<int> groupOf;
    int count = 0;
    QString pattern;
    QRegularExpression regex;
};

class ShippedDefinitionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        text = shippedText();
        ASSERT_FALSE(text.isEmpty()) << "no TQMBScript.txt in " << kShippedFolder.toStdString();
        shipped = readShipped(text);
    }

    QByteArray text;
    Shipped shipped;
};

TEST_F(ShippedDefinitionTest, IsAPlainTextDefinitionTheReaderAccepts)
{
    // Only printable ASCII, tabs and line feeds are allowed; a carriage return fails the check.
    for (char c : text)
        ASSERT_TRUE(c == '\n' || c == '\t' || (c >= 0x20 && c < 0x7f)) << "byte " << int(uint8_t(c));

    HighlightDefinition def;
    ASSERT_TRUE(def.LoadFromXmlText(QString::fromUtf8(text)));
    // The reader accepts the text and takes the name TQMBScript from it.
    EXPECT_EQ(def.Name(), QStringLiteral("TQMBScript"));
    EXPECT_EQ(shipped.caseSensitive, QStringLiteral("no"));  // the compiler ignores letter case
    EXPECT_EQ(shipped.defaultColor, QStringLiteral("#000000"));
    // The language has no blocks and no template placeholders.
    EXPECT_FALSE(shipped.hasMarkersOrPlaceholders);
}

TEST_F(ShippedDefinitionTest, HoldsEveryStatementOfTheCompiler)
{
    const char *const statements[] = {
        "CALL", "FJUMP", "GETSVSTATUS", "HOMEPOS", "HOMESET", "IRTX", "JUMP", "JUMPIF",
        "MOTORSPEED", "MOTIONCALL", "MOVE", "POWER", "RETURN", "SDREAD", "SDWRITE", "SOUND",
        "SVREAD", "TORQUESET", "WAIT", "INPUTD", "INPUTADC", "and", "or", "exor",
    };
    for (const char *statement : statements)
        EXPECT_TRUE(shipped.keywords.contains(QLatin1String(statement))) << statement;
    // removeDuplicates returns how many it removed, so 0 means no keyword appears in two places.
    EXPECT_EQ(shipped.keywords.removeDuplicates(), 0);
}

TEST_F(ShippedDefinitionTest, ColoursAreReadableOnAWhitePage)
{
    ASSERT_FALSE(shipped.contexts.empty());
    QStringList names;
    for (const Context &c : shipped.contexts) {
        SCOPED_TRACE(c.name.toStdString());
        names << c.name;
        // Each colour must be written as # with six upper-case hex digits.
        ASSERT_TRUE(QRegularExpression(QStringLiteral("^#[0-9A-F]{6}$")).match(c.color).hasMatch())
            << c.color.toStdString();
        // Contrast against white of at least 4.5 : 1.
        auto linear = [](int v) {
            const double s = v / 255.0;
            // Converts a channel from 0 to 255 to its linear light value before weighting.
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        const int rgb = c.color.mid(1).toInt(nullptr, 16);
        const double luminance = 0.2126 * linear((rgb >> 16) & 0xff)
                               + 0.7152 * linear((rgb >> 8) & 0xff) + 0.0722 * linear(rgb & 0xff);
        // White has luminance 1, so the ratio is 1.05 over the colour's luminance plus 0.05: black
        // gives 1.05/0.05 = 21, far above 4.5.
        EXPECT_GE(1.05 / (luminance + 0.05), 4.5) << c.color.toStdString();
    }
    // Context names must be unique.
    EXPECT_EQ(names.removeDuplicates(), 0);
}

TEST_F(ShippedDefinitionTest, PatternsCountTheirGroupsAsTheEngineDoes)
{
    // A miscounted group would tie every later context's matches to the wrong context.
    for (const Context &c : shipped.contexts) {
        SCOPED_TRACE(c.name.toStdString());
        const QRegularExpression regex(c.pattern);
        ASSERT_TRUE(regex.isValid()) << regex.errorString().toStdString();
        EXPECT_EQ(countGroups(c.pattern), regex.captureCount());
    }
    for (const QString &symbol : shipped.symbolPatterns) {
        const QRegularExpression regex(symbol);
        ASSERT_TRUE(regex.isValid()) << regex.errorString().toStdString();
        EXPECT_EQ(countGroups(symbol), regex.captureCount());
    }
}

TEST_F(ShippedDefinitionTest, ColoursEachPartOfALineByItsKind)
{
    using Tokens = std::vector<std::pair<QString, QString>>;
    // Searches as the definition does, with every shipped context in document order.
    const CombinedSearch search(shipped.contexts);
    ASSERT_TRUE(search.isValid());
    struct Case {
        const char *line;
        Tokens expected;
    };
    const Case cases[] = {
        {"MOVE(100,-200,X,V05,R01,760) ;walk: step",
         {{"MOVE", "Motion"}, {"100", "Number"}, {"-", "Operator"}, {"200", "Number"},
          {"V05", "Variable"}, {"R01", "Servo"}, {"760", "Number"}, {";walk: step", "Comment"}}},
        {"move ( 0 , x )", {{"move", "Motion"}, {"0", "Number"}}},
        {"HOMESET(1500,1500)", {{"HOMESET", "Motion"}, {"1500", "Number"}, {"1500", "Number"}}},
        {"HOMEPOS", {{"HOMEPOS", "Motion"}}},
        {"MOTORSPEED(1)", {{"MOTORSPEED", "Motion"}, {"1", "Number"}}},
        {"POWER", {{"POWER", "Motion"}}},
        {"TORQUESET", {{"TORQUESET", "Motion"}}},
        {"MOTIONCALL(3)", {{"MOTIONCALL", "Motion"}, {"3", "Number"}}},
        {":LOOP", {{":LOOP", "Label"}}},
        {"  :WALK ;start", {{":WALK", "Label"}, {";start", "Comment"}}},
        {"JUMP(LOOP)", {{"JUMP", "Flow"}}},
        {"JUMPIF(V01,>=,10,LOOP)",
         {{"JUMPIF", "Flow"}, {"V01", "Variable"}, {">=", "Operator"}, {"10", "Number"}}},
        {"JUMPIF(v1,#,R24,END)",
         {{"JUMPIF", "Flow"}, {"v1", "Variable"}, {"#", "Operator"}, {"R24", "Servo"}}},
        {"CALL(WALK)", {{"CALL", "Flow"}}},
        {"RETURN", {{"RETURN", "Flow"}}},
        {"wait(200)", {{"wait", "Flow"}, {"200", "Number"}}},
        {"FJUMP", {{"FJUMP", "Flow"}}},
        {"SOUND", {{"SOUND", "Device"}}},
        {"SVREAD", {{"SVREAD", "Device"}}},
        {"GETSVSTATUS(23)", {{"GETSVSTATUS", "Device"}, {"23", "Number"}}},
        {"IRTX", {{"IRTX", "Device"}}},
        {"SDWRITE", {{"SDWRITE", "Device"}}},
        {"SDREAD", {{"SDREAD", "Device"}}},
        {"V10=INPUTD", {{"V10", "Variable"}, {"=", "Operator"}, {"INPUTD", "Device"}}},
        {"V10=INPUTADC(V03)",
         {{"V10", "Variable"}, {"=", "Operator"}, {"INPUTADC", "Device"}, {"V03", "Variable"}}},
        {"V05=V01 exor V02*3",
         {{"V05", "Variable"}, {"=", "Operator"}, {"V01", "Variable"}, {"exor", "Logic"},
          {"V02", "Variable"}, {"*", "Operator"}, {"3", "Number"}}},
        {"V05=V01 OR V02", {{"V05", "Variable"}, {"=", "Operator"}, {"V01", "Variable"},
                            {"OR", "Logic"}, {"V02", "Variable"}}},
        {"(N399=0-5", {{"(N399", "Variable"}, {"=", "Operator"}, {"0", "Number"},
                       {"-", "Operator"}, {"5", "Number"}}},
        {"(V12)=1", {{"(V12)", "Variable"}, {"=", "Operator"}, {"1", "Number"}}},
        {"V01=V02+(N5)", {{"V01", "Variable"}, {"=", "Operator"}, {"V02", "Variable"},
                          {"+", "Operator"}, {"(N5)", "Variable"}}},
        {"; MOVE(1) V01 :X", {{"; MOVE(1) V01 :X", "Comment"}}},
        {"MOVEMENT JUMPING V01X", {}},  // no keyword inside a longer word
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const Tokens got = search.tokens(QString::fromUtf8(c.line));
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, c.expected[i].first);
            EXPECT_EQ(got[i].second, c.expected[i].second) << got[i].first.toStdString();
        }
    }
}

TEST_F(ShippedDefinitionTest, LabelsAreTheDocumentSymbols)
{
    // Exactly one symbol pattern, of type Label.
    ASSERT_EQ(shipped.symbolPatterns.size(), 1);
    EXPECT_EQ(shipped.symbolTypes, QStringList{QStringLiteral("Label")});
    // Symbol searches keep the engine's defaults: letter case ignored, "." stops at line ends.
    const QRegularExpression symbol(shipped.symbolPatterns.front(),
                                    QRegularExpression::CaseInsensitiveOption);
    struct Case {
        const char *line;  // as the editor hands it over: its line end included
        const char *name;  // the symbol's name, blanks trimmed; "" for none
    } const cases[] = {
        {":LOOP\n", ":LOOP"},
        {"\t :walk ;first step\r\n", ":walk"},
        {":GYROON\n", ":GYROON"},
        {":END(2)\n", ":END(2)"},  // the compiler's label name runs up to a blank or ";"
        {";see:LOOP\n", ""},       // a colon inside a comment declares nothing
        {"JUMP(LOOP)\n", ""},
        {"MOVE(1):X\n", ""},
        {":\n", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const QRegularExpressionMatch m = symbol.match(QString::fromUtf8(c.line));
        // The captured text is trimmed before comparing; no match is compared as an empty name.
        EXPECT_EQ(m.hasMatch() ? m.captured().trimmed() : QString(), QString::fromUtf8(c.name));
    }
}

} // namespace
