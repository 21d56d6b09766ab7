#pragma once
// A compiled program as the controller link writes it into a board program slot:
// one program-write line per source line ("" for a line that made no code), then the
// end line. The program compiler's compilation object provides it.

#include <QByteArray>
#include <QList>

class ProgramCode {
public:
    virtual ~ProgramCode() = default;

    virtual const QList<QByteArray> &lineCode() const = 0;
    // The program's end line; the current line becomes one past the last compiled line.
    virtual QByteArray TERMINATED() = 0;
    // A compilation the user aborted is never written to the board.
    virtual bool aborted() const { return false; }
};
