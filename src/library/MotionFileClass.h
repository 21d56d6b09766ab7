#pragma once
// One document of the motion library: a pose (its own pose line) or a motion (a named list
// of child poses). Documents are shared: a folder owns its top-level entries, a motion its
// children, and the motion list's rows point at the same objects.
//
// Texts are UTF-8 bytes exactly as they travel in pose lines and library files, so bytes
// read from a file go out again unchanged.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

class MotionFileClass : public std::enable_shared_from_this<MotionFileClass> {
public:
    using Ptr = std::shared_ptr<MotionFileClass>;

    // Constructor: an empty id draws a fresh time name; a text of several pose lines (or,
    // for a motion, of one) becomes child poses; the name is set last, so a pose's line
    // comes out in its 28-field form.
    MotionFileClass(QByteArrayView data, QByteArrayView name, bool isMotion, QByteArrayView home,
                    QByteArrayView note, QByteArrayView id, bool expanded);
    static Ptr Create(QByteArrayView data, QByteArrayView name, bool isMotion, QByteArrayView home,
                      QByteArrayView note, QByteArrayView id, bool expanded);

    // ---- stored fields ----
    QList<Ptr> mData;        // a motion's child poses in playing order
    QByteArray mNote;
    bool mHome = false;
    bool mIsMotion = false;
    QByteArray mPoseData;    // the document's own pose line
    double Modification = 0; // seconds since the epoch of the last Modify
    // The time name; a motion's child poses draw theirs only when first asked (ID()), so
    // reading a library draws no names for poses that are never stored on their own.
    mutable QByteArray mID;
    // Set on each child pose while its motion's row is expanded in the motion list.
    QByteArray ParentID;
    std::weak_ptr<MotionFileClass> ParentMotion;  // back reference only
    QByteArray mMotionName;
    int32_t PoseNum = 0;     // 1-based position in the motion
    int32_t mNumber = 0;
    bool mExpanded = false;

    // ---- properties ----
    QByteArray Home() const;              // "1" or "0"
    void setHome(QByteArrayView value);   // "1", "true" or "yes" (any case) set the flag
    QByteArray Note() const { return mNote; }
    void setNote(QByteArrayView note);
    bool IsMotion() const { return mIsMotion; }
    void setIsMotion(bool isMotion) { mIsMotion = isMotion; }
    // A motion's name, or a pose's pose name.
    QByteArray Name() const;
    void setName(QByteArrayView name);
    QByteArray PoseData() const { return mPoseData; }
    QByteArray ID() const;
    double PoseDuration() const;          // field 28 of the own line; 0 when not a number
    void setPoseDuration(double seconds);
    QByteArray PoseName() const;          // field 3 of the own line
    void setPoseName(QByteArrayView name);
    int32_t Number() const { return mNumber; }

    // ---- operations ----
    bool IsHome() const { return mHome; }
    QString ModificationDate() const;     // "YYYY/MM/DD", local time
    QString ModificationTime() const;     // "hh:mm:ss", local time
    double PoseDuration(int32_t index) const;
    double TotalDuration() const;
    void SetData(QByteArrayView text);
    void Modify();
    QByteArray GetData() const;
    QByteArray GetProgramData() const;
    int32_t PoseCount() const;
    QByteArray PoseData(int32_t index) const;
    Ptr Duplicate() const;
    int32_t GetPoseValue(int32_t servo) const;
    void SetPoseValue(int32_t servo, int32_t value);

private:
    const MotionFileClass *child(int32_t index) const;
};
