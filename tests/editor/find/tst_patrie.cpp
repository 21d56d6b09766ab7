// The word trie: what a typed prefix completes to, in which order, with which common prefix.
#include "editor/find/PaTrie.h"

#include <gtest/gtest.h>

namespace {

// The program editor's vocabulary, in the order the program window adds it.
QStringList programWords()
{
    QStringList words = QString("HOMESET HOMEPOS JUMP JUMPIF CALL RETURN INPUTD INPUTADC WAIT MOVE FJUMP SVREAD "
                                "MOTORSPEED POWER TORQUESET SOUND MOTIONCALL GETSVSTATUS IRTX SDREAD SDWRITE")
                            .split(' ');
    for (int i = 0; i <= 23; ++i)
        words << QString("V%1").arg(i, 2, 10, QChar('0'));
    for (int i = 120; i <= 127; ++i)
        words << QString("V%1").arg(i);
    for (int i = 1; i <= 24; ++i)
        words << QString("R%1").arg(i, 2, 10, QChar('0'));
    return words;
}

QStringList range(const QString &stem, int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << stem + QString::number(i);
    return out;
}

struct Case {
    const char *prefix;
    QStringList words;
    const char *lcp;  // nullptr: the common prefix is left as the caller set it
};

void check(PaTrie &trie, const Case &c)
{
    SCOPED_TRACE(c.prefix);
    QString lcp = "untouched";
    EXPECT_EQ(trie.wordsForPrefix(c.prefix, lcp), c.words);
    EXPECT_EQ(lcp, c.lcp ? QString(c.lcp) : QString("untouched"));
}

}  // namespace

TEST(PaTrie, ProgramWordsCompleteInCharacterOrderWithTheirCommonPrefix)
{
    PaTrie trie;
    const QStringList words = programWords();
    ASSERT_EQ(words.size(), 77);
    for (const QString &w : words)
        EXPECT_NE(trie.addKey(w, QVariant()), nullptr);

    QStringList all = words;
    std::sort(all.begin(), all.end());
    const Case cases[] = {
        {"M", {"MOTIONCALL", "MOTORSPEED", "MOVE"}, "MO"},
        {"mo", {"MOTIONCALL", "MOTORSPEED", "MOVE"}, "MO"},  // case ignored, stored case returned
        {"MoToR", {"MOTORSPEED"}, "MOTORSPEED"},
        {"J", {"JUMP", "JUMPIF"}, "JUMP"},
        {"JUMP", {"JUMP", "JUMPIF"}, "JUMP"},
        {"jumpi", {"JUMPIF"}, "JUMPIF"},
        {"HOME", {"HOMEPOS", "HOMESET"}, "HOME"},  // HOMESET was added first
        {"V1", QStringList{"V10", "V11", "V12"} + range("V12", 0, 7) + range("V1", 3, 9), "V1"},
        {"V12", QStringList{"V12"} + range("V12", 0, 7), "V12"},
        {"INPUT", {"INPUTADC", "INPUTD"}, "INPUT"},
        {"TORQUE", {"TORQUESET"}, "TORQUESET"},
        {"S", {"SDREAD", "SDWRITE", "SOUND", "SVREAD"}, "S"},
        {"R2", {"R20", "R21", "R22", "R23", "R24"}, "R2"},
        {"MOVE", {"MOVE"}, "MOVE"},
        {"X", {}, nullptr},
        {"MOX", {}, nullptr},
        {"MOVEX", {}, nullptr},
        {"MOVE.a", {}, nullptr},  // no member trie
        {"", all, ""},
    };
    for (const Case &c : cases)
        check(trie, c);
    QString lcp;
    const QStringList every = trie.wordsForPrefix("", lcp);
    EXPECT_EQ(every.first(), "CALL");
    EXPECT_EQ(every.last(), "WAIT");
}

TEST(PaTrie, SplittingANodeKeepsBothWordsAndTheirValues)
{
    PaTrie trie;
    PaTrieNode *move = trie.addKey("MOVE", 1);
    ASSERT_NE(move, nullptr);
    PaTrieNode *mo = trie.addKey("MO", 2);
    ASSERT_NE(mo, nullptr);
    // The node of MOVE became the intermediate "MO" with the rest "VE" and an empty-key child
    // for MO itself.
    EXPECT_TRUE(move->isIntermediate());
    EXPECT_EQ(move->Key, "MO");
    ASSERT_EQ(move->SubNodes().size(), 2u);
    EXPECT_EQ(move->SubNodes()[0]->Key, "VE");
    EXPECT_EQ(move->SubNodes()[0]->Data, 1);
    EXPECT_EQ(mo->Key, "");
    EXPECT_EQ(mo->Data, 2);
    check(trie, {"M", {"MO", "MOVE"}, "MO"});

    // Storing a word again replaces its value and lists it once, also the word an empty-key
    // child holds.
    EXPECT_EQ(trie.addKey("MO", 3), mo);
    EXPECT_EQ(mo->Data, 3);
    EXPECT_EQ(trie.addKey("move", 4)->Data, 4);
    check(trie, {"M", {"MO", "MOVE"}, "MO"});

    // The empty key stores nothing.
    EXPECT_EQ(trie.addKey("", 5), nullptr);
    check(trie, {"", {"MO", "MOVE"}, ""});
}

TEST(PaTrie, DottedKeysCompleteTheMembersOfTheirWord)
{
    PaTrie trie;
    ASSERT_NE(trie.addKey("OBJ.member", QVariant()), nullptr);
    ASSERT_NE(trie.addKey("OBJ.mode", QVariant()), nullptr);
    trie.addKey("OTHER.size", QVariant());
    trie.addKey("A.b.c", QVariant());  // a member of a member

    const Case cases[] = {
        {"OBJ.m", {"member", "mode"}, "m"},
        {"obj.MO", {"mode"}, "mode"},
        {"OBJ.", {"member", "mode"}, ""},
        {"OB", {"OBJ"}, "OBJ"},
        {"O", {"OBJ", "OTHER"}, "O"},
        {"OBJ.x", {}, nullptr},
        {"OB.m", {}, nullptr},       // the head must be a whole word
        {"OTHER.m", {}, nullptr},    // another word's members
        {"A.b.", {"c"}, ""},
        {"A.", {"b"}, ""},
    };
    for (const Case &c : cases)
        check(trie, c);
}

TEST(PaTrie, AMemberOfAWordThatIsOnlyTheStartOfALongerOneIsStillFound)
{
    PaTrie trie;
    trie.addKey("MOVE", QVariant());
    trie.addKey("MO.speed", QVariant());
    check(trie, {"MO.s", {"speed"}, "speed"});
    check(trie, {"M", {"MO", "MOVE"}, "MO"});
}
