#pragma once
// The program editor's navigation history: where each jump (to a label, a symbol or the
// line of a result row) started and where it went, as character offsets into the editor's
// text, with the back and forward buttons enabled when a step that way is possible.

#include <QList>
#include <QPointer>
#include <cstdint>

class CustomEditField;
class MyPicBtnClass;

class GoBackForwardClass {
public:
    GoBackForwardClass(CustomEditField *cef, MyPicBtnClass *backBtn, MyPicBtnClass *forwardBtn);

    int32_t mCrrNum = -1;
    QList<int32_t> mHist;
    bool mEnableBack = false;
    bool mEnableForward = false;
    QPointer<MyPicBtnClass> mGoBtn;
    QPointer<MyPicBtnClass> mFoBtn;
    QPointer<CustomEditField> mCef;

    // A jump from line fromLine (0-based) to the character offset pos.
    void SetPos(int32_t pos, int32_t fromLine);
    void Forward();
    void Back();
    void SetEnableDisable();
    void DataClear();
    // 0 back, 1 forward, anything else nothing.
    void Go(int32_t direction);
    // A jump from line fromLine to the start of line.
    void SetLine(int32_t line, int32_t fromLine);

private:
    void show();
};
