/*
 * Compiles each alternative pattern into a tree of nodes with a small recursive-descent parser
 * that refuses anything outside the simple form, then matches with a backtracking walker that
 * returns an end position or -1. For each letter-case mode, the constructor records which
 * alternatives can begin with which character. At each start position, find() runs only the
 * alternatives listed for the character there, in alternative order. Character sets keep their
 * members below 128 as a 128-bit mask, plus flags for characters above 127. An optional Reach
 * collects the span of positions that any step inspected.
 */
#include "editor/highlight/PatternScanner.h"

#include "editor/highlight/RegEx.h"

#include <QStringList>
#include <algorithm>
#include <cstring>

namespace {

using Bits = std::array<uint64_t, 2>;

// Bit c&63 of word c>>6: for c = 100 that is bit 36 of word 1. A c of 128 or more is never a
// member.
bool testBit(const Bits &bits, unsigned c)
{
    return c < 128 && (bits[c >> 6] >> (c & 63)) & 1u;
}

// Unguarded: callers pass only values below 128.
void setBit(Bits &bits, unsigned c)
{
    bits[c >> 6] |= uint64_t(1) << (c & 63);
}

bool isAsciiLetter(unsigned c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isWordChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// The two characters above 127 that ignoring letter case ties to a letter below 128: the
// Kelvin sign to k and the long s to s.
unsigned asciiFold(char16_t c)
{
    if (c == 0x212A)
        return 'k';
    if (c == 0x017F)
        return 's';
    return 0;
}

// A set of characters: the members below 128 as written, and whether every character above
// 127 belongs (\W, \S and \D inside a class).
struct CharSet {
    Bits bits{};
    bool negated = false;
    bool othersIn = false;

    void add(unsigned c) { setBit(bits, c); }
    void addRange(unsigned lo, unsigned hi)
    {
        for (unsigned c = lo; c <= hi; ++c)
            setBit(bits, c);
    }
    bool has(unsigned c) const { return testBit(bits, c); }

    bool matches(char16_t c, bool caseless) const
    {
        bool in;
        // For ASCII, c ^ 0x20 flips a letter's case, so caseless 'A' (0x41) matches a set holding
        // 'a' (0x61). Above 127, only othersIn or the two folding signs count. The result is then
        // inverted for a negated class, so caseless [^k] rejects the Kelvin sign.
        if (c < 128) {
            in = has(c) || (caseless && isAsciiLetter(c) && has(c ^ 0x20u));
        } else {
            in = othersIn;
            if (!in && caseless) {
                if (const unsigned f = asciiFold(c))
                    in = has(f) || has(f ^ 0x20u);
            }
        }
        return in != negated;
    }
    // Whether some character above 127 can be a member.
    bool mayMatchOther(bool caseless) const
    {
        // A negated class admits every character above 127, since it lists none of them. Otherwise
        // only the Kelvin sign and the long s can fold into a set that holds k or s.
        if (negated || othersIn)
            return true;
        return caseless && (has('k') || has('K') || has('s') || has('S'));
    }
};

} // namespace

struct PatternScanner::Sequence {
    std::vector<Node> nodes;
};

// Set nodes use set with min and max. Group nodes try alternatives in order, with min 0 for an
// optional group. Behind and NotBehind test behind[j] against the characters just before the
// position. The other kinds are zero-width tests.
struct PatternScanner::Node {
    enum Kind { Set, Group, WordBoundary, NotWordBoundary, Start, Behind, NotBehind } kind = Set;
    CharSet set;
    std::vector<Sequence> alternatives;
    std::vector<CharSet> behind;
    int min = 1;
    int max = 1;  // -1: no limit
};

struct PatternScanner::Alternative {
    Sequence sequence;
    // True when the first node is ^, so the alternative is tried only at position 0.
    bool anchoredAtStart = false;
};

namespace {

using Node = PatternScanner::Node;
using Sequence = PatternScanner::Sequence;
using Reach = PatternScanner::Reach;

// Reads the simple form; any construct outside it fails the whole pattern.
class Parser {
public:
    explicit Parser(const QString &pattern) : p(pattern) {}

    bool parse(Sequence &out)
    {
        std::vector<Sequence> alternatives;
        // The whole pattern must be consumed: a stray ) stops alternation early and leaves i short
        // of the end. Several top-level alternatives become one group with min and max 1, so the
        // matcher tries them in order.
        if (!alternation(alternatives) || i != p.size())
            return false;
        if (alternatives.size() == 1) {
            out = std::move(alternatives.front());
        } else {
            Node group;
            group.kind = Node::Group;
            group.alternatives = std::move(alternatives);
            out.nodes.clear();
            out.nodes.push_back(std::move(group));
        }
        return true;
    }

private:
    bool more() const { return i < p.size(); }
    char16_t peek(qsizetype ahead = 0) const { return i + ahead < p.size() ? p.at(i + ahead).unicode() : 0; }

    // Each | opens a new, possibly empty, alternative. A ) ends the list without being consumed,
    // so the caller can check it. An empty alternative parses, but it later makes the scanner
    // unusable because it matches empty.
    bool alternation(std::vector<Sequence> &alternatives)
    {
        alternatives.emplace_back();
        while (more()) {
            const char16_t c = peek();
            if (c == u')')
                break;
            if (c == u'|') {
                ++i;
                alternatives.emplace_back();
                continue;
            }
            Node node;
            if (!atom(node) || !quantifier(node))
                return false;
            alternatives.back().nodes.push_back(std::move(node));
        }
        return true;
    }

    static int hexValue(char16_t c)
    {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    }

    // An escape that stands for one character (after the backslash); -1 when it is not one.
    int escapedChar()
    {
        const char16_t c = peek();
        switch (c) {
        case u't': ++i; return '\t';
        case u'n': ++i; return '\n';
        case u'r': ++i; return '\r';
        case u'f': ++i; return '\f';
        // \x needs exactly two hex digits. It is refused when a third hex digit follows or when
        // the value is 128 or more. For example, \x41 gives 4*16+1 = 65.
        case u'x': {
            const int hi = hexValue(peek(1));
            const int lo = hexValue(peek(2));
            if (hi < 0 || lo < 0 || hexValue(peek(3)) >= 0)
                return -1;
            const int value = hi * 16 + lo;
            if (value >= 128)
                return -1;
            i += 3;
            return value;
        }
        default:
            break;
        }
        // Other letters and digits are escapes with other meanings, and they fail the pattern. Any
        // other ASCII character, such as \. or \(, stands for itself.
        if (c == 0 || c >= 128 || (c >= u'0' && c <= u'9') || isAsciiLetter(c))
            return -1;
        ++i;
        return c;
    }

    // \d \w \s and their negations (after the backslash) added to set; false when it is none.
    bool escapedClass(CharSet &set, bool inClass)
    {
        const char16_t c = peek();
        CharSet shorthand;
        switch (c) {
        case u'd':
        case u'D':
            shorthand.addRange('0', '9');
            break;
        case u'w':
        case u'W':
            shorthand.addRange('0', '9');
            shorthand.addRange('a', 'z');
            shorthand.addRange('A', 'Z');
            shorthand.add('_');
            break;
        case u's':
        case u'S':
            for (unsigned s : {' ', '\t', '\n', '\x0B', '\f', '\r'})
                shorthand.add(s);
            break;
        default:
            return false;
        }
        ++i;
        const bool negative = c == u'D' || c == u'W' || c == u'S';
        // Outside a class, the shorthand becomes the node's whole set, and a negative one sets the
        // negated flag. Inside a class, the other members must stay, so a negative shorthand is
        // written out as its ASCII complement plus othersIn. For example, [\Wx] holds every ASCII
        // character except letters, digits and _, then x, and every character above 127.
        if (!inClass) {
            shorthand.negated = negative;
            set = shorthand;
            return true;
        }
        for (unsigned ch = 0; ch < 128; ++ch) {
            if (shorthand.has(ch) != negative)
                set.add(ch);
        }
        if (negative)
            set.othersIn = true;
        return true;
    }

    bool characterClass(CharSet &set)
    {
        ++i;  // [
        if (peek() == u'^') {
            set.negated = true;
            ++i;
        }
        // A ] right after [ or [^ is a literal member, kept by the first flag: []a] holds ] and a.
        bool first = true;
        for (;;) {
            if (!more())
                return false;
            const char16_t c = peek();
            if (c == u']' && !first) {
                ++i;
                return true;
            }
            first = false;
            // A nested [, and \b (backspace inside a class), are refused.
            if (c == u'[')
                return false;
            int lo = -1;
            if (c == u'\\') {
                ++i;
                if (peek() == u'b')
                    return false;
                if (escapedClass(set, true))
                    continue;
                lo = escapedChar();
                if (lo < 0)
                    return false;
            } else {
                if (c >= 128)
                    return false;
                lo = c;
                ++i;
            }
            // A - makes a range only between two members; before ] or at the end it is a literal.
            // A shorthand at the start of a range has already continued the loop, so [\d-z] reads
            // the - as a literal. A reversed range such as z-a fails.
            if (peek() == u'-' && peek(1) != u']' && peek(1) != 0) {
                ++i;
                int hi = -1;
                // The range end must be one ASCII character other than [, or a single-character
                // escape.
                if (peek() == u'\\') {
                    ++i;
                    hi = escapedChar();
                } else if (peek() < 128 && peek() != u'[') {
                    hi = peek();
                    ++i;
                }
                if (hi < 0 || hi < lo)
                    return false;
                set.addRange(unsigned(lo), unsigned(hi));
            } else {
                set.add(unsigned(lo));
            }
        }
    }

    bool atom(Node &node)
    {
        const char16_t c = peek();
        switch (c) {
        case u'(': {
            ++i;
            Node::Kind kind = Node::Group;
            // Only (?: and the look-behinds (?<= and (?<! are accepted; every other (? form fails.
            if (peek() == u'?') {
                if (peek(1) == u':') {
                    i += 2;
                } else if (peek(1) == u'<' && (peek(2) == u'!' || peek(2) == u'=')) {
                    kind = peek(2) == u'!' ? Node::NotBehind : Node::Behind;
                    i += 3;
                } else {
                    return false;
                }
            }
            // After (?: the character before i is :, so only a plain ( counts as a capturing
            // group.
            if (kind == Node::Group && peek(-1) == u'(')
                ++groups;
            std::vector<Sequence> alternatives;
            if (!alternation(alternatives) || peek() != u')')
                return false;
            ++i;
            node.kind = kind;
            if (kind == Node::Group) {
                node.alternatives = std::move(alternatives);
                return true;
            }
            // A look-behind of fixed single characters only.
            if (alternatives.size() != 1 || alternatives.front().nodes.empty())
                return false;
            for (const Node &n : alternatives.front().nodes) {
                if (n.kind != Node::Set || n.min != 1 || n.max != 1)
                    return false;
                node.behind.push_back(n.set);
            }
            return true;
        }
        case u'[':
            node.kind = Node::Set;
            return characterClass(node.set);
        case u'\\': {
            ++i;
            if (peek() == u'b' || peek() == u'B') {
                node.kind = peek() == u'b' ? Node::WordBoundary : Node::NotWordBoundary;
                ++i;
                return true;
            }
            node.kind = Node::Set;
            if (escapedClass(node.set, false))
                return true;
            const int ch = escapedChar();
            if (ch < 0)
                return false;
            node.set.add(unsigned(ch));
            return true;
        }
        case u'^':
            ++i;
            node.kind = Node::Start;
            return true;
        // These metacharacters, the dot and $ included, fail the pattern. A ) never arrives here,
        // because alternation stops at it.
        case u'.':
        case u'$':
        case u'{':
        case u'}':
        case u']':
        case u'*':
        case u'+':
        case u'?':
        case u'|':
        case u')':
            return false;
        default:
            // Non-ASCII literals fail, so literal members are always below 128.
            if (c >= 128)
                return false;
            ++i;
            node.kind = Node::Set;
            node.set.add(c);
            return true;
        }
    }

    bool quantifier(Node &node)
    {
        const char16_t q = peek();
        if (q != u'*' && q != u'+' && q != u'?')
            return true;
        ++i;
        // A group takes only ?, which makes it optional; assertions take no quantifier. A
        // following ?, +, * or { also fails, because the matcher handles only plain greedy
        // repetition.
        if (node.kind == Node::Group) {
            if (q != u'?')
                return false;
        } else if (node.kind != Node::Set) {
            return false;
        }
        // * gives min 0 and max -1 (no limit), + gives min 1, and ? gives max 1.
        node.min = q == u'+' ? 1 : 0;
        node.max = q == u'?' ? 1 : -1;
        const char16_t after = peek();
        return after != u'?' && after != u'+' && after != u'*' && after != u'{';
    }

    const QString &p;
    qsizetype i = 0;

public:
    // The constructor compares this count with countCapturingGroups.
    int groups = 0;  // capturing groups
};

// The characters below 128 that can start a match, and whether some character above 127 can.
struct First {
    Bits bits{};
    bool other = false;
};

void addFirst(First &f, const CharSet &set, bool caseless)
{
    // Probing all 128 characters through matches covers case folding, negation and shorthands in
    // one place.
    for (char16_t c = 0; c < 128; ++c) {
        if (set.matches(c, caseless))
            setBit(f.bits, c);
    }
    if (set.mayMatchOther(caseless))
        f.other = true;
}

// Adds the characters a match of nodes[from...] can start with; true when it can be empty.
bool firstOf(const Sequence &sequence, size_t from, First &f, bool caseless)
{
    // Walks forward while everything so far can be skipped. A set with min 0, or a group that is
    // optional or can be empty, lets the next node also supply a first character. Assertions are
    // passed over, which only widens the result. For \b(?:x|y)?z the result is {x, y, z} and
    // false, since z must be taken.
    for (size_t k = from; k < sequence.nodes.size(); ++k) {
        const Node &n = sequence.nodes[k];
        switch (n.kind) {
        case Node::Set:
            addFirst(f, n.set, caseless);
            if (n.min > 0)
                return false;
            break;
        case Node::Group: {
            bool canBeEmpty = false;
            for (const Sequence &a : n.alternatives)
                canBeEmpty = firstOf(a, 0, f, caseless) || canBeEmpty;
            if (n.min > 0 && !canBeEmpty)
                return false;
            break;
        }
        default:
            break;  // assertions take no character
        }
    }
    return true;
}

// What remains after a group's alternative: the rest of the enclosing sequence from index, then
// that sequence's own continuation. Each one lives in the frame of the run call that made it,
// which outlives the calls that use it.
struct Continuation {
    const Sequence *sequence;
    size_t index;
    const Continuation *next;
};

// Backtracking in the engine's order: alternatives first to last, repetitions longest first.
struct Matcher {
    QStringView s;
    bool caseless;
    // The span of positions looked at, kept when asked for (a wider span is always safe).
    Reach *reach = nullptr;

    void looked(qsizetype low, qsizetype high) const
    {
        if (reach) {
            reach->low = std::min(reach->low, low);
            reach->high = std::max(reach->high, high);
        }
    }
    bool wordAt(qsizetype k) const { return k >= 0 && k < s.size() && isWordChar(s[k].unicode()); }

    // Returns the end of the first match of nodes[k...] followed by then, or -1. Simple steps loop
    // in place; recursion is used only where a choice may have to be undone.
    qsizetype run(const Sequence &sequence, size_t k, qsizetype pos, const Continuation *then) const
    {
        const auto &nodes = sequence.nodes;
        for (;;) {
            if (k == nodes.size()) {
                if (!then)
                    return pos;
                return run(*then->sequence, then->index, pos, then->next);
            }
            const Node &n = nodes[k];
            switch (n.kind) {
            case Node::Set: {
                if (n.min == 1 && n.max == 1) {
                    looked(pos, pos);
                    if (pos < s.size() && n.set.matches(s[pos].unicode(), caseless)) {
                        ++pos;
                        ++k;
                        continue;
                    }
                    return -1;
                }
                // Counts the longest run the set allows, bounded by max and by the characters
                // left, then backs off one at a time. For a+ab on aaab, count 3 leaves the rest
                // failing at 3; count 2 leaves ab at 2, and the match ends at 4.
                const qsizetype room = s.size() - pos;
                const qsizetype limit = n.max < 0 ? room : std::min<qsizetype>(n.max, room);
                qsizetype count = 0;
                while (count < limit && n.set.matches(s[pos + count].unicode(), caseless))
                    ++count;
                // pos + count is the first character the set refused, or the end, so it mattered
                // too.
                looked(pos, pos + count);
                if (count < n.min)
                    return -1;
                // With nothing after the set, the longest run is the match and no backing off is
                // needed.
                if (k + 1 == nodes.size() && !then)
                    return pos + count;
                for (qsizetype c = count; c >= n.min; --c) {
                    const qsizetype r = run(sequence, k + 1, pos + c, then);
                    if (r >= 0)
                        return r;
                }
                return -1;
            }
            case Node::Group: {
                // The rest of this sequence goes with each alternative, so a later failure makes
                // the next alternative be tried. Only when all fail is an optional group skipped,
                // which is the greedy order for ?. For (?:ab)?a on aa, ab fails at 1, the group is
                // skipped, and the match ends at 1.
                const Continuation after{&sequence, k + 1, then};
                for (const Sequence &a : n.alternatives) {
                    const qsizetype r = run(a, 0, pos, &after);
                    if (r >= 0)
                        return r;
                }
                if (n.min == 0) {
                    ++k;
                    continue;
                }
                return -1;
            }
            case Node::WordBoundary:
            case Node::NotWordBoundary:
                // wordAt treats positions outside the subject as non-word, so \b holds at 0 before
                // a letter and at the end after one.
                looked(pos - 1, pos);
                if ((wordAt(pos - 1) != wordAt(pos)) != (n.kind == Node::WordBoundary))
                    return -1;
                ++k;
                continue;
            case Node::Start:
                looked(pos, pos);
                // ^ holds only at position 0 of the subject.
                if (pos != 0)
                    return -1;
                ++k;
                continue;
            case Node::Behind:
            case Node::NotBehind: {
                const qsizetype m = qsizetype(n.behind.size());
                // Needs m characters before pos: at pos 2, (?<=ab) tests s[0] and s[1]. Too few
                // characters count as not found, so a negative look-behind then holds.
                looked(pos - m, pos);
                bool found = pos >= m;
                for (qsizetype j = 0; found && j < m; ++j)
                    found = n.behind[size_t(j)].matches(s[pos - m + j].unicode(), caseless);
                if (found != (n.kind == Node::Behind))
                    return -1;
                ++k;
                continue;
            }
            }
            return -1;
        }
    }
};

} // namespace

PatternScanner::PatternScanner(const QStringList &alternatives)
{
    // Candidate lists hold alternative numbers in a byte.
    mUsable = !alternatives.isEmpty() && alternatives.size() < 256;
    // The tables are filled in local copies and moved into place only when every alternative has
    // been accepted.
    auto sensitive = std::make_shared<Candidates>();
    auto caseless = std::make_shared<Candidates>();
    for (const QString &pattern : alternatives) {
        if (!mUsable)
            break;
        auto alt = std::make_shared<Alternative>();
        // The engine's match is assigned to its alternative by counting groups: where that
        // count is off, the engine's result is what the user has always seen, so it stays.
        Parser parser(pattern);
        if (pattern.isEmpty() || !parser.parse(alt->sequence) || parser.groups != countCapturingGroups(pattern)) {
            mUsable = false;
            break;
        }
        // An alternative that can match empty keeps the engine's rules for empty matches.
        for (const bool fold : {false, true}) {
            First first;
            if (firstOf(alt->sequence, 0, first, fold)) {
                // This break leaves only the mode loop. The check at the top of the outer loop
                // then stops it, and the alternatives are cleared below.
                mUsable = false;
                break;
            }
            Candidates &c = fold ? *caseless : *sensitive;
            // The index is the alternative's position in mAlternatives, which fits a byte because
            // there are fewer than 256. Lists are filled in alternative order, so find tries them
            // in the order of the engine's alternation.
            const auto index = uint8_t(mAlternatives.size());
            for (unsigned ch = 0; ch < 128; ++ch) {
                if (testBit(first.bits, ch))
                    c.ascii[ch].push_back(index);
            }
            if (first.other)
                c.other.push_back(index);
        }
        // Only a leading ^ marks the alternative; a ^ inside a group does not, which only gives up
        // the shortcut.
        alt->anchoredAtStart = !alt->sequence.nodes.empty() && alt->sequence.nodes.front().kind == Node::Start;
        mAlternatives.push_back(std::move(alt));
    }
    // An unusable scanner keeps no alternatives and no candidate tables; find tests mUsable before
    // it touches them.
    if (!mUsable) {
        mAlternatives.clear();
        return;
    }
    mAllAnchored = std::all_of(mAlternatives.begin(), mAlternatives.end(),
                               [](const auto &alt) { return alt->anchoredAtStart; });
    mSensitive = std::move(sensitive);
    mCaseless = std::move(caseless);
}

bool PatternScanner::usableOn(QStringView subject)
{
    // Four units at a time: a unit is a surrogate when its top five bits are 11011, that is
    // when (unit & F800) ^ D800 is zero, found with the zero-lane test on 16-bit lanes.
    const char16_t *p = subject.utf16();
    const qsizetype n = subject.size();
    qsizetype i = 0;
    constexpr uint64_t top = 0xF800F800F800F800ull;
    constexpr uint64_t surrogate = 0xD800D800D800D800ull;
    constexpr uint64_t ones = 0x0001000100010001ull;
    constexpr uint64_t highs = 0x8000800080008000ull;
    // memcpy reads four units with no alignment demand. The tail loop checks the last zero to
    // three units one at a time.
    for (; i + 4 <= n; i += 4) {
        uint64_t v;
        std::memcpy(&v, p + i, sizeof v);
        v = (v & top) ^ surrogate;
        // Nonzero exactly when some lane of v is zero, that is, when one of the four units is a
        // surrogate.
        if ((v - ones) & ~v & highs)
            return false;
    }
    for (; i < n; ++i)
        if ((p[i] & 0xF800u) == 0xD800u)
            return false;
    return true;
}

bool PatternScanner::find(QStringView subject, qsizetype from, bool caseless, Match &match) const
{
    return find(subject, from, caseless, match, nullptr);
}

bool PatternScanner::find(QStringView subject, qsizetype from, bool caseless, Match &match, Reach &reach) const
{
    // A negative start is treated as 0, and the reach starts as that single position.
    from = std::max<qsizetype>(from, 0);
    reach.low = from;
    reach.high = from;
    return find(subject, from, caseless, match, &reach);
}

bool PatternScanner::find(QStringView subject, qsizetype from, bool caseless, Match &match, Reach *reach) const
{
    if (!mUsable) {
        // Without a usable scanner, the span from the start to the end of the subject is reported
        // as looked at.
        if (reach)
            reach->high = subject.size();
        return false;
    }
    const Candidates &candidates = caseless ? *mCaseless : *mSensitive;
    const Matcher matcher{subject, caseless, reach};
    const qsizetype n = subject.size();
    // Where every alternative holds to the start, no later position can match.
    const qsizetype last = mAllAnchored ? std::min<qsizetype>(n, 1) : n;
    for (qsizetype pos = std::max<qsizetype>(from, 0); pos < last; ++pos) {
        const char16_t c = subject[pos].unicode();
        // The character at pos selects the candidate list, so an alternative that cannot start
        // with that character is never run there.
        const std::vector<uint8_t> &list = c < 128 ? candidates.ascii[c] : candidates.other;
        for (const uint8_t a : list) {
            const Alternative &alt = *mAlternatives[a];
            if (alt.anchoredAtStart && pos != 0)
                continue;
            const qsizetype end = matcher.run(alt.sequence, 0, pos, nullptr);
            if (end >= 0) {
                match.start = pos;
                match.end = end;
                match.alternative = int(a);
                // Choosing candidates read every character from from to pos, so the span is
                // stretched to include pos. Run has already recorded the rest.
                matcher.looked(pos, pos);
                return true;
            }
        }
    }
    // Every start position was read, and the end of the subject decided the failure.
    matcher.looked(n, n);
    return false;
}
