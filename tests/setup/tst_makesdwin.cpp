// The SD-card maker: the top-level items of the board data folder go to the card's root
// one per tick, hidden ones passed over and folders whole; Abort and the close box stop
// it between items; failures are listed; a folder on the system's own disk is refused.

#include "WindowFixture.h"

#include "app/LocalizeModule.h"
#include "setup/MakeSDWin.h"

#include "FileSizeLimit.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <unistd.h>

namespace {

// Every test copies from mSource, and volumeRootOf is pointed at mCard, so the copy lands there
// whatever target is chosen. The real lookup is kept to restore it and for the cases that need it.
class MakeSDWinTest : public SettingsWindowTest {
protected:
    void SetUp() override
    {
        SettingsWindowTest::SetUp();
        // An ASSERT in SetUp stops the test before anything runs against a folder that could not
        // be made.
        ASSERT_TRUE(mSource.isValid());
        ASSERT_TRUE(mCard.isValid());
        mOldRootOf = MakeSDWin::volumeRootOf;
        // The temporary folder stands in for the card's mount point.
        MakeSDWin::volumeRootOf = [this](const QString &) { return mCard.path(); };
    }
    void TearDown() override
    {
        // The real lookup is put back before the base tear-down, so no later test calls this
        // fixture's lambda, which captures this.
        MakeSDWin::volumeRootOf = mOldRootOf;
        SettingsWindowTest::TearDown();
    }

    QString src(const QString &relative) const { return mSource.path() + QLatin1Char('/') + relative; }
    QString card(const QString &relative) const { return mCard.path() + QLatin1Char('/') + relative; }
    // Parent folders are made first, so nested paths such as sub/deeper/leaf.txt can be written.
    void put(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeFile(path, bytes);
    }
    QStringList cardEntries(const QString &folder = {}) const
    {
        // Hidden entries are listed too, without . and .., in name order so that lists compare
        // stably.
        return QDir(card(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // One snapshot of the bar's maximum and value, the label's text and whether the window is
    // shown.
    struct Tick {
        int maximum, value;
        QString label;
        bool visible;
    };
    // Runs a copy and records the window after every tick; tickAction runs after tick n.
    QList<Tick> copy(const QString &target, std::function<void(MakeSDWin *, int)> tickAction = {})
    {
        QList<Tick> ticks;
        // The guarded pointer turns null when the window deletes itself, which the wait below
        // relies on. Using w as the connection's context ends the connection along with the
        // window.
        QPointer<MakeSDWin> w = MakeSDWin::instance();
        QObject::connect(w->Timer1(), &QTimer::timeout, w, [&ticks, w, tickAction] {
            ticks.append({w->pb()->maximum(), w->pb()->value(), w->fnEF()->text(), w->isVisible()});
            if (tickAction)
                tickAction(w, int(ticks.size()));
        });
        w->CopyFile(mSource.path(), target);
        // The copy runs from the event loop; the wait gives the window up to a second to finish
        // and be deleted.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 1000)) << "released on closing";
        return ticks;
    }

    QTemporaryDir mSource;
    QTemporaryDir mCard;
    std::function<QString(const QString &)> mOldRootOf;
};

TEST_F(MakeSDWinTest, TheWindowIsASmallModalProgressWindow)
{
    MakeSDWin *w = MakeSDWin::instance();
    // instance hands back the same window until that window is deleted.
    EXPECT_EQ(w, MakeSDWin::instance());
    EXPECT_EQ(w->windowTitle(), LocalizeModule::kMakeSDCard());
    EXPECT_EQ(w->size(), QSize(360, 100));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(w->fnEF()->geometry(), QRect(13, 9, 337, 20));
    EXPECT_EQ(w->fnEF()->text(), QStringLiteral("Copy..."));
    EXPECT_EQ(w->pb()->geometry(), QRect(10, 34, 340, 20));
    EXPECT_EQ(w->pb()->value(), 0);
    EXPECT_EQ(w->PushButton1()->geometry(), QRect(141, 66, 80, 20));
    EXPECT_EQ(w->PushButton1()->text(), LocalizeModule::kAbort());
    EXPECT_FALSE(w->PushButton1()->isDefault());
    EXPECT_EQ(w->Timer1()->interval(), 100);
    EXPECT_FALSE(w->Timer1()->isActive());
    EXPECT_FALSE(w->mDoCancel);
    // Deleting the window lets the next call to instance make a new one.
    delete w;
}

TEST_F(MakeSDWinTest, VisibleItemsGoToTheCardsRootWithTheirContents)
{
    put(src("a.txt"), "A");
    // .hidden is passed over, while .nested-hidden below is copied because its folder goes over
    // whole.
    put(src(".hidden"), "secret");
    put(src("b.wav"), QByteArray(3 << 20, 'w'));  // more than one chunk
    put(src("c.txt"), "C");
    put(src("sub/inner.txt"), "inner");
    put(src("sub/.nested-hidden"), "nested");
    put(src("sub/deeper/leaf.txt"), "leaf");
    QDir().mkpath(src("zempty"));
    // The chosen target lies deep on the card, yet the items land at the card's root, and what was
    // already there stays.
    put(card("some/deep/folder/keep.txt"), "keep");

    const QList<Tick> ticks = copy(card("some/deep/folder"));

    EXPECT_EQ(cardEntries(), (QStringList{"a.txt", "b.wav", "c.txt", "some", "sub", "zempty"}));
    EXPECT_EQ(readFile(card("a.txt")), "A");
    EXPECT_EQ(readFile(card("b.wav")), QByteArray(3 << 20, 'w'));
    EXPECT_EQ(readFile(card("sub/inner.txt")), "inner");
    EXPECT_EQ(readFile(card("sub/.nested-hidden")), "nested") << "a folder goes over whole";
    EXPECT_EQ(readFile(card("sub/deeper/leaf.txt")), "leaf");
    EXPECT_EQ(readFile(card("some/deep/folder/keep.txt")), "keep") << "nothing on the card is touched";
    EXPECT_TRUE(mMessages.isEmpty());

    // Six items, the hidden one among them (entries in name order: .hidden first): one
    // per tick, the bar one item ahead, the window closing with the last.
    ASSERT_EQ(ticks.size(), 6);
    EXPECT_EQ(ticks[0].label, QStringLiteral("Copy...")) << "the hidden item is passed over";
    EXPECT_EQ(ticks[0].maximum, 6);
    // The bar's value is the tick index plus two: 2 at the first tick and 6, the maximum, at the
    // fifth.
    EXPECT_EQ(ticks[0].value, 2);
    EXPECT_EQ(ticks[1].label, QStringLiteral("a.txt"));
    EXPECT_EQ(ticks[4].label, QStringLiteral("sub"));
    EXPECT_EQ(ticks[4].value, 6);
    EXPECT_TRUE(ticks[4].visible);
    EXPECT_EQ(ticks[5].label, QStringLiteral("zempty"));
    EXPECT_FALSE(ticks[5].visible) << "the last tick closes the window";
}

// A shorter new file replaces a longer old one whole, with no old bytes left at its end. A folder
// already on the card keeps its other files.
TEST_F(MakeSDWinTest, SameNamedFilesAreReplacedAndFoldersMerged)
{
    put(src("a.txt"), "new");
    put(src("sub/inner.txt"), "new inner");
    put(card("a.txt"), "old and longer");
    put(card("sub/other.txt"), "other");
    put(card("sub/inner.txt"), "old inner");
    copy(mCard.path());
    EXPECT_EQ(readFile(card("a.txt")), "new");
    EXPECT_EQ(readFile(card("sub/inner.txt")), "new inner");
    EXPECT_EQ(readFile(card("sub/other.txt")), "other");
    EXPECT_TRUE(mMessages.isEmpty());
}

// With nothing visible to copy, the label never changes from Copy..., and an empty source still
// takes one tick before the window closes.
TEST_F(MakeSDWinTest, EdgeFolders)
{
    struct Case {
        const char *what;
        QStringList files;
        int ticks;
        QStringList onCard;
    } cases[] = {
        {"an empty folder closes at the first tick", {}, 1, {}},
        {"only hidden items: one tick each, nothing copied", {".a", ".b"}, 2, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &f : c.files)
            put(src(f), "x");
        const QList<Tick> ticks = copy(mCard.path());
        EXPECT_EQ(ticks.size(), c.ticks);
        for (const Tick &t : ticks)
            EXPECT_EQ(t.label, QStringLiteral("Copy..."));
        EXPECT_EQ(cardEntries(), c.onCard);
        EXPECT_TRUE(mMessages.isEmpty());
        // The files are removed so the next case starts from an empty source; the card stays empty
        // in both cases.
        for (const QString &f : c.files)
            QFile::remove(src(f));
    }
}

TEST_F(MakeSDWinTest, AbortStopsAfterTheNextItem)
{
    for (const char *name : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"})
        put(src(QString::fromLatin1(name)), name);
    // Abort clicked while the first item is copied is handled once that tick has ended.
    const QList<Tick> ticks = copy(mCard.path(), [](MakeSDWin *w, int tick) {
        // Queuing the click makes it arrive from the event loop after this slot returns, not
        // inside the timer's handling.
        if (tick == 1)
            QMetaObject::invokeMethod(w->PushButton1(), &QPushButton::click, Qt::QueuedConnection);
    });
    // One more tick copies 2.txt before the cancel takes hold, so two items reach the card.
    EXPECT_EQ(ticks.size(), 2);
    EXPECT_EQ(cardEntries(), (QStringList{"1.txt", "2.txt"}));
    EXPECT_TRUE(mMessages.isEmpty());
}

// Unlike Abort, closing the window stops the copy before the next item: no second tick runs and
// only 1.txt is copied.
TEST_F(MakeSDWinTest, TheCloseBoxStopsBeforeTheNextItem)
{
    for (const char *name : {"1.txt", "2.txt", "3.txt"})
        put(src(QString::fromLatin1(name)), name);
    const QList<Tick> ticks = copy(mCard.path(), [](MakeSDWin *w, int tick) {
        if (tick == 1)
            QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
    });
    EXPECT_EQ(ticks.size(), 1);
    EXPECT_EQ(cardEntries(), QStringList{"1.txt"});
}

// Failures do not stop the copy. Every item that fails is gathered into one message with one beep,
// while good items before and after still go over.
TEST_F(MakeSDWinTest, ItemsThatCannotBeCopiedAreReportedAndTheRestGoesOn)
{
    put(src("a.txt"), "A");
    put(src("b.txt"), "B");
    put(src("sub/inner.txt"), "inner");
    put(src("sub/fine.txt"), "fine");
    put(src("z.txt"), "Z");
    QDir().mkpath(card("b.txt"));            // a folder where a file must go
    QDir().mkpath(card("sub/inner.txt"));    // the same, inside a folder
    // The link's target does not exist, so the copy finds nothing behind it.
    ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent/zorvane"), src("dangling")));
    // A link inside sub that leads back to the source folder, which would repeat without end if it
    // were followed.
    ASSERT_TRUE(QFile::link(mSource.path(), src("sub/loop")));  // a link back up
    const int beepsBefore = beeps();

    copy(mCard.path());

    EXPECT_EQ(readFile(card("a.txt")), "A");
    EXPECT_EQ(readFile(card("sub/fine.txt")), "fine");
    EXPECT_EQ(readFile(card("z.txt")), "Z");
    ASSERT_EQ(mMessages.size(), 1);
    const QString &text = mMessages.first();
    EXPECT_TRUE(text.contains(QStringLiteral("b.txt: a folder of that name is on the card"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("sub/inner.txt: a folder of that name"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("dangling: the link points to nothing"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("sub/loop: a link leads back"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("a.txt:")));
    EXPECT_EQ(beeps(), beepsBefore + 1);
    // The looping link was not followed into the card.
    EXPECT_FALSE(QFile::exists(card("sub/loop/sub")));
}

// Links are followed: the card gets real folders and files holding what the links point to, not
// links.
TEST_F(MakeSDWinTest, ALinkIsCopiedAsWhatItPointsTo)
{
    QTemporaryDir elsewhere;
    put(elsewhere.path() + QStringLiteral("/folder/f.txt"), "far");
    put(elsewhere.path() + QStringLiteral("/file.txt"), "file");
    ASSERT_TRUE(QFile::link(elsewhere.path() + QStringLiteral("/folder"), src("linked-folder")));
    ASSERT_TRUE(QFile::link(elsewhere.path() + QStringLiteral("/file.txt"), src("linked-file")));
    copy(mCard.path());
    EXPECT_FALSE(QFileInfo(card("linked-folder")).isSymLink());
    EXPECT_EQ(readFile(card("linked-folder/f.txt")), "far");
    EXPECT_FALSE(QFileInfo(card("linked-file")).isSymLink());
    EXPECT_EQ(readFile(card("linked-file")), "file");
}

// Each target is refused with one beep and one message, and the window still deletes itself. The
// cases are the real lookup of /, a volume whose root is /, a folder that does not exist, and the
// source folder as its own card; nothing reaches / or the card.
TEST_F(MakeSDWinTest, AFolderOnTheSystemsOwnDiskIsNoCard)
{
    put(src("a.txt"), "A");
    struct Case {
        const char *what;
        std::function<QString(const QString &)> rootOf;
        QString target;
    } cases[] = {
        {"the real volume lookup of the root folder", mOldRootOf, QStringLiteral("/")},
        {"a volume whose root is the system root", [](const QString &) { return QStringLiteral("/"); },
         mCard.path()},
        {"a folder that does not exist", mOldRootOf, QStringLiteral("/nonexistent/zorvane/card")},
        {"the source itself as the card", [this](const QString &) { return mSource.path(); }, mSource.path()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        mMessages.clear();
        const int beepsBefore = beeps();
        // Each case sets its own lookup, and tear-down restores the real one.
        MakeSDWin::volumeRootOf = c.rootOf;
        QPointer<MakeSDWin> w = MakeSDWin::instance();
        w->CopyFile(mSource.path(), c.target);
        EXPECT_EQ(beeps(), beepsBefore + 1);
        EXPECT_EQ(mMessages.size(), 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 1000));
        EXPECT_FALSE(QFile::exists(QStringLiteral("/a.txt")));
    }
    EXPECT_TRUE(cardEntries().isEmpty());
}

// The real lookup of the mount point, on a RAM disk that stands in for a card: the copy
// lands in the mount point's root, not in the folder chosen.
TEST_F(MakeSDWinTest, TheRealVolumeLookupFindsTheMountPoint)
{
    // The test runs only where /dev/shm is its own mount point and can be written.
    const QString shm = QStringLiteral("/dev/shm");
    if (QStorageInfo(shm).rootPath() != shm || !QFileInfo(shm).isWritable())
        GTEST_SKIP() << "no separate RAM disk mounted at /dev/shm";
    MakeSDWin::volumeRootOf = mOldRootOf;
    QTemporaryDir chosen(shm + QStringLiteral("/zorvane-card-XXXXXX"));
    ASSERT_TRUE(chosen.isValid());
    ASSERT_TRUE(QDir().mkpath(chosen.path() + QStringLiteral("/deep")));
    // The process id keeps the name apart from other runs that share /dev/shm.
    const QString name = QStringLiteral("zorvane-sd-%1.txt").arg(getpid());
    put(src(name), "on the card");
    copy(chosen.path() + QStringLiteral("/deep"));
    // The file is looked for at the mount point's root, not under chosen/deep.
    const QString landed = shm + QLatin1Char('/') + name;
    EXPECT_EQ(readFile(landed), "on the card");
    // The file lies outside any temporary folder, so it is removed by hand.
    QFile::remove(landed);
    EXPECT_TRUE(mMessages.isEmpty());
}

// A full card keeps each file it had byte for byte (small files as well as ones larger than a
// read), leaves no temporary copy, and the failure names the file and the system's reason.
TEST_F(MakeSDWinTest, AFullCardKeepsTheOldFilesAndSaysWhy)
{
    // Fresh temporary folders, and a local put that fails the test when a file cannot be opened.
    QTemporaryDir source, target;
    const auto put = [](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const QByteArray old = "the card's own copy";
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {{"small.txt", QByteArray(3000, 's')}, {"large.wav", QByteArray(3 << 20, 'l')}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        put(source.filePath(name), c.bytes);
        put(target.filePath(name), old);
        QStringList failures;
        {
            // While full is in scope, the copy must fail with the system's File too large reason;
            // closing the block ends it before the retry.
            FileSizeLimit full(1000);
            EXPECT_FALSE(SDCardCopy::copyItem(source.filePath(name), target.path(), name, &failures));
        }
        ASSERT_EQ(failures.size(), 1);
        EXPECT_TRUE(failures[0].startsWith(name + QStringLiteral(": "))) << failures[0].toStdString();
        EXPECT_TRUE(failures[0].contains(QStringLiteral("File too large"))) << failures[0].toStdString();
        EXPECT_EQ(readFile(target.filePath(name)), old);
        // Counting the target's files shows that no temporary copy is left: one file after the
        // first case, two after the second.
        EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden).size(), &c == cases ? 1 : 2);
        // With room the copy replaces it whole.
        failures.clear();
        EXPECT_TRUE(SDCardCopy::copyItem(source.filePath(name), target.path(), name, &failures));
        EXPECT_EQ(readFile(target.filePath(name)), c.bytes);
    }
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("large.wav"), QStringLiteral("small.txt")}));
}

// copyItem refuses a single dot, two dots, an empty name and any name holding a slash, and it
// writes nothing into the target.
TEST(SDCardCopy, ANameThatIsNoPlainNameIsRefused)
{
    QTemporaryDir source, target;
    QFile f(source.path() + QStringLiteral("/a.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("A");
    f.close();
    for (const char *name : {"..", ".", "", "../escape", "sub/a.txt"}) {
        SCOPED_TRACE(name);
        QStringList failures;
        EXPECT_FALSE(SDCardCopy::copyItem(f.fileName(), target.path(), QString::fromLatin1(name), &failures));
        ASSERT_EQ(failures.size(), 1);
        EXPECT_TRUE(failures.first().endsWith(QStringLiteral("not a plain file name")));
    }
    EXPECT_TRUE(QDir(target.path()).isEmpty());
    // An escape through .. would have put a file named escape in the target's parent folder.
    EXPECT_FALSE(QFile::exists(QFileInfo(target.path()).absolutePath() + QStringLiteral("/escape")));
}

} // namespace
