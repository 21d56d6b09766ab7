// The Shift_JIS codec against a reference: the expected bytes of the Japanese cases were
// made once with `iconv -f UTF-8 -t SHIFT_JIS` (and checked back with `iconv -f SHIFT_JIS`)
// and are kept here, so the test itself needs no iconv. Bytes below 0x80 are ASCII, where
// iconv's SHIFT_JIS would read 0x5C and 0x7E as the yen sign and the overline.
#include "platform/ShiftJis.h"

#include <gtest/gtest.h>

namespace {

namespace SJ = Platform::ShiftJis;

// An empty digit string gives an empty array, so the "empty" case goes through encode, decode and
// isValid like the others.
QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

TEST(ShiftJis, RoundTripsTheReferenceBytes)
{
    struct Case {
        const char *what;
        const char *text;  // UTF-8
        const char *bytes; // hex
    } cases[] = {
        {"kanji and hiragana", "歩く", "95e082ad"},
        {"a sentence", "ロボットの動き：右腕を上げる。",
         "838d837b8362836782cc93ae82ab81468945987282f08fe382b082e98142"},
        {"half-width katakana", "ｱｲｳｴｵ", "b1b2b3b4b5"},
        {"full-width digits, wave dash, minus sign, brackets, long vowel mark",
         "０１２３　〜−「」ー", "824f82508251825281408160817c81758176815b"},
        {"second bytes 0x5C and 0x7E inside double-byte characters", "ソフト表示能力ミ",
         "835c83748367955c8ea6945c97cd837e"},
        {"the default editor font name", "Osaka−等幅", "4f73616b61817c9399959d"},
        {"a comment line with CR LF", "; 右腕を上げる\r\n", "3b208945987282f08fe382b082e90d0a"},
        {"backslash and tilde stay ASCII", "\\~", "5c7e"},
        {"all of ASCII", "\x01\t\x1a\x1c !\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}~\x7f",
         "01091a1c202122232425262728292a2b2c2d2e2f30393a3b3c3d3e3f40415a5b5c5d5e5f60617a7b7c7d7e7f"},
        {"empty", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = QString::fromUtf8(c.text);
        const QByteArray bytes = hex(c.bytes);
        // Each case must hold both ways: encode gives exactly the reference bytes and decode gives
        // back the same text, e.g. 歩く is 95 e0 82 ad.
        EXPECT_EQ(SJ::encode(text), std::optional<QByteArray>(bytes));
        EXPECT_EQ(SJ::decode(bytes), std::optional<QString>(text));
        EXPECT_TRUE(SJ::isValid(bytes));
    }
}

// The expected offset is that of the byte where decoding first fails. In "UTF-8 of 歩く", e6 ad
// pairs, a9 is a single half-width katakana byte, e3 81 pairs, and the leftover lead byte 8f is at
// offset 5.
TEST(ShiftJis, BytesThatFormNoCharacterFailAtTheirOffset)
{
    struct Case {
        const char *what;
        const char *bytes;  // hex
        qsizetype offset;
    } cases[] = {
        {"lead byte cut off by the end", "61628a", 2},
        {"lead byte before a line end", "8a0d0a", 0},
        {"lead byte before a blank", "95e08a20", 2},
        {"second byte 0x7F", "3b817f", 1},
        {"unassigned double-byte code", "95e0854082ad", 2},
        {"byte 0x80", "4180", 1},
        {"byte 0xA0", "a0", 0},
        {"byte 0xFD", "95e0fd", 2},
        {"byte 0xFF", "ff41", 0},
        {"UTF-8 of 歩く: pairs up until a lead byte is left over", "e6ada9e3818f", 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = hex(c.bytes);
        // Starting at -1 makes the offset check fail if decode never writes it.
        qsizetype bad = -1;
        EXPECT_EQ(SJ::decode(bytes, &bad), std::nullopt);
        EXPECT_EQ(bad, c.offset);
        EXPECT_FALSE(SJ::isValid(bytes));
    }
}

TEST(ShiftJis, CharactersWithoutAShiftJisFormFailAtTheirIndex)
{
    struct Case {
        const char *what;
        QString text;
        qsizetype index;
    } cases[] = {
        {"euro sign", QString::fromUtf8("歩く€"), 2},
        {"emoji (outside the basic plane)", QString::fromUtf8("a😀"), 1},
        {"lone surrogate", QStringLiteral("ab") + QChar(0xD800), 2},
        {"yen sign: its byte reads back as a backslash", QString::fromUtf8("\xC2\xA5" "100"), 0},
        {"overline: its byte reads back as a tilde", QString::fromUtf8("x\xE2\x80\xBE"), 1},
        {"accented Latin letter", QString::fromUtf8("caf\xC3\xA9"), 3},
        {"full-width hyphen-minus (the minus sign is 0x817C)", QString::fromUtf8("\xEF\xBC\x8D"), 0},
        {"full-width tilde (the wave dash is 0x8160)", QString::fromUtf8("\xEF\xBD\x9E"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The index counts UTF-16 units up to the first character that cannot be written, e.g.
        // "a😀" fails at 1, where the surrogate pair begins.
        qsizetype bad = -1;
        EXPECT_EQ(SJ::encode(c.text, &bad), std::nullopt);
        EXPECT_EQ(bad, c.index);
    }
}

TEST(ShiftJis, FailureMessagesNameTheLineAndColumn)
{
    const QByteArray bytes = hex("3b0a41428a");  // ";\nAB" and a cut lead byte
    qsizetype bad = -1;
    ASSERT_FALSE(SJ::decode(bytes, &bad));
    EXPECT_EQ(SJ::decodeFailure(bytes, bad),
              QStringLiteral("The text is not Shift_JIS: the byte 0x8A at line 2, byte 3 forms no character."));

    const QString text = QString::fromUtf8("MOVE(1)\r\n; 費用 €5");
    ASSERT_FALSE(SJ::encode(text, &bad));
    EXPECT_EQ(SJ::encodeFailure(text, bad),
              QString::fromUtf8("The character “€” (U+20AC) at line 2, column 6 cannot be written in Shift_JIS."));
}

} // namespace
