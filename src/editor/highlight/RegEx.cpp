/*
 * Wraps a QRegularExpression with case and dot-all options, a subject and a position, so a caller
 * can search once and then step through further matches with searchNext. SearchPattern and
 * searchWithPattern check their pattern and throw RegExError with the engine's message. The
 * unchecked setter and the option changes rebuild without checking. A second expression for
 * searchWithPattern is cached by pattern and options.
 */
#include "editor/highlight/RegEx.h"

QRegularExpression::PatternOptions RegEx::optionsFor(bool caseSensitive, bool dotMatchAll)
{
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (!caseSensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    if (dotMatchAll)
        options |= QRegularExpression::DotMatchesEverythingOption;
    return options;
}

void RegEx::validate(const QRegularExpression &regex)
{
    if (!regex.isValid()) {
        throw RegExError(QStringLiteral("bad pattern \"%1\": %2")
                             .arg(regex.pattern(), regex.errorString())
                             .toStdString());
    }
}

void RegEx::SearchPattern(const QString &pattern)
{
    QRegularExpression regex(pattern, optionsFor(mCaseSensitive, mDotMatchAll));
    // Checked before anything is stored, so a rejected pattern throws and leaves the previous
    // pattern and expression in place.
    validate(regex);
    mPattern = pattern;
    mRegex = regex;
}

void RegEx::SearchPatternUnchecked(const QString &pattern)
{
    mPattern = pattern;
    mRegex = QRegularExpression(pattern, optionsFor(mCaseSensitive, mDotMatchAll));
}

void RegEx::DotMatchAll(bool value)
{
    mDotMatchAll = value;
    rebuild();
}

void RegEx::CaseSensitive(bool value)
{
    mCaseSensitive = value;
    rebuild();
}

void RegEx::rebuild()
{
    mRegex = QRegularExpression(mPattern, optionsFor(mCaseSensitive, mDotMatchAll));
    // The cached second expression was built with the old options, so it is dropped.
    mOtherPattern.clear();
    mOther = QRegularExpression();
}

QRegularExpressionMatch RegEx::run(const QRegularExpression &regex, qsizetype from)
{
    // Patterns are checked where they are set; a run only searches.
    QRegularExpressionMatch match;
    // A start past the end leaves match empty, which reports no match.
    if (from <= mSubject.size())
        match = regex.match(mSubject, from);
    // Returning the same empty match again would keep searchNext in one place. For x* on ab, the
    // empty match at 0 comes again from 0, so the search restarts at 1. After the empty match at
    // 2, the next step has nowhere to go and reports none.
    if (match.hasMatch() && match.capturedLength(0) == 0 && match.capturedStart(0) == mLastEmptyAt) {
        // The same empty match again: look one character further (never into a pair).
        qsizetype next = mLastEmptyAt + 1;
        if (mLastEmptyAt < mSubject.size() && mSubject.at(mLastEmptyAt).isHighSurrogate())
            ++next;
        match = next <= mSubject.size() ? regex.match(mSubject, next) : QRegularExpressionMatch();
    }
    if (!match.hasMatch()) {
        mPosition = mSubject.size();
        mLastEmptyAt = -1;
        return QRegularExpressionMatch();
    }
    mPosition = match.capturedEnd(0);
    mLastEmptyAt = match.capturedLength(0) == 0 ? match.capturedStart(0) : -1;
    return match;
}

QRegularExpressionMatch RegEx::search(const QString &text, qsizetype from)
{
    // A new subject clears the memory of the last empty match, so an empty match at from is
    // returned.
    mSubject = text;
    mLastEmptyAt = -1;
    return run(mRegex, from);
}

QRegularExpressionMatch RegEx::searchNext()
{
    return run(mRegex, mPosition);
}

QRegularExpressionMatch RegEx::searchWithPattern(const QString &text, const QString &pattern, qsizetype from)
{
    const auto options = optionsFor(mCaseSensitive, mDotMatchAll);
    if (pattern != mOtherPattern || mOther.patternOptions() != options) {
        QRegularExpression other(pattern, options);
        validate(other);
        mOther = other;
        mOtherPattern = pattern;
    }
    mSubject = text;
    mLastEmptyAt = -1;
    return run(mOther, from);
}

// Counts the ( characters that open a capturing group: not escaped, not inside a class, and not
// followed by ?. For (a)(?:b)[(]\( the result is 1. A ] straight after [ stays inside the class.
int countCapturingGroups(const QString &pattern)
{
    bool escaped = false;
    bool inClass = false;
    bool classJustOpened = false;
    int count = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'\\') {
            escaped = true;
            classJustOpened = false;
        } else if (c == u'(') {
            if (!inClass && !escaped && (i + 1 >= pattern.size() || pattern.at(i + 1) != u'?'))
                ++count;
            escaped = false;
            classJustOpened = false;
        } else if (c == u'[') {
            if (inClass || escaped) {
                escaped = false;
                classJustOpened = false;
            } else {
                inClass = true;
                classJustOpened = true;
            }
        } else if (c == u']') {
            // A "]" keeps a preceding backslash's escape in force for the next character.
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
