#pragma once
// What the editor control and its completion pop-up exchange: the options the owner found
// for the word at the caret, and the least the control needs of the pop-up window itself.
// The pop-up talks back only over the editor message bus, with itself as type and sender
// and the code in info key 1 (1 cancel, 2 options request, 3 a key passed on, 4 submit).

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <memory>

class AutocompleteOptions {
public:
    QString Prefix;
    QStringList Options;
    QString LongestCommonPrefix;
    QString CurrentPathComponent;
};
using AutocompleteOptionsPtr = std::shared_ptr<AutocompleteOptions>;
Q_DECLARE_METATYPE(AutocompleteOptionsPtr)

// The completion pop-up as the control drives it. The window itself belongs to the find and
// completion code; the control makes one through CustomEditField::SuggestionWindowFactory.
class SuggestionWindowBase {
public:
    virtual ~SuggestionWindowBase() = default;
    // Asks for the options (message 2), lists them and shows itself with its top-left corner
    // at the screen point x, y.
    virtual void show(int x, int y) = 0;
};
using SuggestionWindowPtr = std::shared_ptr<SuggestionWindowBase>;

namespace EditFieldGlobals {
// Leading characters two texts share, ignoring upper and lower case.
inline int LongestCommonPrefixIndex(const QString &a, const QString &b)
{
    const int n = int(std::min(a.size(), b.size()));
    int i = 0;
    while (i < n && a.at(i).toCaseFolded() == b.at(i).toCaseFolded())
        ++i;
    return i;
}
}  // namespace EditFieldGlobals
