/*
 * Paints the strip above the editor and records two widths as it paints: the selection read-out
 * and the symbol area. The mouse handler uses those widths to decide which presses open the symbol
 * menu. The menu gets the owner's symbols through GetSymbols, and the chosen symbol goes through
 * currentSymbol and the SymbolSelected signal.
 */
#include "program/EditFieldControls.h"

#include "app/Resources.h"
#include "editor/control/EditFieldGlobals.h"
#include "platform/Fonts.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <algorithm>

namespace {

const QColor kTextColour(0x44, 0x44, 0x44);
const QColor kSeparatorColour(0xCC, 0xCC, 0xCC);

QFont stripFont()
{
    QFont f = QApplication::font();
    f.setPixelSize(10);
    return f;
}

// The arrow is the left half of its picture, masked by the right half; made once.
QImage knob()
{
    // If the resource is missing, the cache stays null and the next call tries again. Callers must
    // handle a null image.
    static QImage cached;
    if (cached.isNull()) {
        if (const Resources::Picture strip = Resources::knobImage())
            cached = EditFieldGlobals::loadMaskedPicture(*strip);
    }
    return cached;
}

}  // namespace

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

QImage EditFieldControls::ImageForSymbol(const QString &type)
{
    // RGB16 has no alpha, so every pixel of the square is covered by the fill.
    QImage picture(11, 11, QImage::Format_RGB16);
    QColor fill(0x88, 0x88, 0x88);
    if (type.compare(QLatin1String("class"), Qt::CaseInsensitive) == 0)
        fill = QColor(0x93, 0x93, 0xC0);
    else if (type.compare(QLatin1String("method"), Qt::CaseInsensitive) == 0)
        fill = QColor(0x82, 0xA3, 0xD5);
    picture.fill(fill);
    // An empty type gives a plain square with no letter.
    if (type.isEmpty())
        return picture;
    QPainter g(&picture);
    // White on a mid-grey square of 11 pixels: only a bold stroke stays white and legible.
    const QFont f = Platform::pictureFont(10);
    g.setFont(f);
    g.setPen(Qt::white);
    const QFontMetrics fm(f);
    const QString c = type.left(1);
    // Centres the first character horizontally. For example, a 6-pixel advance gives x = (11 - 6)
    // / 2 = 2.
    const int x = (picture.width() - fm.horizontalAdvance(c)) / 2;
    // Puts the glyph's ascent in the vertical middle of the square, lifted by one pixel.
    const int baseline = (picture.height() + fm.ascent()) / 2 - 1;
    g.drawText(x, baseline, c);
    return picture;
}

void EditFieldControls::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    repaint(g);
}

void EditFieldControls::repaint(QPainter &g)
{
    const int h = height();
    if (const Resources::Picture back = Resources::plasticBack())
        g.drawImage(QRect(0, 0, width(), h), *back);

    const QFont f = stripFont();
    g.setFont(f);
    g.setPen(kTextColour);
    const QFontMetrics fm(f);
    // The same vertical centring as in ImageForSymbol, applied to the strip height.
    const int baseline = (h + fm.ascent()) / 2 - 1;
    g.drawText(5, baseline, mTextselectioninfo);
    // The text width plus a 5-pixel margin on each side. The first separator line and the left
    // edge of the symbol area are drawn here.
    SelectionInfoWidth = fm.horizontalAdvance(mTextselectioninfo) + 10;

    const QImage arrow = knob();
    const QString text = Text();
    // The text width plus margins plus the arrow plus 5 pixels to the right of it. For example,
    // text 80 and arrow 9 give 104; a current symbol then adds its 11-pixel picture plus 2, giving
    // 117.
    SymbolsWidth = fm.horizontalAdvance(text) + 10 + arrow.width() + 5;
    if (mCurrentsymbol) {
        const QImage picture = ImageForSymbol(mCurrentsymbol->Type);
        SymbolsWidth += picture.width() + 2;
        g.drawImage(SelectionInfoWidth + 5, (h - picture.height()) / 2, picture);
        g.drawText(SelectionInfoWidth + 5 + picture.width() + 4, baseline, text);
    } else {
        g.drawText(SelectionInfoWidth + 5, baseline, text);
    }
    if (!arrow.isNull())
        g.drawImage(SelectionInfoWidth + SymbolsWidth - arrow.width() - 5, (h - arrow.height()) / 2 + 1, arrow);

    g.setPen(kSeparatorColour);
    g.drawLine(SelectionInfoWidth, 0, SelectionInfoWidth, h);
    g.drawLine(SelectionInfoWidth + SymbolsWidth, 0, SelectionInfoWidth + SymbolsWidth, h);
}

void EditFieldControls::mousePressEvent(QMouseEvent *event)
{
    const int x = int(event->position().x());
    // Presses on the selection read-out or to the right of the symbol area are ignored, so the
    // parent widget receives them.
    if (x < SelectionInfoWidth || x > SelectionInfoWidth + SymbolsWidth) {
        event->ignore();
        return;
    }
    if (showSymbolMenu())
        event->accept();
    else
        event->ignore();
}

bool EditFieldControls::showSymbolMenu()
{
    if (!GetSymbols)
        return false;
    SymbolList found = GetSymbols();
    if (!found || found->empty())
        return false;
    // The copy is sorted, so each menu item stores its index in this sorted vector, not in the
    // owner's list.
    std::vector<DocumentSymbol> symbols = std::move(*found);
    // The menu follows the text from top to bottom.
    std::stable_sort(symbols.begin(), symbols.end(),
                     [](const DocumentSymbol &a, const DocumentSymbol &b) { return a.Offset < b.Offset; });

    // No parent: the menu outlives the strip should the window close under it.
    QMenu menu;
    for (size_t i = 0; i < symbols.size(); ++i) {
        const DocumentSymbol &s = symbols[i];
        // Methods are indented under their class in the menu.
        const bool method = s.Type.compare(QLatin1String("Method"), Qt::CaseInsensitive) == 0;
        QAction *item = menu.addAction(method ? QStringLiteral("    ") + s.Name : s.Name);
        item->setData(qulonglong(i));
        item->setIcon(QIcon(QPixmap::fromImage(ImageForSymbol(s.Type))));
        // Check marks appear only when a symbol is current; the item at the same offset gets the
        // mark.
        if (mCurrentsymbol) {
            item->setCheckable(true);
            item->setChecked(s.Offset == mCurrentsymbol->Offset);
        }
    }

    // menu.exec runs a nested event loop, and the strip may be deleted during it. The guard
    // prevents touching a destroyed widget afterwards.
    QPointer<EditFieldControls> self(this);
    const QAction *chosen = menu.exec(mapToGlobal(QPoint(SelectionInfoWidth, 0)));
    // A dismissed menu still counts as shown, so the press is accepted.
    if (!self || !chosen)
        return true;
    const DocumentSymbol symbol = symbols[size_t(chosen->data().toULongLong())];
    currentSymbol(symbol);
    emit SymbolSelected(symbol);
    return true;
}
