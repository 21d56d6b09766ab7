// The hint bubble over the program editor: the servo of the MOVE( or HOMESET( argument
// under the mouse, or over a MOVE( statement's time the shortest time for the move.

#include "app/LocalizeModule.h"
#include "editor/control/CustomEditField.h"
#include "program/ProgramWindow.h"
#include "robotdata/PreferModule.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTimer>

namespace {

constexpr int kAway = -99999;
constexpr int kBubbleHeight = 16;

QFont bubbleFont()
{
    QFont f = QGuiApplication::font();
    // In pixels: the bubble is 16 pixels high and the text sits on a fixed baseline, so a size
    // that grows with the screen's resolution would be cut off at the top.
    f.setPixelSize(11);
    f.setBold(true);
    return f;
}

// The pale yellow bubble; it sizes itself to its text on every paint.
class HintBubble : public QWidget {
public:
    HintBubble(QWidget *parent, const QString *text) : QWidget(parent), mText(text)
    {
        setObjectName(QStringLiteral("RnCnv"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        resize(4, kBubbleHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QFont f = bubbleFont();
        const int w = QFontMetrics(f).horizontalAdvance(*mText) + 4;
        if (w != width()) {
            resize(w, kBubbleHeight);
            update();
        }
        QPainter p(this);
        p.fillRect(rect(), QColor(0xFE, 0xFF, 0xDA));
        if (mText->isEmpty())
            return;
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(2, 12, *mText);
    }

private:
    const QString *mText;
};

QString bodyPart(int servo)
{
    switch (servo) {
    case 1: case 2: case 23: case 24: return LocalizeModule::kShoulder();
    case 3: case 22: return LocalizeModule::kUpperArm();
    case 4: case 21: return LocalizeModule::kElbow();
    case 5: case 20: return LocalizeModule::kHand();
    case 6: case 19: return LocalizeModule::kBody();
    case 7: case 8: case 17: case 18: return LocalizeModule::kHip();
    case 9: case 12: case 13: case 16: return LocalizeModule::kKnee();
    default: return LocalizeModule::kAnkle();
    }
}

// The arguments of a MOVE( statement: no comment, no blanks or tabs, between "MOVE(" and ")".
QString moveArguments(QString text, bool skipCommentsAndLabels)
{
    const int quote = text.indexOf(QLatin1Char('\''));
    if (quote >= 0)
        text.truncate(quote);
    text = text.trimmed();
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\t'));
    if (skipCommentsAndLabels && (text.startsWith(QLatin1Char(';')) || text.startsWith(QLatin1Char(':'))))
        return QString();
    const int open = text.indexOf(QLatin1String("MOVE("), 0, Qt::CaseInsensitive);
    if (open < 0)
        return QString();
    text = text.mid(open + 5);
    const int close = text.indexOf(QLatin1Char(')'));
    if (close >= 0)
        text.truncate(close);
    return text;
}

}  // namespace

void ProgramWindow::bindHoverHints()
{
    auto *bubble = new HintBubble(mTestField->parentWidget(), &mRNum);
    mRnCnv = bubble;
    mRnCnv->move(kAway, 0);
    mRnCnv->show();
    mRnCnv->raise();
    connect(mTestField, &CustomEditField::MouseMove, this, &ProgramWindow::TestField_MouseMove);
    connect(mTestField, &CustomEditField::MouseExit, this, &ProgramWindow::hideHint);
    connect(mRnTimer, &QTimer::timeout, this, &ProgramWindow::RnTimer_Action);
}

void ProgramWindow::TestField_MouseMove(int x, int y)
{
    if (x == mMMX && y == mMMY)
        return;
    mMMX = x;
    mMMY = y;
    const int32_t at = mTestField->CharPosAtXY(x, y);
    const int32_t line = mTestField->LineNumAtCharPos(at);
    const QString text = mTestField->GetLine(line);
    if (text.isEmpty())
        return;
    const QString bare = text.trimmed();
    if (bare.startsWith(QLatin1Char(';')) || bare.startsWith(QLatin1Char(':')))
        return;
    QString key;
    if (text.contains(QLatin1String("MOVE"), Qt::CaseInsensitive))
        key = QStringLiteral("MOVE");
    else if (text.contains(QLatin1String("HOMESET"), Qt::CaseInsensitive))
        key = QStringLiteral("HOMESET");
    else {
        mRnCnv->move(kAway, mRnCnv->y());
        return;
    }
    const QString before = text.left(at - mTestField->CharPosAtLineNum(line));
    int fields = 0;
    const int first = before.indexOf(key, 0, Qt::CaseInsensitive);
    if (first >= 0) {
        QString args = before.mid(first + key.size());
        const int second = args.indexOf(key, 0, Qt::CaseInsensitive);
        if (second >= 0)
            args.truncate(second);
        fields = args.isEmpty() ? 0 : int(args.count(QLatin1Char(','))) + 1;
    }
    if (fields >= 1 && fields <= 24)
        mRNum = QLatin1Char('R') + QString::number(fields) + QLatin1Char(' ') + bodyPart(fields);
    else if (key == QLatin1String("MOVE") && fields == 25)
        mRNum = MoveFastestSpeed(line, text);
    else {
        mRnCnv->move(kAway, mRnCnv->y());
        return;
    }
    const QPoint origin = mTestField->pos();
    mRnCnv->resize(QFontMetrics(bubbleFont()).horizontalAdvance(mRNum) + 4, kBubbleHeight);
    mRnCnv->move(origin.x() + x - 5, origin.y() + y + 12);
    mRnCnv->raise();
    mRnCnv->repaint();
    // Counted from the hint's placing, not from every paint: the bubble lies over the editor
    // and is repainted with it, so each caret blink would otherwise keep it up for good.
    DoRnTimer(1250);
}

QString ProgramWindow::MoveFastestSpeed(int32_t line, const QString &text)
{
    QString previous;
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers() | QGuiApplication::keyboardModifiers();
    if (!(mods & (Qt::AltModifier | Qt::MetaModifier))) {
        // The nearest MOVE( statement in the ten lines above, the first line included.
        for (int32_t i = line - 1; i >= 0 && i >= line - 10; --i) {
            previous = moveArguments(mTestField->GetLine(i), true);
            if (!previous.isEmpty())
                break;
        }
    }
    return PreferModule::CalcOptimizeSpeed(QStringView(previous), QStringView(moveArguments(text, false)));
}

void ProgramWindow::DoRnTimer(int32_t ms)
{
    mRnTimer->stop();
    mTestField->CaretBlinkSpeed(ms);
    mRnTimer->setInterval(ms + 500);
    mRnTimer->setSingleShot(true);
    mRnTimer->start();
}

void ProgramWindow::RnTimer_Action()
{
    hideHint();
}

void ProgramWindow::hideHint()
{
    mRNum.clear();
    mRnCnv->move(kAway, mRnCnv->y());
}
