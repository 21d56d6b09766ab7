#pragma once
// A direct matcher for the simple patterns syntax definitions are made of: literal text,
// character classes, \w \d \s, greedy * + ? on one character, optional groups, alternation,
// \b \B ^ and a fixed-length look-behind. It finds exactly what the regular-expression engine
// finds for the same patterns (leftmost start; at one start, the first alternative that
// matches; greedy repetition with backtracking), without a match object, a copy or a heap
// allocation per token.
//
// A PatternScanner holds a list of alternatives, as a node of the definition joins its
// sub-contexts' patterns. It is usable only when every alternative is of that simple form
// and none can match empty; otherwise the caller keeps to the engine. A subject may not hold
// surrogates (a pair is one character to the engine): usableOn() tells.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class PatternScanner {
public:
    struct Match {
        qsizetype start = 0;
        qsizetype end = 0;
        int alternative = -1;
    };

    PatternScanner() = default;
    // Compiles the alternatives; usable() is false when any is outside the simple form.
    explicit PatternScanner(const QStringList &alternatives);

    bool usable() const { return mUsable; }
    // The subject holds nothing the scanner cannot judge as the engine does.
    static bool usableOn(QStringView subject);

    // The first match at or after from, as the alternation of all alternatives would find it;
    // false when there is none.
    bool find(QStringView subject, qsizetype from, bool caseless, Match &match) const;
    // The same, also telling the lowest and highest position the search looked at (or past
    // the end, where the subject's end mattered). A search from the same start over a subject
    // that agrees on those positions finds the same.
    struct Reach {
        qsizetype low = 0;
        qsizetype high = 0;
    };
    bool find(QStringView subject, qsizetype from, bool caseless, Match &match, Reach &reach) const;

    struct Node;
    struct Sequence;

private:
    bool find(QStringView subject, qsizetype from, bool caseless, Match &match, Reach *reach) const;

    struct Alternative;
    std::vector<std::shared_ptr<const Alternative>> mAlternatives;
    // Per letter-case mode, the alternatives that can start with each character below 128
    // (in order) and those that can start with a character above 127.
    struct Candidates {
        std::array<std::vector<uint8_t>, 128> ascii;
        std::vector<uint8_t> other;
    };
    std::shared_ptr<const Candidates> mSensitive;
    std::shared_ptr<const Candidates> mCaseless;
    bool mUsable = false;
    bool mAllAnchored = false;
};
