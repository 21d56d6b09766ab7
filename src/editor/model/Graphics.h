#pragma once
// The drawing surface that lines are painted, printed and measured on: a thin interface so
// that painting can be checked against a recording fake and drawn with QPainter.
// Coordinates are whole pixels; y of a string is its baseline.

#include "editor/model/DataRange.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <array>
#include <optional>
#include <cstdint>

class QPainter;

class Graphics {
public:
    virtual ~Graphics() = default;

    virtual void setForeColor(Color c) = 0;
    virtual Color foreColor() const = 0;
    virtual QString textFont() const = 0;
    virtual double textSize() const = 0;
    virtual void setBold(bool on) = 0;
    virtual void setItalic(bool on) = 0;
    virtual void setUnderline(bool on) = 0;
    virtual double textAscent() const = 0;
    virtual double textHeight() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual double stringWidth(const QString &text) const = 0;
    virtual void drawString(const QString &text, int x, int y) = 0;
    virtual void fillRoundRect(int x, int y, int w, int h, int cornerWidth, int cornerHeight) = 0;
    virtual void drawRoundRect(int x, int y, int w, int h, int cornerWidth, int cornerHeight) = 0;
    virtual void fillRect(int x, int y, int w, int h) = 0;
    virtual void drawPicture(const QImage &picture, int x, int y) = 0;
    // The platform's colour for selected text.
    virtual Color highlightColor() const = 0;
};

// Graphics over a QPainter. The font is the painter's; text height is the font's line height
// (ascent + descent), used for every row.
class QPainterGraphics : public Graphics {
public:
    QPainterGraphics(QPainter &painter, int width, int height);

    void setForeColor(Color c) override;
    Color foreColor() const override { return mColor; }
    QString textFont() const override;
    double textSize() const override;
    void setBold(bool on) override;
    void setItalic(bool on) override;
    void setUnderline(bool on) override;
    double textAscent() const override;
    double textHeight() const override;
    int width() const override { return mWidth; }
    int height() const override { return mHeight; }
    double stringWidth(const QString &text) const override;
    void drawString(const QString &text, int x, int y) override;
    void fillRoundRect(int x, int y, int w, int h, int cornerWidth, int cornerHeight) override;
    void drawRoundRect(int x, int y, int w, int h, int cornerWidth, int cornerHeight) override;
    void fillRect(int x, int y, int w, int h) override;
    void drawPicture(const QImage &picture, int x, int y) override;
    Color highlightColor() const override;

private:
    // Styles are noted, not set on the painter: measuring uses a font made once per style,
    // and the painter gets it only when text is drawn. A font set on the painter from outside
    // becomes the base the noted styles apply to, as if set on it one by one.
    const QFont &styledFont() const;
    void observePainterFont() const;
    void noteStyle(unsigned bit, bool on);

    QPainter &mPainter;
    int mWidth;
    int mHeight;
    Color mColor = 0;
    mutable QFont mSeen;    // the painter's font as last seen or set here
    mutable QFont mBase;    // the font the noted styles apply to
    mutable bool mObserved = false;
    // Per style: bits 0-2 say which of bold, italic, underline were noted, bits 3-5 their values.
    mutable unsigned mNoted = 0;
    mutable std::array<std::optional<QFont>, 64> mStyled;
    mutable uint64_t mStyledMade = 0;  // which of mStyled belong to mBase
};
