#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <algorithm>

namespace Platform {

namespace {

QString japaneseMonospace()
{
    const QStringList families = QFontDatabase::families(QFontDatabase::Japanese);
    // A fixed-pitch or "Mono" family; one made for Japanese ("JP") first.
    QString best;
    int bestScore = 0;
    for (const QString &family : families) {
        const bool mono = QFontDatabase::isFixedPitch(family) || family.contains(QLatin1String("Mono"));
        if (!mono)
            continue;
        const int score = 1 + (family.endsWith(QLatin1String(" JP")) ? 2 : 0)
                          + (family.contains(QLatin1String("Gothic"), Qt::CaseInsensitive) ? 1 : 0);
        if (score > bestScore) {
            best = family;
            bestScore = score;
        }
    }
    return best;
}

} // namespace

QString installedMonospaceFamily(const QString &family)
{
    if (!family.isEmpty() && QFontDatabase::hasFamily(family))
        return family;
    static const QString fallback = [] {
        const QString japanese = japaneseMonospace();
        if (!japanese.isEmpty())
            return japanese;
        // The system's fixed font may be named by an alias ("monospace") that no font list
        // holds: the face it resolves to is what gets stored and offered.
        return QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
    }();
    return fallback;
}

QFont pictureFont(int pixelSize, bool bold)
{
    QFont f;
    f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans"), QStringLiteral("Liberation Sans")});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(std::max(1, pixelSize));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

} // namespace Platform
