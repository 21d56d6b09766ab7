// The named interface texts: their keys, their defaults and the lookup for a language.

#include "app/LocalizeModule.h"

#include <QCoreApplication>
#include <QSet>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

using namespace LocalizeModule;

// Walks the whole entry table. It must hold 251 entries, each with a unique name and a key of
// "LocalizeModule." plus that name. Only kIfyoudontsaveyourchangeswillbelost has a trailing blank
// in its key, so a catalogue must use that key with the blank, as the translator below does.
TEST(LocalizeModule, EveryConstantHasItsKeyAndItsDefault)
{
    const QList<Entry> &all = entries();
    EXPECT_EQ(all.size(), 251);
    QSet<QString> names;
    for (const Entry &e : all) {
        SCOPED_TRACE(e.name);
        const QString name = QString::fromUtf8(e.name);
        // The check comes before the insert, so a second entry with the same name fails here
        // instead of merging quietly into the set.
        EXPECT_FALSE(names.contains(name));
        names.insert(name);
        const QString expectedKey = "LocalizeModule." + name +
                                    (name == "kIfyoudontsaveyourchangeswillbelost" ? " " : "");
        EXPECT_EQ(QString::fromUtf8(e.key), expectedKey);
        // Without a translation the default comes back exactly, blanks included.
        EXPECT_EQ(lookup(e.key, e.defaultText), QString::fromUtf8(e.defaultText));
    }
    // A name made only of non-ASCII characters must come through the UTF-8 conversion and still be
    // found in the set.
    EXPECT_TRUE(names.contains(QStringLiteral("k非実行文に置換する")));
}

// Callers join or show these defaults as they are, so leading and trailing blanks, the doubled
// ampersand, the degree sign and the non-ASCII texts must match exactly.
TEST(LocalizeModule, DefaultsThatMenusAndMessagesRelyOn)
{
    struct Row {
        QString text, expected;
    } rows[] = {
        {kからS(), " to "},
        {kまたはS(), " or "},
        {kSetToPre() + "5" + kSetToPost(), "Set to 5"},
        {kByou() + kKan(), "sec"},
        {kServoMaxSpeed(), QStringLiteral("Servo Max Speed (sec/60\u00B0)")},
        {kLabel(), "Label"},
        {kInsertLabel(), "Label"},
        {kReplaceFind(), "Replace && Find"},
        {kDuplicate(), "Duplicate"},
        {kGoForward(), QStringLiteral("進む...")},
        {kS屈曲伸展(), QStringLiteral("屈曲←→伸展")},
        {kPrintSizeC(), "Print Size: "},
        {kQuitZorvane(), "Quit Zorvane?"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(r.text, r.expected);
}

// Checks naming rules over every entry. A name ending in C has a default ending in a colon;
// kPrintSizeC is excepted because its default ends in ": " with a blank after it. A name ending in
// P has a default ending in "...". Non-empty defaults are all different, except kInsertLabel,
// which shares "Label" with kLabel.
TEST(LocalizeModule, NamesEndingInCOrPHaveTheirMarks)
{
    QStringList seen;
    for (const Entry &e : entries()) {
        const QString name = QString::fromUtf8(e.name);
        const QString text = QString::fromUtf8(e.defaultText);
        SCOPED_TRACE(e.name);
        if (name.endsWith('C') && name != "kPrintSizeC") {
            EXPECT_TRUE(text.endsWith(':'));
        }
        if (name.endsWith('P')) {
            EXPECT_TRUE(text.endsWith("..."));
        }
        if (!text.isEmpty() && name != "kInsertLabel") {
            EXPECT_FALSE(seen.contains(text)) << "two constants share a text";
            seen.append(text);
        }
    }
}

// A catalogue with one entry, as a language's translations would come.
class OneEntryTranslator : public QTranslator {
public:
    // The base class reports empty when no catalogue file is loaded; this one loads none, so it
    // overrides that answer.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // Answers only in the LocalizeModule context and only for two keys; any other request gets
        // a null QString, so the lookup falls back to the default.
        if (QByteArray(context) == "LocalizeModule" && QByteArray(source) == "LocalizeModule.kCancel")
            return QStringLiteral("Abbrechen");
        // The key has to include the trailing blank to match the entry's key.
        if (QByteArray(context) == "LocalizeModule" &&
            QByteArray(source) == "LocalizeModule.kIfyoudontsaveyourchangeswillbelost ")
            return QStringLiteral("Ohne Sichern gehen Ihre Änderungen verloren.");
        return {};
    }
};

// With the one-entry catalogue installed, the two known keys come back translated and the other
// constants keep their defaults. After the catalogue is removed, kCancel reads "Cancel" again.
TEST(LocalizeModule, ATranslationWinsAndEverythingElseFallsBack)
{
    OneEntryTranslator translator;
    QCoreApplication::installTranslator(&translator);
    EXPECT_EQ(kCancel(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(kIfyoudontsaveyourchangeswillbelost(), QStringLiteral("Ohne Sichern gehen Ihre Änderungen verloren."));
    EXPECT_EQ(kQuit(), QStringLiteral("Quit"));
    EXPECT_EQ(kS伸展屈曲(), QStringLiteral("伸展←→屈曲"));
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(kCancel(), QStringLiteral("Cancel"));  // looked up anew at every use
}

} // namespace
