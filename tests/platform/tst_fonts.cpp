// Stored font names of fonts this system lacks fall back to an installed monospace font
// that writes Japanese.
#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <gtest/gtest.h>

TEST(Fonts, AMissingFamilyFallsBackToAnInstalledJapaneseMonospaceFont)
{
    const QString fallback = Platform::installedMonospaceFamily(QStringLiteral("Osaka−等幅"));
    ASSERT_FALSE(fallback.isEmpty());
    EXPECT_TRUE(QFontDatabase::hasFamily(fallback)) << fallback.toStdString();
    // Where a Japanese font is installed (the setup script installs one), the fallback
    // writes Japanese, so program comments show no empty boxes.
    if (!QFontDatabase::families(QFontDatabase::Japanese).isEmpty()) {
        EXPECT_TRUE(QFontDatabase::writingSystems(fallback).contains(QFontDatabase::Japanese))
            << fallback.toStdString();
    }
    EXPECT_EQ(Platform::installedMonospaceFamily(QStringLiteral("No Such Font 123")), fallback);

    // An installed family stays as it is.
    const QString installed = QFontDatabase::families().value(0);
    ASSERT_FALSE(installed.isEmpty());
    EXPECT_EQ(Platform::installedMonospaceFamily(installed), installed);
}
