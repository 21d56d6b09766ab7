/*
 * Reads XML text into a Node tree and writes an OutElement tree back as indented XML. parse keeps
 * a stack of open elements, and the element on top receives each new node; a document node stays
 * at the bottom of that stack. serialise writes the declaration by hand, then write recurses
 * through the elements, adding one tab per level.
 */
#include "editor/highlight/XmlTree.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace XmlTree {

bool Node::is(const char *elementName) const
{
    return kind == Element && name.compare(QLatin1String(elementName), Qt::CaseInsensitive) == 0;
}

bool Node::hasAttribute(const char *attribute) const
{
    return attributes.hasAttribute(QLatin1String(attribute));
}

QString Node::attribute(const char *attributeName) const
{
    return attributes.value(QLatin1String(attributeName)).toString();
}

std::unique_ptr<Node> parse(const QString &text)
{
    QXmlStreamReader xml(text);
    xml.setNamespaceProcessing(false);
    auto document = std::make_unique<Node>();
    // The document node sits at the bottom, so top-level elements and comments become its
    // children.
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
            // DTDs, processing instructions and entity references become Other nodes with an empty
            // value, so they still count when a reader takes a node's first child.
            open.back()->children.push_back(std::make_unique<Node>());
            break;
        default:  // the XML declaration, start and end of document
            break;
        }
    }
    // Any parse error discards the whole tree, however much of it was built.
    if (xml.hasError())
        return nullptr;
    return document;
}

QString firstChildValue(const Node &node)
{
    if (node.children.empty())
        throw ReadError();
    // When the first child is an element, the value is empty.
    return node.children.front()->value;
}

namespace {

void write(QXmlStreamWriter &xml, const OutElement &element, int depth)
{
    // Each element starts on a new line; so does the root at depth 0, which puts it on the line
    // after the declaration.
    const QString indent = QLatin1Char('\n') + QString(depth, QLatin1Char('\t'));
    xml.writeCharacters(indent);
    xml.writeStartElement(element.name);
    for (const auto &[key, value] : element.attributes)
        xml.writeAttribute(key, value);
    if (element.hasText)
        xml.writeCharacters(element.text);
    for (const auto &child : element.children)
        write(xml, *child, depth + 1);
    // Without closingIndent the end tag follows the text or the last child directly.
    if (element.closingIndent)
        xml.writeCharacters(indent);
    xml.writeEndElement();
}

} // namespace

QString serialise(const OutElement &root)
{
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    {
        // Auto-formatting stays off because write lays out every line break and tab itself; the
        // writer's scope ends before the final newline is appended.
        QXmlStreamWriter xml(&out);
        xml.setAutoFormatting(false);
        write(xml, root, 0);
    }
    out += QLatin1Char('\n');
    return out;
}

} // namespace XmlTree
