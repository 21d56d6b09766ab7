#include "editor/find/PaTrie.h"

#include "editor/control/AutocompleteOptions.h"

#include <algorithm>
#include <numeric>

PaTrieNode::~PaTrieNode() = default;

PaTrieNode *PaTrieNode::addKey(const QString &key, const QVariant &value)
{
    if (key.isEmpty()) {
        // A word that a split left on an empty-key child lives there: storing it again must
        // not list it a second time on this node.
        if (intermediateNode) {
            for (auto &child : mSubNodes) {
                if (child->Key.isEmpty()) {
                    child->Data = value;
                    return child.get();
                }
            }
        }
        Data = value;
        intermediateNode = false;
        return this;
    }
    int n = 0;
    const int i = bestChild(key, n);
    if (i < 0)
        return appendNewNode(key, value);
    PaTrieNode *child = mSubNodes[size_t(i)].get();
    if (child->Key.size() == n)
        return child->addKey(key.mid(n), value);
    return child->splitNode(key, value, n);
}

int PaTrieNode::bestChild(const QString &key, int &n) const
{
    int best = -1;
    n = 0;
    for (size_t i = 0; i < mSubNodes.size(); ++i) {
        const int count = EditFieldGlobals::LongestCommonPrefixIndex(mSubNodes[i]->Key, key);
        if (count > n) {
            n = count;
            best = int(i);
        }
    }
    return best;
}

PaTrieNode *PaTrieNode::appendNewNode(const QString &key, const QVariant &value)
{
    mSubNodes.push_back(std::make_unique<PaTrieNode>(key, value));
    Keys.append(key.left(1));
    sortedNodes = false;
    return mSubNodes.back().get();
}

PaTrieNode *PaTrieNode::splitNode(const QString &key, const QVariant &value, int commonLength)
{
    const QString common = Key.left(commonLength);
    auto movedNodes = std::move(mSubNodes);
    mSubNodes.clear();
    const QStringList movedKeys = Keys;
    Keys.clear();

    // The old rest keeps everything that hung on this node.
    PaTrieNode *lower = appendNewNode(Key.mid(commonLength), Data);
    lower->mSubNodes = std::move(movedNodes);
    lower->Keys = movedKeys;
    lower->intermediateNode = intermediateNode;
    lower->KeyMembers = std::move(KeyMembers);

    PaTrieNode *added = appendNewNode(key.mid(commonLength), value);
    Key = common;
    Data = QVariant();
    intermediateNode = true;
    return added;
}

PaTrieNode *PaTrieNode::findNode(const QString &prefix, QString &path)
{
    if (prefix.isEmpty())
        return this;
    int n = 0;
    const int i = bestChild(prefix, n);
    if (i < 0)
        return nullptr;
    PaTrieNode *child = mSubNodes[size_t(i)].get();
    // The prefix must run along the child's key as far as either goes.
    if (n < std::min(prefix.size(), child->Key.size()))
        return nullptr;
    path += Key;
    return child->findNode(prefix.mid(n), path);
}

void PaTrieNode::sortChildren()
{
    std::vector<size_t> order(mSubNodes.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        return QString::compare(Keys[qsizetype(a)], Keys[qsizetype(b)], Qt::CaseInsensitive) < 0;
    });
    std::vector<std::unique_ptr<PaTrieNode>> nodes;
    QStringList keys;
    for (size_t i : order) {
        nodes.push_back(std::move(mSubNodes[i]));
        keys.append(Keys[qsizetype(i)]);
    }
    mSubNodes = std::move(nodes);
    Keys = keys;
    sortedNodes = true;
}

void PaTrieNode::subnodePaths(const QString &path, QStringList &words)
{
    // Children are sorted once, on the first listing after they changed.
    if (!sortedNodes)
        sortChildren();
    const QString full = path + Key;
    if (!intermediateNode && !full.isEmpty())
        words.append(full);
    for (auto &child : mSubNodes)
        child->subnodePaths(full, words);
}

PaTrie::PaTrie() : Root(std::make_unique<PaTrieNode>()) {}

PaTrieNode *PaTrie::addKey(const QString &key, const QVariant &value)
{
    if (key.isEmpty())
        return nullptr;
    const qsizetype dot = key.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return Root->addKey(key, value);
    const QString head = key.left(dot);
    QString path;
    PaTrieNode *node = Root->findNode(head, path);
    // The members hang on the node whose full key is the head. A head that is only the
    // beginning of a longer word becomes a word of its own, so that lookups find its members.
    if (!node || QString::compare(path + node->Key, head, Qt::CaseInsensitive) != 0) {
        // Look again after adding: a split leaves the head's full key on the split node, not
        // on the empty-key child that holds the word.
        Root->addKey(head, QVariant());
        path.clear();
        node = Root->findNode(head, path);
    }
    if (!node->KeyMembers)
        node->KeyMembers = std::make_unique<PaTrie>();
    return node->KeyMembers->addKey(key.mid(dot + 1), value);
}

QStringList PaTrie::wordsForPrefix(const QString &prefix, QString &longestCommonPrefix)
{
    QStringList words;
    QString path;
    const qsizetype dot = prefix.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        PaTrieNode *node = Root->findNode(prefix, path);
        if (!node)
            return words;
        longestCommonPrefix = path + node->Key;
        node->subnodePaths(path, words);
        return words;
    }
    const QString head = prefix.left(dot);
    PaTrieNode *node = Root->findNode(head, path);
    if (!node || QString::compare(path + node->Key, head, Qt::CaseInsensitive) != 0 || !node->KeyMembers)
        return words;
    return node->KeyMembers->wordsForPrefix(prefix.mid(dot + 1), longestCommonPrefix);
}
