#pragma once
// Robot programs for the compiler benchmarks: a generated program in the statement mix of
// real robot programs (mostly MOVE( lines with WAIT( between, labels and jumps,
// assignments, conditions and comments), and a 1 MB program of 16,000 lines.

#include <QString>
#include <QStringList>
#include <random>

namespace benchprograms {

inline QString generatedProgram(int lines)
{
    std::mt19937 rng(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    QStringList out;
    out << "; generated walk"
        << "HOMESET(600,1500,1500,1500,1500,1950,2180,1050,1050,1950,1040,1950,1050,1960,1050,1950,1950,820,"
           "1500,1500,1500,1500,1500,2400)";
    int label = 0;
    while (out.size() < lines) {
        const int kind = pick(0, 19);
        if (kind < 10) {
            QStringList fields;
            for (int s = 0; s < 24; ++s)
                fields << (pick(0, 5) == 0 ? QStringLiteral("X") : QString::number(pick(-400, 400)));
            fields << QString::number(pick(100, 2000));
            out << "MOVE(" + fields.join(',') + ")  ; pose " + QString::number(out.size());
        } else if (kind < 13) {
            out << QString("WAIT(%1)").arg(pick(1, 200));
        } else if (kind == 13) {
            out << QString(":L%1").arg(label++);
        } else if (kind == 14 && label > 0) {
            out << QString("JUMPIF(V%1,<,%2,L%3)").arg(pick(0, 99)).arg(pick(0, 500)).arg(pick(0, label - 1));
        } else if (kind == 15) {
            out << QString("V%1 = V%2 + %3 * V%4").arg(pick(0, 99)).arg(pick(0, 99)).arg(pick(1, 9)).arg(pick(0, 99));
        } else if (kind == 16 && label > 0) {
            out << QString("CALL(L%1)").arg(pick(0, label - 1));
        } else if (kind == 17) {
            out << QString("V%1=INPUTADC(%2)").arg(pick(0, 99)).arg(pick(0, 7));
        } else if (kind == 18) {
            out << "; a comment line";
        } else {
            out << "";
        }
    }
    out.resize(lines);
    return out.join("\r\n");
}

// About 1 MB in 16,000 lines of the usual kinds: labels, long MOVE lines, jumps, sums, waits.
inline QString megabyteProgram()
{
    QString text;
    text.reserve(1 << 20);
    for (int i = 0; i < 16000; ++i) {
        switch (i % 8) {
        case 0: text += QStringLiteral(":WALK%1 ;step of the walk\r\n").arg(i); break;
        case 1:
        case 2:
        case 3:
            text += QStringLiteral("MOVE(%1,-200,0,50,-50,0,0,0,10,20,30,40,0,0,-10,-20,-30,-40,0,0,0,0,0,%2,760) ;walk\r\n")
                        .arg(100 + i % 37)
                        .arg(i % 11);
            break;
        case 4: text += QStringLiteral("JUMPIF(V01,>=,10,WALK%1)\r\n").arg(i); break;
        case 5: text += QStringLiteral("V05=V01 exor V02*3\r\n"); break;
        case 6: text += QStringLiteral("MOTORSPEED(R01,2) ;slow\r\n"); break;
        default: text += QStringLiteral("WAIT(200)\r\n"); break;
        }
    }
    return text;
}

} // namespace benchprograms
