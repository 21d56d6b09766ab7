// The pose editor's pose exchange: pose lines, paste and drop, and the undo history.

#include "pose/PoseWindow.h"
#include "pose/PoseWindowSupport.h"

#include "app/MyPicBtnClass.h"
#include "robotstate/AngleClass.h"
#include "board/CMDModule.h"
#include "pose/PoseControls.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"

#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>
#include <QMimeData>
#include <QRegularExpression>
#include <QTimer>

using namespace PoseSupport;

// ---------------------------------------------------------------------------------------
// Pose lines and history

QString PoseWindow::GetMotionData()
{
    QString line = QStringLiteral("1\tP\tZpose%1\t").arg(PreferModule::CountMotion());
    for (int i = 0; i < kServos; ++i) {
        // A field left holding something other than a number did not move its servo. A
        // number goes in as the whole number the servo was given: a blank, TAB or line end
        // around it would shift every later field of the line.
        const QString t = QKModule::CheckValueString(mRelaEF[i]->text());
        line += isNumber(t) ? QString::number(toInt32(t.trimmed().toDouble()))
                            : QString::number(CMDModule::gSv[i]->Dv() - CMDModule::gHm[i]);
        line += u'\t';
    }
    line += QStringLiteral("1\t");
    return line;
}

void PoseWindow::DoApplyPose(const QByteArray &motionText)
{
    DoApplyPose(QString::fromUtf8(motionText));
}

namespace {
// The first line of a text that is not empty, whatever its line ends: an empty line
// ahead of the pose (a copy that began with a line end) would blank every field.
QString firstPoseLine(const QString &text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    for (const QString &line : text.split(lineEnd))
        if (!line.isEmpty())
            return line;
    return {};
}
} // namespace

void PoseWindow::DoApplyPose(const QString &poseText)
{
    // An empty text would blank every relative field; there is no pose in it.
    if (poseText.isEmpty() || QKModule::CheckProgramData(QStringView(poseText)) != 1)
        return;
    const QString line = firstPoseLine(poseText);
    if (line.isEmpty())
        return;
    const QStringList fields = line.split(u'\t');
    for (int k = 0; k < kServos; ++k) {
        mStopAngle = true;
        mRelaEF[k]->setText(fields.value(3 + k));
    }
    mStopAngle = false;
    mSliderTimer->setSingleShot(true);
    mSliderTimer->start();
}

void PoseWindow::DoApplyProgram(const QString &text)
{
    if (QKModule::CheckProgramData(QStringView(text)) != 2)
        return;
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').remove(u' ');
    QString values;
    const qsizetype from = t.indexOf(QStringLiteral("MOVE("), 0, Qt::CaseInsensitive);
    if (from >= 0) {
        const qsizetype start = from + 5;
        const qsizetype next = t.indexOf(QStringLiteral("MOVE("), start, Qt::CaseInsensitive);
        values = t.mid(start, next < 0 ? -1 : next - start);
        values = values.left(values.indexOf(u')') < 0 ? values.size() : values.indexOf(u')'));
    }
    const QStringList list = values.split(u',');
    for (int k = 0; k < kServos; ++k) {
        mStopAngle = true;
        // Blanks are gone but TABs stay: a value is written without the TABs around it.
        const QString v = list.value(k).trimmed();
        if (isNumber(v))
            mRelaEF[k]->setText(v);
    }
    mStopAngle = false;
    mSliderTimer->setSingleShot(true);
    mSliderTimer->start();
}

void PoseWindow::DoApplyText(const QString &text)
{
    switch (QKModule::CheckProgramData(QStringView(text))) {
    case 1: DoApplyPose(text); break;
    case 2: DoApplyProgram(text); break;
    default: break;
    }
}

bool PoseWindow::DoApplyFile(const QString &path)
{
    QFile file(path);
    // A dropped file larger than any pose or program text is not read into memory.
    if (file.size() > kMaxDroppedFile || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(kMaxDroppedFile + 1);
    if (bytes.size() > kMaxDroppedFile)
        return false;
    DoApplyText(QString::fromUtf8(PreferModule::ToUTF8(bytes)));
    return true;
}

void PoseWindow::DoPaste(const QMimeData *data)
{
    if (!data)
        return;
    const QString myMO = QStringLiteral("MyMO");
    if (data->hasFormat(myMO)) {
        const QString payload = QString::fromUtf8(data->data(myMO));
        DoApplyText(payload.section(QStringLiteral("<-- / -->"), 2, 2));
    } else if (data->hasText()) {
        DoApplyText(data->text());
    }
}

bool PoseWindow::canPaste(const QMimeData *data)
{
    if (!data)
        return false;
    const QString myMO = QStringLiteral("MyMO");
    if (data->hasFormat(myMO)) {
        const QString third = QString::fromUtf8(data->data(myMO)).section(QStringLiteral("<-- / -->"), 2, 2);
        if (!third.isEmpty() && QKModule::CheckProgramData(QStringView(third)) > 0)
            return true;
    }
    const QString text = data->text();
    return !text.isEmpty() && QKModule::CheckProgramData(QStringView(text)) > 0;
}

void PoseWindow::dragEnterEvent(QDragEnterEvent *e)
{
    const QMimeData *data = e->mimeData();
    if (data->hasText() || data->hasUrls())
        e->acceptProposedAction();
}

void PoseWindow::dropEvent(QDropEvent *e)
{
    Event_DropObject(e->mimeData());
    e->acceptProposedAction();
}

void PoseWindow::Event_DropObject(const QMimeData *data)
{
    if (!data)
        return;
    // QMimeData counts dropped files as text too; only real text takes this path.
    if (data->hasFormat(QStringLiteral("text/plain"))) {
        DoApplyText(data->text());
    } else if (data->hasUrls() && !data->urls().isEmpty()) {
        const QUrl url = data->urls().first();
        if (url.isLocalFile() && isPlainTextFile(url.toLocalFile()))
            DoApplyFile(url.toLocalFile());
    }
}

bool PoseWindow::isPlainTextFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    if (info.suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0)
        return true;
    return QMimeDatabase().mimeTypeForFile(info).inherits(QStringLiteral("text/plain"));
}

static QString poseValues(const QString &line)
{
    return line.section(u'\t', 3, 3 + PoseWindow::kServos - 1);
}

void PoseWindow::SetSliderValue()
{
    if (mUndoRedo) {
        mUndoRedo = false;
        refreshUndoButtons();
        return;
    }
    const QString line = GetMotionData();
    if (mPoseNum >= 0 && mPoseNum < mPoseData.size() && poseValues(mPoseData[mPoseNum]) == poseValues(line))
        return;
    while (mPoseData.size() > mPoseNum + 1)
        mPoseData.removeLast();
    mPoseData.append(line);
    mPoseNum = int32_t(mPoseData.size()) - 1;
    refreshUndoButtons();
}

void PoseWindow::DoUndoRedo(int32_t direction)
{
    const int target = mPoseNum + (direction == 0 ? -1 : 1);
    if (target < 0 || target >= mPoseData.size())
        return;
    mPoseNum = target;
    mUndoRedo = true;
    DoApplyPose(mPoseData[target]);
    refreshUndoButtons();
}

void PoseWindow::refreshUndoButtons()
{
    if (!mUndoRedoBtn[0])
        return;
    mUndoRedoBtn[0]->SetEnable(mPoseNum >= 1 && mPoseNum < mPoseData.size());
    mUndoRedoBtn[1]->SetEnable(mPoseNum >= 0 && mPoseNum < mPoseData.size() - 1);
}
