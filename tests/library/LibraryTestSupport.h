#pragma once
// Shared helpers of the motion library tests: pose lines built from values, files read and
// written as bytes, and a clean motion data folder in the test's own configuration folder.

#include "library/LibraryFile.h"
#include "robotdata/QKModule.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <array>

namespace LibraryTest {

// A complete pose line: 28 fields, each followed by TAB.
inline QByteArray poseLine(const QByteArray &name, const std::array<int, 24> &values = {},
                           const QByteArray &duration = "1", const QByteArray &number = "1")
{
    QByteArray line = number + "\tP\t" + name + "\t";
    for (int v : values)
        line += QByteArray::number(v) + "\t";
    return line + duration + "\t";
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline QByteArray golden(const char *name)
{
    return readFile(QStringLiteral(ZORVANE_LIBRARY_GOLDEN "/") + QLatin1String(name));
}

inline QString motionFolder()
{
    return QKModule::MotionDataFolder();
}

inline QString motionFile(const QByteArray &id)
{
    return motionFolder() + QLatin1Char('/') + QString::fromUtf8(id) + QStringLiteral(".TXT");
}

// Empties the motion data folder; every test starts from a library that was never written.
class MotionFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        ASSERT_TRUE(config.startsWith(QDir::tempPath())) << "tests must not touch the real home folder";
        QDir(motionFolder()).removeRecursively();
        QDir().mkpath(motionFolder());
    }

    static QStringList folderEntries()
    {
        return QDir(motionFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }
};

} // namespace LibraryTest
