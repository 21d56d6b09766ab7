/*
 * Copies the top-level items of a source folder into the root of a card volume, one item per timer
 * tick inside a modal dialog, and gathers failures into one message at the end. CopyFile resolves
 * and vets the card's volume root, starts the single-shot timer and blocks in exec(). Each
 * Timer1_Action re-reads the listing, copies the entry at mItemNum through SDCardCopy::copyItem
 * and restarts the timer until the list runs out or Abort is set. copyItem drives a Copier, which
 * follows links to their targets, recurses into folders while tracking the ones it is inside, and
 * writes files through QSaveFile.
 */
#include "setup/MakeSDWin.h"

#include "app/LocalizeModule.h"
#include "platform/Ui.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QStorageInfo>
#include <QTimer>
#include <filesystem>

QPointer<MakeSDWin> MakeSDWin::sInstance;

namespace {

constexpr int kTickMs = 100;
// Each read hands at most 1 MiB to the writer, so a large file never sits in memory whole.
constexpr qint64 kChunk = 1 << 20;
// Only this many failure lines are listed; the rest are counted.
constexpr int kListedFailures = 20;

// Returns an empty string when Qt cannot identify the volume or it is not ready; CopyFile treats
// empty as "cannot be found".
QString mountPointOf(const QString &folder)
{
    const QStorageInfo volume(folder);
    return volume.isValid() && volume.isReady() ? volume.rootPath() : QString();
}

// Every entry of a folder, hidden ones included, in name order.
QFileInfoList folderEntries(const QString &folder)
{
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
}

// Rejecting empty names, ".", "..", slashes and NUL keeps copyItem writing exactly one entry
// directly inside the target folder.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// The error_code overload returns false instead of throwing for a missing or unreadable path.
// encodeName gives the local 8-bit bytes for the path.
bool isRegularFile(const QString &path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(QFile::encodeName(path).toStdString()), error);
}

// One copy of a tree: remembers the folders it is inside (a link back up would never end)
// and collects what failed.
class Copier {
public:
    // The folder that holds the item counts as one being copied: a link inside the item
    // that leads back to it would copy the item into itself.
    Copier(QStringList *failures, const QString &holder) : mFailures(failures)
    {
        // An unresolvable holder adds nothing; only the folders entered later are then tracked.
        const QString canonical = QFileInfo(holder).canonicalFilePath();
        if (!canonical.isEmpty())
            mInside.insert(canonical);
    }

    bool copyEntry(const QFileInfo &source, const QString &target, const QString &shown)
    {
        QString real = source.absoluteFilePath();
        if (source.isSymLink()) {
            // A link is resolved all the way; a dangling link has an empty canonical path.
            real = source.canonicalFilePath();
            if (real.isEmpty())
                return fail(shown, QStringLiteral("the link points to nothing"));
        }
        // The resolved path decides the kind, so a link to a folder is copied as a folder and a
        // link to a file as a file.
        const QFileInfo item(real);
        if (item.isDir())
            return copyFolder(item.canonicalFilePath(), target, shown);
        if (isRegularFile(real))
            return copyFile(real, target, shown);
        return fail(shown, QStringLiteral("not a file or folder"));
    }

private:
    // Records "shown: reason" when a list was given and returns false, so callers can write
    // "return fail(...)".
    bool fail(const QString &shown, const QString &reason)
    {
        if (mFailures)
            mFailures->append(shown + QStringLiteral(": ") + reason);
        return false;
    }

    bool copyFile(const QString &source, const QString &target, const QString &shown)
    {
        // An existing link or folder at the target name is reported and left in place rather than
        // overwritten.
        const QFileInfo existing(target);
        if (existing.isSymLink())
            return fail(shown, QStringLiteral("a link of that name is on the card"));
        if (existing.isDir())
            return fail(shown, QStringLiteral("a folder of that name is on the card"));
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            return fail(shown, in.errorString());
        // The old file on the card is replaced only by a complete copy: a full card keeps it.
        QSaveFile out(target);
        QString reason;
        const bool copied = Platform::writeWholeFile(
            out,
            [&](QByteArray &piece, QString &why) {
                piece = in.read(kChunk);
                if (in.error() == QFileDevice::NoError)
                    return true;
                why = in.errorString();
                return false;
            },
            &reason);
        // fail runs only when the copy did not complete, adding the writer's reason.
        return copied || fail(shown, reason);
    }

    bool copyFolder(const QString &source, const QString &target, const QString &shown)
    {
        // source is canonical here, since copyEntry passes canonicalFilePath, so a link back to
        // any ancestor matches an entry of mInside.
        if (mInside.contains(source))
            return fail(shown, QStringLiteral("a link leads back into a folder being copied"));
        const QFileInfo existing(target);
        // The target's parent is resolved and the name appended, so the target is compared in
        // canonical form. Example: source /data and target /data/sub/x give targetPath
        // /data/sub/x, which starts with "/data/" and is refused before an endless copy.
        const QString targetParent = QFileInfo(existing.absolutePath()).canonicalFilePath();
        const QString targetPath = targetParent + QLatin1Char('/') + existing.fileName();
        if (targetParent.isEmpty() || targetPath == source || targetPath.startsWith(source + QLatin1Char('/')))
            return fail(shown, QStringLiteral("the card lies inside this folder"));
        if (existing.isSymLink())
            return fail(shown, QStringLiteral("a link of that name is on the card"));
        if (existing.exists() && !existing.isDir())
            return fail(shown, QStringLiteral("a file of that name is on the card"));
        // An existing folder is reused, which is how same-named folders merge.
        if (!existing.exists() && !QDir().mkdir(target))
            return fail(shown, QStringLiteral("the folder cannot be made on the card"));

        bool ok = true;
        // Inserted before recursion and removed after, so mInside holds only the chain of
        // ancestors. A folder reached twice through sibling links is therefore copied twice, not
        // refused.
        mInside.insert(source);
        const QFileInfoList entries = folderEntries(source);
        for (const QFileInfo &entry : entries)
            ok = copyEntry(entry, target + QLatin1Char('/') + entry.fileName(),
                           shown + QLatin1Char('/') + entry.fileName())
                 && ok;
        mInside.remove(source);
        return ok;
    }

    QStringList *mFailures;
    QSet<QString> mInside;
};

} // namespace

namespace SDCardCopy {

bool copyItem(const QString &sourcePath, const QString &targetFolder, const QString &name, QStringList *failures)
{
    if (!isPlainName(name)) {
        if (failures)
            failures->append(name + QStringLiteral(": not a plain file name"));
        return false;
    }
    // Adds a trailing slash so that "folder + name" forms a path whether or not targetFolder ended
    // in one.
    QString folder = targetFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QFileInfo item(sourcePath);
    // The item's own parent seeds the Copier's guard.
    return Copier(failures, item.absolutePath()).copyEntry(item, folder + name, name);
}

} // namespace SDCardCopy

// Tests can replace this function; CopyFile calls only through it.
std::function<QString(const QString &)> MakeSDWin::volumeRootOf = mountPointOf;

MakeSDWin *MakeSDWin::instance()
{
    // A window is reused only while sInstance still points at it. CopyFile clears sInstance on
    // every path, so the next copy gets a fresh window.
    if (!sInstance)
        sInstance = new MakeSDWin;
    return sInstance;
}

MakeSDWin::MakeSDWin()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("MakeSDWin"));
    setWindowTitle(LocalizeModule::kMakeSDCard());
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(360, 100);

    mFnEF = new QLabel(QStringLiteral("Copy..."), this);
    mFnEF->setGeometry(13, 9, 337, 20);
    mFnEF->setTextFormat(Qt::PlainText);  // a file name is shown as it is
    mFnEF->setTextInteractionFlags(Qt::NoTextInteraction);

    mPb = new QProgressBar(this);
    mPb->setGeometry(10, 34, 340, 20);
    // Qt shows a bar whose maximum is 0 as busy; an empty bar says "nothing done yet".
    mPb->setRange(0, 1);
    mPb->setValue(0);
    mPb->setTextVisible(false);

    mPushButton1 = new QPushButton(LocalizeModule::kAbort(), this);
    mPushButton1->setGeometry(141, 66, 80, 20);
    mPushButton1->setAutoDefault(false);
    mPushButton1->setDefault(false);
    connect(mPushButton1, &QPushButton::clicked, this, &MakeSDWin::PushButton1_Action);

    // One tick at a time: the timer is started again only when a tick has ended.
    mTimer1 = new QTimer(this);
    mTimer1->setInterval(kTickMs);
    mTimer1->setSingleShot(true);
    connect(mTimer1, &QTimer::timeout, this, &MakeSDWin::Timer1_Action);
}

void MakeSDWin::CopyFile(const QString &source, const QString &target)
{
    mF = source;
    const QString root = volumeRootOf(target);
    // The root is resolved to its canonical form so it compares correctly with "/" and with the
    // resolved source below.
    const QString canonicalRoot = QDir(root).canonicalPath();
    QString refusal;
    if (root.isEmpty() || canonicalRoot.isEmpty())
        refusal = QStringLiteral("The folder chosen for the card cannot be found. Nothing was copied.");
    else if (canonicalRoot == QDir::rootPath())
        refusal = QStringLiteral("The folder chosen for the card is not on a card or other removable volume "
                                 "(it is on the system's own disk). Nothing was copied.");
    else if (QDir(source).canonicalPath() == canonicalRoot)
        refusal = QStringLiteral("The board data folder is the card itself. Nothing was copied.");
    if (!refusal.isEmpty()) {
        Platform::beep();
        Platform::message(refusal);
        // sInstance is cleared before deleteLater so instance() never hands out the window being
        // deleted.
        sInstance = nullptr;
        deleteLater();
        return;
    }

    // Copies go to the volume root even when the user picked a subfolder of the card.
    mG = canonicalRoot;
    mItemNum = 1;
    // The timer starts before exec, so the first tick fires inside the dialog's own event loop.
    // exec returns when stop accepts or the dialog is closed.
    mTimer1->start();
    QPointer<MakeSDWin> self(this);
    exec();
    // If the window was deleted during exec, no member may be touched.
    if (!self)
        return;
    sInstance = nullptr;
    reportFailures();
    deleteLater();
}

int MakeSDWin::itemCount() const
{
    return int(folderEntries(mF).size());
}

void MakeSDWin::Timer1_Action()
{
    // The listing is re-read on every tick, so entries added or removed meanwhile shift what
    // mItemNum points at.
    const QFileInfoList entries = folderEntries(mF);
    if (entries.size() < mItemNum) {
        stop();
        return;
    }
    const QFileInfo item = entries.at(mItemNum - 1);
    // Hidden entries are skipped but still advance mItemNum and the bar.
    if (!item.isHidden()) {
        mFnEF->setText(item.fileName());
        mFnEF->repaint();
        // The returned flag is ignored; failures arrive through mFailures.
        SDCardCopy::copyItem(item.absoluteFilePath(), mG, item.fileName(), &mFailures);
    }
    ++mItemNum;

    const int count = itemCount();
    // Abort is seen only after an item finishes, so the copy stops between items, never inside
    // one. Example: with 5 entries, after item 5 mItemNum is 6 > 5 and the dialog closes.
    if (count < mItemNum || mDoCancel) {
        stop();
        return;
    }
    mPb->setMaximum(count);
    // The bar shows the number of the next item out of the current count, e.g. 2 of 5 after the
    // first item.
    mPb->setValue(mItemNum);
    mPb->repaint();
    mTimer1->start();
}

void MakeSDWin::PushButton1_Action()
{
    // Only sets the flag; the tick in progress finishes its item first.
    mDoCancel = true;
}

void MakeSDWin::stop()
{
    // Stopping the timer first keeps a pending tick from firing after the dialog has closed.
    mTimer1->stop();
    accept();
}

void MakeSDWin::done(int result)
{
    // Closing by the close box ends the copy before the next item.
    mTimer1->stop();
    QDialog::done(result);
}

void MakeSDWin::reportFailures()
{
    if (mFailures.isEmpty())
        return;
    // Example: 23 failures give 20 lines plus "... and 3 more".
    QStringList shown = mFailures.mid(0, kListedFailures);
    if (mFailures.size() > kListedFailures)
        shown.append(QStringLiteral("... and %1 more").arg(mFailures.size() - kListedFailures));
    Platform::beep();
    Platform::message(QStringLiteral("These items could not be copied to the card:\n\n") + shown.join(QLatin1Char('\n')));
}
