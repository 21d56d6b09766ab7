// Thousands of seeded random inserts, deletes, replacements, undos, redos and saves applied
// to the model and to a plain QString history; after every step the text, the line table
// and the undo state must agree with the reference.
#include "ModelFakes.h"

#include <gtest/gtest.h>
#include <random>

namespace {

class RandomEditing : public testing::Test {
protected:
    // Line ends are frequent on purpose: CR, LF and CR LF typed and deleted one at a time.
    const QStringList pieces{QStringLiteral("a"),      QStringLiteral("b"),     QStringLiteral(" "),
                             QStringLiteral("\t"),     QStringLiteral("\r"),    QStringLiteral("\n"),
                             QStringLiteral("\r\n"),   QStringLiteral("MOVE("), QStringLiteral("xy\r\nz"),
                             QStringLiteral("\n\n\r"), QStringLiteral("{\n}"),  QStringLiteral("\u3042")};

    int32_t pick(int32_t n) { return n <= 0 ? 0 : int32_t(rng() % uint32_t(n)); }

    // One primitive edit that the control records (never refused), mirrored on ref.
    void primitive(QString &ref)
    {
        const int32_t length = int32_t(ref.size());
        const int kind = pick(10);
        if (kind < 4 || length == 0) {
            QString text = pieces[pick(int32_t(pieces.size()))];
            const int32_t pos = pick(length + 1);
            if (text == QStringLiteral("\r"))
                text = field.lines.lineEnding;  // what the control does with Return
            field.Insert(pos, text);
            ref.insert(pos, text);
        } else if (kind < 8) {
            const int32_t pos = pick(length);
            const int32_t n = 1 + (pick(4) == 0 ? pick(40) : pick(3));
            field.private_remove(pos, n, true);
            ref.remove(pos, n);
        } else {
            const int32_t pos = pick(length + 1);
            const int32_t n = pick(std::min(6, length - pos + 1));
            QString text = pieces[pick(int32_t(pieces.size()))];
            if (text == QStringLiteral("\r"))
                text = field.lines.lineEnding;
            field.private_replace(pos, n, text, true, -1, false, false);
            ref.replace(pos, n, text);
        }
    }

    void check(int step)
    {
        const QString &expected = states[cur];
        ASSERT_EQ(field.text(), expected) << "step " << step;
        ASSERT_EQ(field.lines.checkInvariants(), QString()) << "step " << step;
        ASSERT_EQ(tableLines(field.lines), referenceLines(expected)) << "step " << step;
        ASSERT_EQ(field.undo.CanUndo(), cur > 0) << "step " << step;
        ASSERT_EQ(field.undo.CanRedo(), cur + 1 < states.size()) << "step " << step;
        ASSERT_EQ(field.undo.IsDirty(), cur != saved || savedLost) << "step " << step;
        const auto ref = referenceLines(expected);
        for (int k = 0; k < 3; ++k) {
            const int32_t offset = pick(int32_t(expected.size()) + 1);
            int32_t line = 0;
            while (line + 1 < int32_t(ref.size()) && ref[size_t(line) + 1].start <= offset)
                ++line;
            ASSERT_EQ(field.lines.getLineNumberForOffset(offset, 0), line) << "offset " << offset;
        }
    }

    std::mt19937 rng{20261216};
    EditFieldStub field;
    std::vector<QString> states;
    size_t cur = 0;
    size_t saved = 0;
    bool savedLost = false;
};

TEST_F(RandomEditing, ModelAgreesWithAPlainStringAfterEveryStep)
{
    const QString initial = QStringLiteral("MOVE(1,2)\r\nWAIT(3)\nJUMP(L1)\r{\n}\n");
    field.setText(initial);
    states.push_back(initial);
    int32_t nextId = 100;
    for (int step = 0; step < 20000; ++step) {
        const int r = pick(100);
        if (r < 60) {
            QString ref = states[cur];
            const bool single = pick(8) == 0;
            field.CurrentEventID = single ? 0 : nextId++;
            const int count = single ? 1 : 1 + pick(3);
            for (int i = 0; i < count; ++i)
                primitive(ref);
            if (saved > cur)
                savedLost = true;  // the saved text lay in the redo history, now dropped
            states.resize(cur + 1);
            states.push_back(ref);
            ++cur;
            if (ref.size() > 2500) {
                // Keep the text small enough to check every step: cut it down as one edit.
                field.CurrentEventID = nextId++;
                field.private_remove(0, 2000, true);
                ref.remove(0, 2000);
                states.push_back(ref);
                ++cur;
            }
        } else if (r < 76) {
            field.undo.Undo();
            if (cur > 0)
                --cur;
        } else if (r < 92) {
            field.undo.Redo();
            if (cur + 1 < states.size())
                ++cur;
        } else {
            field.undo.ResetDirtyFlag();
            saved = cur;
            savedLost = false;
        }
        check(step);
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(states.size(), 1000u);
}

// Icons through random edits: undoing an edit puts every icon back on the line it was on
// before, redoing gives the lines the edit gave, and no icon ever shows on two lines.
TEST_F(RandomEditing, IconsComeBackWithEveryUndoAndRedo)
{
    QString text;
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("MOVE(%1)\r\n").arg(i);
    QImage picture(2, 2, QImage::Format_RGB32);
    for (int round = 0; round < 2000; ++round) {
        field.setText(text);
        std::vector<TextLineAttributesPtr> marked;
        for (int32_t line : {1, 4, 5, 9}) {
            field.lines.getLine(line)->icon(picture);
            marked.push_back(field.lines.getLine(line)->getAttributes());
        }
        // One letter per line: the icon it holds, '-' for none.
        auto icons = [&] {
            QString out;
            for (int32_t i = 0; i < field.lines.Count(); ++i) {
                const TextLinePtr line = field.lines.lineIfMade(i);
                const auto own = line ? line->getAttributes() : nullptr;
                const auto at = std::find(marked.begin(), marked.end(), own);
                out += at == marked.end() ? QLatin1Char('-') : QLatin1Char('A' + (at - marked.begin()));
            }
            return out;
        };
        std::vector<QString> seen{icons()};
        QString ref = text;
        for (int step = 0; step < 12; ++step) {
            field.CurrentEventID = 0;
            primitive(ref);
            seen.push_back(icons());
            for (QChar c : QStringLiteral("ABCD"))
                ASSERT_LE(seen.back().count(c), 1) << "round " << round << " step " << step;
        }
        for (size_t k = seen.size() - 1; k > 0; --k) {
            field.undo.Undo();
            ASSERT_EQ(icons(), seen[k - 1]) << "round " << round << " undo to " << k - 1;
        }
        for (size_t k = 1; k < seen.size(); ++k) {
            field.undo.Redo();
            ASSERT_EQ(icons(), seen[k]) << "round " << round << " redo to " << k;
        }
        ASSERT_EQ(field.text(), ref);
    }
}

// Bad requests straight to the buffer and the table: each is refused and nothing moves.
TEST_F(RandomEditing, OutOfRangeRequestsChangeNothing)
{
    field.setText(QStringLiteral("ab\r\ncd\ne"));
    const QString before = field.text();
    const auto table = tableLines(field.lines);
    struct Bad {
        int32_t offset, length;
        bool bufferRefuses;
    } bad[] = {{-1, 0, true}, {-5, 2, true}, {9, 0, true}, {2, -1, true}, {100, 3, true}, {0, 1000, false}};
    for (const auto &b : bad) {
        SCOPED_TRACE(testing::Message() << b.offset << "," << b.length);
        if (b.bufferRefuses) {
            EXPECT_THROW(field.buffer.replace(b.offset, b.length, QStringLiteral("x")), BufferIndexError);
            EXPECT_FALSE(field.buffer.remove(b.offset, b.length));
        }
        field.lines.replace(b.offset, b.length, QStringLiteral("x"), true);
        EXPECT_EQ(field.text(), before);
        EXPECT_EQ(tableLines(field.lines), table);
    }
    // Empty document and one huge line.
    field.setText(QString());
    field.private_remove(0, 1, true);
    EXPECT_FALSE(field.undo.CanUndo());
    EXPECT_EQ(field.lines.Count(), 1);
    const QString huge(300000, QLatin1Char('x'));
    field.setText(huge);
    field.Insert(150000, QStringLiteral("\n"));
    EXPECT_EQ(field.lines.Count(), 2);
    field.undo.Undo();
    EXPECT_EQ(field.lines.Count(), 1);
    EXPECT_EQ(field.lines.getLongestLine()->Length(), 300000);
    EXPECT_EQ(field.lines.checkInvariants(), QString());
}

}  // namespace
