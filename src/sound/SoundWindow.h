#pragma once
// The sound tools window: play a stretch of a sound file stored on the board, turn typed
// text into speech or a board sound file, and load, trim and convert a sound or movie file
// into a board sound file beside it.

#include "app/MenuHandler.h"
#include "platform/SoundFile.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class ClipPlayer;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class Speech;

// Two small arrows that step a value up or down.
class UpDownArrows : public QWidget {
    Q_OBJECT
public:
    explicit UpDownArrows(QWidget *parent = nullptr);

signals:
    void up();
    void down();
};

class SoundWindow : public QMainWindow, public MenuHandler {
    Q_OBJECT
public:
    // The open window, or a new one. It deletes itself when it closes.
    static SoundWindow *instance();
    ~SoundWindow() override;

    static constexpr int kWaitOnlinePeriodMs = 250;
    static constexpr int kWaitOnlineLimitMs = 40000;

    // ---- fields ----
    QString mPlayFile;                   // the loaded sound or movie file; "" for none
    Speech *ms = nullptr;                // the program's one synthesiser
    std::optional<SoundFile::Clip> mMv;  // the clip taken by the last cut or copy
    int32_t mWaitOnlineCount = 0;
    QString mSoundPlayCode;

    // ---- control accessors ----
    QGroupBox *GroupBox1() const { return mGroupBox1; }
    QLabel *Label1() const { return mLabel1; }
    QComboBox *fnumPM() const { return mFnumPM; }
    QPushButton *playBB() const { return mPlayBB; }
    QLabel *Label2() const { return mLabel2; }
    QLabel *timeLV(int index) const { return mTimeLV.at(size_t(index)); }
    QLabel *Label5() const { return mLabel5; }
    QComboBox *timePM(int index) const { return mTimePM.at(size_t(index)); }
    UpDownArrows *timeUD(int index) const { return mTimeUD.at(size_t(index)); }
    QGroupBox *TextToSoundGB() const { return mTextToSoundGB; }
    QPlainTextEdit *soundEF() const { return mSoundEF; }
    QPushButton *recordBB() const { return mRecordBB; }
    QComboBox *voicePM() const { return mVoicePM; }
    QPushButton *speechBB() const { return mSpeechBB; }
    QGroupBox *GroupBox3() const { return mGroupBox3; }
    QPushButton *selectBB() const { return mSelectBB; }
    ClipPlayer *soundMP() const { return mSoundMP; }
    QPushButton *convertBB() const { return mConvertBB; }
    QLabel *fnameLV() const { return mFnameLV; }
    QPushButton *cutBB() const { return mCutBB; }
    QPushButton *copyBB() const { return mCopyBB; }
    QPushButton *pasteBB() const { return mPasteBB; }
    QTimer *WaitOnlineTimer() const { return mWaitOnlineTimer; }

    // ---- methods ----
    void DoSetPlayFile(const QString &path);
    // Decodes a sound file with a progress window when it takes long; false with the
    // reason when it cannot be read or the user stopped it.
    bool readWithProgress(const QString &path, SoundFile::Clip &clip, SoundFile::Error *error);
    void DoTimeChange(int32_t index);
    void DoExecute();

    // ---- handlers (public so the window can be driven as the user would) ----
    void playBB_Action();
    void timeUD_Down(int32_t index);
    void timeUD_Up(int32_t index);
    void recordBB_Action();
    void speechBB_Action();
    void selectBB_Action();
    void convertBB_Action();
    void cutBB_Action();
    void copyBB_Action();
    void pasteBB_Action();
    void WaitOnlineTimer_Action();

    // ---- the window's rules, usable on their own ----
    // Sound blocks of a time text: its leading decimal number times 21.484, rounded down
    // and held within 32 bits; 0 for a text that does not begin with a number.
    static int32_t BlockCount(const QString &timeText);
    // The time text one tenth up or down (never below 0), cut to tenths first.
    static QString StepTime(const QString &timeText, bool up);
    // The play frame for file 0: "*C01PL0", the start and duration as six hex digits
    // (held within what six digits can say), CR LF.
    static QByteArray PlayFrame(int32_t startBlocks, int32_t durationBlocks);
    // The seven-line play program for a file number 6 to 63.
    static QString PlayProgram(const QString &fileNumber, int32_t startBlocks, int32_t durationBlocks);
    // The text Record speaks: line ends as blanks, a final dot and outer white space gone,
    // at most 251 characters.
    static QString RecordText(const QString &text);
    // The file name Record proposes for the board sound file: the record text made safe as
    // one file name (no folder separators, no control characters, at most 255 bytes) +
    // "SCR.txt".
    static QString ProposedName(const QString &recordText);
    // The files of one recording for the name chosen in the save dialog, all in its folder:
    // the board sound file under the chosen name itself, the speech as <base>.aif beside it
    // (base: the name without "SCR.txt", or without every ".wav") and the temporary
    // <base>SCR.wav the conversion writes first.
    struct RecordFiles {
        QString aif, scrWav, scrTxt;
        bool ok = false;  // false when the names would be too long for the file system
    };
    static RecordFiles RecordFilesFor(const QString &chosenPath);

    // Dialog seams for tests: open -> path or "" (cancelled); save (proposed name) -> path or "".
    using OpenDialog = std::function<QString()>;
    using SaveDialog = std::function<QString(const QString &proposedName)>;
    static void setDialogs(OpenDialog open, SaveDialog save);

    bool menuAction(const QString &) override { return false; }
    bool handlesMenuItem(const QString &) const override { return false; }

protected:
    SoundWindow();
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void Layout();
    void CreateControls();
    void Event_Open();
    void fnumPM_Open();
    void soundEF_TextChange();
    void voicePM_Change();
    bool GroupBox3_DropObject(const QList<QUrl> &urls);
    QString fieldText() const;
    // Renames a finished conversion, telling the user when the name is taken; true when
    // the file has its name.
    bool finishConversion(const QString &written, const QString &target);

    QGroupBox *mGroupBox1 = nullptr;
    QLabel *mLabel1 = nullptr;
    QComboBox *mFnumPM = nullptr;
    QPushButton *mPlayBB = nullptr;
    QLabel *mLabel2 = nullptr;
    std::array<QLabel *, 2> mTimeLV{};
    QLabel *mLabel5 = nullptr;
    std::array<QComboBox *, 2> mTimePM{};
    std::array<UpDownArrows *, 2> mTimeUD{};
    QGroupBox *mTextToSoundGB = nullptr;
    QPlainTextEdit *mSoundEF = nullptr;
    QPushButton *mRecordBB = nullptr;
    QComboBox *mVoicePM = nullptr;
    QPushButton *mSpeechBB = nullptr;
    QGroupBox *mGroupBox3 = nullptr;
    QPushButton *mSelectBB = nullptr;
    ClipPlayer *mSoundMP = nullptr;
    QPushButton *mConvertBB = nullptr;
    QLabel *mFnameLV = nullptr;
    QPushButton *mCutBB = nullptr;
    QPushButton *mCopyBB = nullptr;
    QPushButton *mPasteBB = nullptr;
    QTimer *mWaitOnlineTimer = nullptr;

    bool mConverting = false;  // a conversion or recording is under way

    static QPointer<SoundWindow> sInstance;
};
