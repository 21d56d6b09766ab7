#pragma once
// The small document tree that the definition reader walks ("the element's first child
// node", "each child node in order"), and the writer's element builder that lays a
// definition out one element per line with tab indentation. Internal to this library.

#include <QString>
#include <QXmlStreamAttributes>
#include <memory>
#include <utility>
#include <vector>

namespace XmlTree {

struct Node {
    enum Kind { Element, Text, Comment, Other };
    Kind kind = Other;
    QString name;  // elements
    QXmlStreamAttributes attributes;
    QString value;  // text and comments; empty for elements
    std::vector<std::unique_ptr<Node>> children;

    // Element names compare without regard to letter case.
    bool is(const char *elementName) const;
    bool hasAttribute(const char *attribute) const;
    // "" when absent; attribute names compare exactly.
    QString attribute(const char *attribute) const;
};

// Whitespace-only text is dropped, so the writer's indentation never shows up as nodes;
// the XML declaration is no node. nullptr for text that is not well-formed XML.
std::unique_ptr<Node> parse(const QString &text);

// The value of a node's first child node; throws ReadError when it has none.
QString firstChildValue(const Node &node);

struct ReadError {};

// One element to write: attributes in the order set, then either text or children.
struct OutElement {
    explicit OutElement(QString n) : name(std::move(n)) {}
    OutElement &attr(const QString &key, const QString &value)
    {
        attributes.emplace_back(key, value);
        return *this;
    }
    OutElement &child(const QString &childName)
    {
        children.push_back(std::make_unique<OutElement>(childName));
        return *children.back();
    }
    OutElement &textChild(const QString &childName, const QString &value)
    {
        OutElement &c = child(childName);
        c.text = value;
        c.hasText = true;
        return c;
    }

    QString name;
    std::vector<std::pair<QString, QString>> attributes;
    QString text;
    bool hasText = false;
    // The closing tag stands on a line of its own at the element's depth.
    bool closingIndent = false;
    std::vector<std::unique_ptr<OutElement>> children;
};

// An XML declaration, then each element on a new line after depth tabs; LF line ends.
QString serialise(const OutElement &root);

} // namespace XmlTree
