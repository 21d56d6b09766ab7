#pragma once
// The completion vocabulary: a compressed prefix tree (radix tree). Each node adds a piece of
// text (Key) to its parent's full key; a word ends at a node that is not intermediate, or at
// an empty-key child of a node that a later word split. "word.member" keys go into a member
// trie hung on the node of the word, so "word.m" completes that word's members.
//
// Every comparison ignores letter case (a typed "mo" finds "MOVE"); words come back in the
// case they were stored in. Lengths and cuts count QChars.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class PaTrie;

class PaTrieNode {
public:
    PaTrieNode() = default;
    PaTrieNode(const QString &key, const QVariant &value) : Data(value), Key(key) {}
    PaTrieNode(const PaTrieNode &) = delete;
    PaTrieNode &operator=(const PaTrieNode &) = delete;
    ~PaTrieNode();

    // Inserts key (relative to this node's full key); the node where it ends.
    PaTrieNode *addKey(const QString &key, const QVariant &value);
    // The node the prefix (relative to this node) leads to, or nullptr; path gets the keys of
    // the nodes passed on the way, so it ends as the full key of the found node's parent.
    PaTrieNode *findNode(const QString &prefix, QString &path);
    // Cuts this node's key after commonLength characters and adds key (as seen from this
    // node's parent) beside the old rest; the node of the added key.
    PaTrieNode *splitNode(const QString &key, const QVariant &value, int commonLength);
    // Appends every word at or below this node, each preceded by path.
    void subnodePaths(const QString &path, QStringList &words);

    bool isIntermediate() const { return intermediateNode; }
    const std::vector<std::unique_ptr<PaTrieNode>> &SubNodes() const { return mSubNodes; }

    QVariant Data;
    QString Key;
    std::unique_ptr<PaTrie> KeyMembers;

private:
    PaTrieNode *appendNewNode(const QString &key, const QVariant &value);
    // The child sharing the most leading characters with key (the first among equals), or
    // -1 when none shares any; n gets the count.
    int bestChild(const QString &key, int &n) const;
    void sortChildren();

    bool intermediateNode = false;
    QStringList Keys;  // first character of each child's key, in SubNodes order
    bool sortedNodes = false;
    std::vector<std::unique_ptr<PaTrieNode>> mSubNodes;
};

class PaTrie {
public:
    PaTrie();
    PaTrie(const PaTrie &) = delete;
    PaTrie &operator=(const PaTrie &) = delete;

    // Stores key with value; the node where the word ends (in the member trie for a dotted
    // key), nullptr for an empty key, which stores nothing.
    PaTrieNode *addKey(const QString &key, const QVariant &value = QVariant());
    // The stored words that begin with prefix, in character order, shorter before longer.
    // When the prefix leads into the tree, longestCommonPrefix becomes the full key of the
    // node reached (stored case); otherwise it is left as it was.
    QStringList wordsForPrefix(const QString &prefix, QString &longestCommonPrefix);

private:
    std::unique_ptr<PaTrieNode> Root;
};
