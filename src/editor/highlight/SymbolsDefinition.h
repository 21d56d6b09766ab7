#pragma once
// A kind of document symbol (labels, for the robot language) and one symbol found in the
// text.

#include <QString>
#include <cstdint>

namespace XmlTree {
struct Node;
struct OutElement;
}

class SymbolsDefinition {
public:
    virtual ~SymbolsDefinition() = default;

    const QString &EntryRegex() const { return mRegex; }
    void EntryRegex(const QString &pattern) { mRegex = pattern; }
    const QString &Type() const { return mType; }
    void Type(const QString &type) { mType = type; }

    virtual void appendToXMLNode(XmlTree::OutElement &parent) const;
    // Throws XmlTree::ReadError for an entryRegEx element without content.
    virtual void loadFromXmlNode(const XmlTree::Node &node);

private:
    QString mRegex;
    QString mType;
};

class DocumentSymbol {
public:
    DocumentSymbol(const QString &name, int32_t offset, const QString &type) : Name(name), Offset(offset), Type(type) {}
    virtual ~DocumentSymbol() = default;

    QString Name;    // blanks trimmed
    int32_t Offset;  // of the match's first character: in its line, or in the text
    QString Type;
};
