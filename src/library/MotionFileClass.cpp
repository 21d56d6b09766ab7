/*
 * Implements a library document that is either a single pose, held as its own pose line, or a
 * motion, whose child documents each hold one pose line. SetData splits text into lines and
 * chooses between the two, GetData joins them back, and Duplicate copies children directly. The
 * file-wide gDeferChildIds flag is raised only while children are created, so their constructors
 * leave the id empty and ID() draws it on first request.
 */
#include "library/MotionFileClass.h"

#include "library/PoseLine.h"
#include "robotdata/NumberText.h"
#include "robotdata/PreferModule.h"
#include "robotdata/QKModule.h"

#include <QDateTime>

namespace {
// Set while a motion builds its child poses: their ids are drawn when first needed.
bool gDeferChildIds = false;
} // namespace

MotionFileClass::MotionFileClass(QByteArrayView data, QByteArrayView name, bool isMotion, QByteArrayView home,
                                 QByteArrayView note, QByteArrayView id, bool expanded)
{
    // Children built inside SetData or Duplicate get an empty id here; any other document given no
    // id draws a time name at once.
    mID = id.isEmpty() && !gDeferChildIds ? QKModule::GetTimeName().toLatin1() : id.toByteArray();
    Modify();
    setIsMotion(isMotion);
    setHome(home);
    setNote(note);
    mNumber = PreferModule::CountMotion();
    // SetData must come after setIsMotion, since it reads the flag, and before setName, since for
    // a pose it replaces the whole pose line and it may turn the document into a motion.
    SetData(data);
    setName(name);
    // Only a motion can stay expanded.
    mExpanded = expanded && IsMotion();
}

QByteArray MotionFileClass::ID() const
{
    // The lazily drawn id is stored, so later calls return the same name.
    if (mID.isEmpty())
        mID = QKModule::GetTimeName().toLatin1();
    return mID;
}

MotionFileClass::Ptr MotionFileClass::Create(QByteArrayView data, QByteArrayView name, bool isMotion,
                                             QByteArrayView home, QByteArrayView note, QByteArrayView id,
                                             bool expanded)
{
    return std::make_shared<MotionFileClass>(data, name, isMotion, home, note, id, expanded);
}

QByteArray MotionFileClass::Home() const
{
    return PreferModule::ToStr(mHome);
}

void MotionFileClass::setHome(QByteArrayView value)
{
    mHome = PreferModule::ToBool(value);
}

void MotionFileClass::setNote(QByteArrayView note)
{
    mNote = PoseLine::cleanName(note);
}

QByteArray MotionFileClass::Name() const
{
    return IsMotion() ? mMotionName : PoseName();
}

void MotionFileClass::setName(QByteArrayView name)
{
    if (IsMotion())
        mMotionName = PoseLine::cleanName(name);
    else
        setPoseName(name);
}

double MotionFileClass::PoseDuration() const
{
    return NumberText::leadingNumber(PoseLine::field(mPoseData, PoseLine::kDurationField));
}

void MotionFileClass::setPoseDuration(double seconds)
{
    mPoseData = PoseLine::withField(mPoseData, PoseLine::kDurationField, PoseLine::durationText(seconds));
}

QByteArray MotionFileClass::PoseName() const
{
    return PoseLine::field(mPoseData, PoseLine::kNameField);
}

void MotionFileClass::setPoseName(QByteArrayView name)
{
    mPoseData = PoseLine::withField(mPoseData, PoseLine::kNameField, PoseLine::cleanName(name));
}

QString MotionFileClass::ModificationDate() const
{
    // Modification holds seconds; the cast to qint64 drops any fraction of a millisecond.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(qint64(Modification * 1000.0));
    return when.toString(QStringLiteral("yyyy/MM/dd"));
}

QString MotionFileClass::ModificationTime() const
{
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(qint64(Modification * 1000.0));
    return when.toString(QStringLiteral("HH:mm:ss"));
}

const MotionFileClass *MotionFileClass::child(int32_t index) const
{
    // Out-of-range indexes and null children both give nullptr, which the callers turn into 0 or
    // an empty line.
    return index >= 0 && index < mData.size() && mData[index] ? mData[index].get() : nullptr;
}

double MotionFileClass::PoseDuration(int32_t index) const
{
    const MotionFileClass *pose = child(index);
    return pose ? pose->PoseDuration() : 0;
}

double MotionFileClass::TotalDuration() const
{
    if (!IsMotion())
        return PoseDuration();
    double total = 0;
    for (int32_t i = 0; i < mData.size(); ++i)
        total += PoseDuration(i);
    return total;
}

void MotionFileClass::SetData(QByteArrayView text)
{
    // Example: a pose given three lines gets three children and becomes a motion, so the
    // constructor's later setName stores the name as the motion name; a pose given one line keeps
    // that line as its own.
    const QList<QByteArray> lines = PoseLine::motionLines(text);
    mData.clear();
    if (lines.isEmpty()) {
        mPoseData.clear();
        return;
    }
    // A motion keeps even a single pose as a child, so that it shows under the motion and
    // can be edited there; the file holds the same lines either way.
    if (lines.size() == 1 && !IsMotion()) {
        mPoseData = lines.first();
        return;
    }
    gDeferChildIds = true;
    for (const QByteArray &line : lines)
        mData.append(Create(line, PoseLine::field(line, PoseLine::kNameField), false, "0", "", "", false));
    gDeferChildIds = false;
    // A motion keeps its flag even with one child; nothing here ever clears the flag.
    if (mData.size() > 1)
        setIsMotion(true);
}

void MotionFileClass::Modify()
{
    Modification = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

QByteArray MotionFileClass::GetData() const
{
    // A pose, or a motion without children, returns its own line as stored, with no line end
    // added.
    if (mData.isEmpty())
        return mPoseData;
    QByteArray text;
    for (const Ptr &pose : mData) {
        if (!pose)
            continue;
        text += pose->PoseData();
        // Every child line, the last one included, ends in CR LF.
        text += PoseLine::kCrlf;
    }
    return text;
}

QByteArray MotionFileClass::GetProgramData() const
{
    return QKModule::MotionToProgramData(QByteArrayView(GetData()), false);
}

int32_t MotionFileClass::PoseCount() const
{
    // A motion with no children counts 0 poses.
    return IsMotion() ? int32_t(mData.size()) : 1;
}

QByteArray MotionFileClass::PoseData(int32_t index) const
{
    if (!IsMotion())
        return mPoseData;
    const MotionFileClass *pose = child(index);
    return pose ? pose->PoseData() : QByteArray();
}

MotionFileClass::Ptr MotionFileClass::Duplicate() const
{
    // Without children the copy is rebuilt from this document's text and keeps this document's id.
    if (mData.isEmpty())
        return Create(GetData(), Name(), IsMotion(), Home(), Note(), ID(), mExpanded);
    // A motion's poses are copied as they are rather than written out and read back: the
    // copy shares their lines' bytes, and a motion of many poses duplicates at once.
    Ptr copy = Create("", Name(), IsMotion(), Home(), Note(), ID(), mExpanded);
    copy->mData.reserve(mData.size());
    gDeferChildIds = true;
    for (const Ptr &pose : mData) {
        if (!pose)
            continue;
        Ptr child = Create("", "", false, "0", "", "", false);
        // The child takes over the line's bytes as they are; its pose name is a field of that
        // line, so it needs no setName.
        child->mPoseData = pose->mPoseData;
        copy->mData.append(child);
    }
    gDeferChildIds = false;
    if (copy->mData.size() > 1)
        copy->setIsMotion(true);
    copy->mExpanded = mExpanded && copy->IsMotion();
    return copy;
}

int32_t MotionFileClass::GetPoseValue(int32_t servo) const
{
    // Servo n reads field n + kFirstServoField of the own line.
    return NumberText::leadingInt(PoseLine::field(mPoseData, servo + PoseLine::kFirstServoField));
}

void MotionFileClass::SetPoseValue(int32_t servo, int32_t value)
{
    // Servos outside 0 to kServos - 1 leave the line unchanged.
    if (servo < 0 || servo >= PoseLine::kServos)
        return;
    mPoseData = PoseLine::withField(mPoseData, servo + PoseLine::kFirstServoField, QByteArray::number(value));
}
