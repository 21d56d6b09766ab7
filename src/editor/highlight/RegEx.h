#pragma once
// A search object over QRegularExpression that keeps its subject and search position, so a
// search can continue where the previous one stopped and another pattern can be swapped in
// for one search without losing that place. Positions are UTF-16 indices into the subject.
//
// Options follow the definition format's conventions: letter case is ignored unless
// CaseSensitive is set, and the dot stops at line ends unless DotMatchAll is set. A pattern
// the engine rejects throws RegExError where it is set, so a bad definition never gets as
// far as styling a line with it.

#include <QRegularExpression>
#include <algorithm>
#include <QString>
#include <stdexcept>
#include <string>

class RegExError : public std::runtime_error {
public:
    explicit RegExError(const std::string &what) : std::runtime_error(what) {}
};

class RegEx {
public:
    RegEx() = default;
    explicit RegEx(const QString &pattern) { SearchPattern(pattern); }

    const QString &SearchPattern() const { return mPattern; }
    // Throws RegExError when the engine rejects the pattern (the old pattern stays).
    void SearchPattern(const QString &pattern);
    // Takes the pattern without compiling it; checkPattern() then tells whether the engine
    // accepts it. For a pattern built up in steps, checked once it is whole.
    void SearchPatternUnchecked(const QString &pattern);
    // Throws RegExError when the engine rejects the current pattern.
    void checkPattern() const { validate(mRegex); }

    bool DotMatchAll() const { return mDotMatchAll; }
    void DotMatchAll(bool value);
    bool CaseSensitive() const { return mCaseSensitive; }
    void CaseSensitive(bool value);

    // First match at or after from in text; the search position then lies at its end. An
    // empty match is never found twice at one place: the search that would find it again
    // looks one character further on, so a scan always ends.
    QRegularExpressionMatch search(const QString &text, qsizetype from = 0);
    // Continues in the text of the previous search from the search position.
    QRegularExpressionMatch searchNext();
    // One search in text with another pattern but these options; the search position moves
    // as for search(), and searchNext() then goes on with this object's own pattern.
    QRegularExpressionMatch searchWithPattern(const QString &text, const QString &pattern, qsizetype from);

    // Makes text the subject and from the search position, without searching.
    void setSubject(const QString &text, qsizetype from)
    {
        mSubject = text;
        mPosition = from;
        mLastEmptyAt = -1;
    }
    qsizetype SearchStartPosition() const { return mPosition; }
    void SearchStartPosition(qsizetype position) { mPosition = position; }
    const QString &subject() const { return mSubject; }

    // The engine's options for the given flags.
    static QRegularExpression::PatternOptions optionsFor(bool caseSensitive, bool dotMatchAll);
    // Throws RegExError for a pattern the engine rejects.
    static void validate(const QRegularExpression &regex);

private:
    QRegularExpressionMatch run(const QRegularExpression &regex, qsizetype from);
    void rebuild();

    QString mPattern;
    bool mDotMatchAll = false;
    bool mCaseSensitive = false;
    QRegularExpression mRegex;
    QString mSubject;
    qsizetype mPosition = 0;
    qsizetype mLastEmptyAt = -1;  // where the last match was empty, else -1
    // The last swapped-in pattern, compiled once for repeated end searches.
    QString mOtherPattern;
    QRegularExpression mOther;
};

// Index of the sub-context (or symbol definition) a match belongs to: the first group whose
// text equals the whole match, looked up in the node's enclosing-group numbers; -1 when the
// group is not among them.
template <class Indexes>
int matchOwner(const QRegularExpressionMatch &match, const Indexes &subExpressionIndex)
{
    const int last = match.lastCapturedIndex();
    // The groups of one alternative come after its own group and before the next
    // alternative's (the numbers rise), so the owner is usually the last node group at or
    // before the last group
    // that took part: checked by its place, then looked for group by group if that fails.
    if (!subExpressionIndex.empty()) {
        auto it = std::upper_bound(subExpressionIndex.begin(), subExpressionIndex.end(), last);
        if (it != subExpressionIndex.begin()) {
            --it;
            const int g = *it;
            if (g >= 1 && match.capturedStart(g) == match.capturedStart(0) &&
                match.capturedLength(g) == match.capturedLength(0) && match.capturedLength(0) > 0)
                return int(it - subExpressionIndex.begin());
        }
    }
    // Views into the subject: no copy of any group's text.
    const QStringView whole = match.capturedView(0);
    for (int g = 1; g <= last; ++g) {
        if (match.capturedView(g) == whole) {
            for (size_t i = 0; i < subExpressionIndex.size(); ++i) {
                if (subExpressionIndex[i] == g)
                    return int(i);
            }
            return -1;
        }
    }
    return -1;
}

// Capturing groups of a pattern, counted as the definition counts them when it joins
// patterns into one alternation.
int countCapturingGroups(const QString &pattern);
