#include "program/EditFieldControls.h"

#include <QPainter>

EditFieldControls::EditFieldControls(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void EditFieldControls::TextSelectionInfo(const QString &text)
{
    if (text == mTextselectioninfo)
        return;
    mTextselectioninfo = text;
    update();
}

void EditFieldControls::currentSymbol(const std::optional<DocumentSymbol> &symbol)
{
    mCurrentsymbol = symbol;
    update();
}

QString EditFieldControls::Text() const
{
    return mCurrentsymbol ? mCurrentsymbol->Name : QStringLiteral("<No selected symbol>");
}

void EditFieldControls::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QFont f = font();
    f.setPixelSize(10);
    p.setFont(f);
    const QFontMetrics fm(f);
    const int h = height();
    const int baseline = (h + fm.ascent()) / 2 - 1;
    p.setPen(QColor(0x44, 0x44, 0x44));
    p.drawText(5, baseline, mTextselectioninfo);
    const int selectionWidth = fm.horizontalAdvance(mTextselectioninfo) + 10;
    const int symbolsWidth = fm.horizontalAdvance(Text()) + 20;
    p.drawText(selectionWidth + 5, baseline, Text());
    p.setPen(QColor(0xCC, 0xCC, 0xCC));
    p.drawLine(selectionWidth, 0, selectionWidth, h);
    p.drawLine(selectionWidth + symbolsWidth, 0, selectionWidth + symbolsWidth, h);
}
