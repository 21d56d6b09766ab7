#include "editor/highlight/TQMBModule.h"

#include "app/Resources.h"
#include "platform/Ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <memory>
#include <vector>

namespace TQMBModule {

std::shared_ptr<const ScriptDefinition> gTQMBScriptDef;

namespace {

const QString kInitError = QStringLiteral("Init error defines...");
const QString kReadError = QStringLiteral("Read error defines...");

// A small document tree, so the reader can ask the questions it is written around
// ("the element's first child node", "each child node in order").
struct Node {
    enum Kind { Element, Text, Comment, Other };
    Kind kind = Other;
    QString name;                 // elements
    QXmlStreamAttributes attributes;
    QString value;                // text and comments
    std::vector<std::unique_ptr<Node>> children;
};

bool nameIs(const Node &node, const char *name)
{
    return node.kind == Node::Element
        && node.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Parses the whole text. Text that is only whitespace is dropped, so the writer's
// indentation never shows up as nodes. Returns nullptr for text that is not well-formed.
std::unique_ptr<Node> parseDocument(const QString &text)
{
    QXmlStreamReader xml(text);
    xml.setNamespaceProcessing(false);
    auto document = std::make_unique<Node>();
    std::vector<Node *> open{document.get()};
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            auto element = std::make_unique<Node>();
            element->kind = Node::Element;
            element->name = xml.qualifiedName().toString();
            element->attributes = xml.attributes();
            Node *raw = element.get();
            open.back()->children.push_back(std::move(element));
            open.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (!xml.isWhitespace()) {
                auto node = std::make_unique<Node>();
                node->kind = Node::Text;
                node->value = xml.text().toString();
                open.back()->children.push_back(std::move(node));
            }
            break;
        case QXmlStreamReader::Comment: {
            auto node = std::make_unique<Node>();
            node->kind = Node::Comment;
            node->value = xml.text().toString();
            open.back()->children.push_back(std::move(node));
            break;
        }
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::EntityReference:
            open.back()->children.push_back(std::make_unique<Node>());
            break;
        default:  // the XML declaration, start and end of document
            break;
        }
    }
    if (xml.hasError())
        return nullptr;
    return document;
}

// The value of a node's first child node; false when the node has no child.
bool firstChildValue(const Node &node, QString *value = nullptr)
{
    if (node.children.empty())
        return false;
    if (value)
        *value = node.children.front()->value;
    return true;
}

// The number a text begins with, 0 when it begins with none.
double leadingNumber(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*[-+]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:[eE][-+]?\\d+)?"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured().trimmed().toDouble() : 0.0;
}

bool readContext(const Node &context)
{
    for (const auto &child : context.children) {
        if (nameIs(*child, "startRegEx") || nameIs(*child, "endRegEx")
            || nameIs(*child, "entryRegEx")) {
            if (!firstChildValue(*child))
                return false;
        } else if (nameIs(*child, "keywords") || nameIs(*child, "regExes")) {
            for (const auto &entry : child->children) {
                if (entry->kind != Node::Comment && !firstChildValue(*entry))
                    return false;
            }
        } else if (nameIs(*child, "highlightContext")) {
            if (!readContext(*child))
                return false;
        }
    }
    return true;
}

bool readSymbols(const Node &symbols)
{
    for (const auto &symbol : symbols.children) {
        if (!nameIs(*symbol, "symbol"))
            continue;
        for (const auto &child : symbol->children) {
            if (nameIs(*child, "entryRegEx") && !firstChildValue(*child))
                return false;
        }
    }
    return true;
}

bool readRootChild(const Node &child, ScriptDefinition &def)
{
    if (nameIs(child, "name"))
        return firstChildValue(child, &def.Name);
    if (nameIs(child, "blockStartMarker") || nameIs(child, "blockEndMarker")
        || nameIs(child, "lineContinuationMarker") || nameIs(child, "placeholders"))
        return firstChildValue(child);
    if (nameIs(child, "symbols"))
        return readSymbols(child);
    if (nameIs(child, "contexts")) {
        // Only elements become contexts: a comment here would otherwise turn into an
        // empty context whose pattern matches everywhere.
        for (const auto &context : child.children) {
            if (context->kind == Node::Element && !readContext(*context))
                return false;
        }
    }
    return true;
}

bool writeDefinitionFile(const QString &path, const QByteArray &definitionText)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(definitionText) != definitionText.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool fail(const QString &message)
{
    gTQMBScriptDef.reset();
    Platform::beep();
    Platform::message(message);
    return false;
}

} // namespace

QString DefinitionFilePath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return {};
    return config + QStringLiteral("/Talvesk Utilities/VORTABIN/QKEditor.xml");
}

bool ReadDefinition(const QString &text, ScriptDefinition &def)
{
    const std::unique_ptr<Node> document = parseDocument(text);
    if (!document || document->children.empty())
        return false;
    const Node &root = *document->children.front();
    if (!nameIs(root, "highlightDefinition"))
        return false;
    if (leadingNumber(root.attributes.value(QLatin1String("version")).toString()) > 1.3)
        return false;

    ScriptDefinition read;
    for (const auto &child : root.children) {
        if (!readRootChild(*child, read))
            return false;
    }
    read.text = text;
    def = std::move(read);
    return true;
}

bool InstallDefinition(const QByteArray &definitionText)
{
    const QString path = DefinitionFilePath();
    if (!path.isEmpty()) {
        // The folders' results are not checked: writing the file below tells whether
        // there is a place for it.
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (QFileInfo::exists(path))
            QFile::remove(path);
    }
    if (!writeDefinitionFile(path, definitionText))
        return fail(kInitError);

    // Always load what is on disk, never the resource text directly.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(kReadError);
    const QString text = QString::fromUtf8(file.readAll());
    file.close();

    auto def = std::make_shared<ScriptDefinition>();
    if (!ReadDefinition(text, *def))
        return fail(kReadError);
    gTQMBScriptDef = std::move(def);
    return true;
}

bool Init()
{
    return InstallDefinition(Resources::TQMBScript());
}

} // namespace TQMBModule
