// The resource accessors: lazy loading by file name, one cached picture per accessor, a
// missing picture retried, data pictures masked once by their partners, and the syntax
// text read raw and only once. Every test case runs in its own process (the shared test
// main), so each starts with empty caches.

#include "app/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ResourceFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Resources::setFolderOverride(dir.path());
    }
    void TearDown() override { Resources::setFolderOverride(QString()); }

    QString path(const QString &file) const { return QDir(dir.path()).filePath(file); }

    void writePicture(const QString &file, const QImage &image) const
    {
        ASSERT_TRUE(image.save(path(file))) << file.toStdString();
    }

    void writeBytes(const QString &file, const QByteArray &bytes) const
    {
        QFile f(path(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    static QImage solid(int w, int h, QColor colour)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }

    QTemporaryDir dir;
};

TEST_F(ResourceFolder, MissingPictureIsRetriedThenKeptAfterTheFileGoes)
{
    EXPECT_EQ(Resources::ZorvaneLogo(), nullptr);
    EXPECT_EQ(Resources::ZorvaneLogo(), nullptr);

    writePicture("ZorvaneLogo.png", solid(160, 80, Qt::blue));
    const Resources::Picture loaded = Resources::ZorvaneLogo();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->size(), QSize(160, 80));

    ASSERT_TRUE(QFile::remove(path("ZorvaneLogo.png")));
    EXPECT_EQ(Resources::ZorvaneLogo().get(), loaded.get());
}

TEST_F(ResourceFolder, EveryCallerGetsTheSamePicture)
{
    writePicture("StopBtn.png", solid(32, 32, Qt::red));
    const Resources::Picture first = Resources::StopBtn();
    const Resources::Picture second = Resources::StopBtn();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first.get(), second.get());
    // Another accessor keeps its own slot.
    EXPECT_EQ(Resources::Execute(), nullptr);
}

TEST_F(ResourceFolder, AFileThatIsNotAPictureGivesNothingAndIsRetried)
{
    writeBytes("UndoBtn.png", "not a picture");
    EXPECT_EQ(Resources::UndoBtn(), nullptr);
    ASSERT_TRUE(QFile::remove(path("UndoBtn.png")));
    writePicture("UndoBtn.png", solid(32, 32, Qt::green));
    EXPECT_NE(Resources::UndoBtn(), nullptr);
}

TEST_F(ResourceFolder, NamesWithBlanksAndHyphensAreUsedAsWritten)
{
    struct Row {
        const char *accessor;
        const char *file;
        Resources::Picture (*load)();
    } rows[] = {
        {"USBgray", "USB gray.png", Resources::USBgray},
        {"USBgreen", "USB green.png", Resources::USBgreen},
        {"cairoclock", "cairo-clock.png", Resources::cairoclock},
        {"GoHomesmallpm", "GoHome-small-pm.png", Resources::GoHomesmallpm},
        {"GoForwardsmalls", "GoForward-smalls.bmp", Resources::GoForwardsmalls},
        {"Applysmall", "Apply-small.bmp", Resources::Applysmall},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.accessor);
        EXPECT_EQ(Resources::fileName(row.accessor), QString::fromUtf8(row.file));
        writePicture(row.file, solid(32, 16, Qt::gray));
        const Resources::Picture picture = row.load();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->size(), QSize(32, 16));
    }
    EXPECT_EQ(Resources::fileName("TQMBScript"), QStringLiteral("TQMBScript.txt"));
    EXPECT_EQ(Resources::fileName("NoSuchPicture"), QString());
}

TEST_F(ResourceFolder, DataPictureIsMaskedOnceByItsPartner)
{
    // Data 4 x 4 opaque orange; mask 2 x 2: black, white / grey 128, black.
    writePicture("rowicondata.png", solid(4, 4, QColor(255, 128, 0)));
    QImage mask = solid(2, 2, Qt::black);
    mask.setPixel(1, 0, qRgb(255, 255, 255));
    mask.setPixel(0, 1, qRgb(128, 128, 128));
    writePicture("rowiconmask.png", mask);

    const Resources::Picture data = Resources::rowicondata();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->size(), QSize(4, 4));
    EXPECT_EQ(qAlpha(data->pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(data->pixel(1, 0)), 0);
    EXPECT_EQ(qAlpha(data->pixel(0, 1)), 127);
    EXPECT_EQ(qAlpha(data->pixel(1, 1)), 255);
    // Outside the mask's natural size the picture stays opaque: the mask is not scaled.
    EXPECT_EQ(qAlpha(data->pixel(3, 3)), 255);
    EXPECT_EQ(qAlpha(data->pixel(2, 0)), 255);
    // The colours are untouched, even where the mask hides them.
    EXPECT_EQ(QColor(data->pixel(1, 0)).rgb(), qRgb(255, 128, 0));

    // The mask is an ordinary cached picture of its own.
    const Resources::Picture partner = Resources::rowiconmask();
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(partner->size(), QSize(2, 2));

    // Later calls open neither file again and hand out the same masked picture.
    ASSERT_TRUE(QFile::remove(path("rowicondata.png")));
    ASSERT_TRUE(QFile::remove(path("rowiconmask.png")));
    const Resources::Picture again = Resources::rowicondata();
    EXPECT_EQ(again.get(), data.get());
    EXPECT_EQ(qAlpha(again->pixel(1, 0)), 0);
    EXPECT_EQ(Resources::rowiconmask().get(), partner.get());
}

TEST_F(ResourceFolder, DataPictureWithoutItsMaskStaysUnmasked)
{
    writePicture("errordata.png", solid(3, 3, Qt::red));
    const Resources::Picture data = Resources::errordata();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(qAlpha(data->pixel(1, 1)), 255);

    // A mask that turns up later changes nothing: the loaded picture is kept as it is.
    writePicture("errormask.png", solid(3, 3, Qt::white));
    const Resources::Picture again = Resources::errordata();
    EXPECT_EQ(again.get(), data.get());
    EXPECT_EQ(qAlpha(again->pixel(1, 1)), 255);
}

TEST_F(ResourceFolder, DataPictureMissingIsRetried)
{
    writePicture("markermask.png", solid(2, 2, Qt::white));
    EXPECT_EQ(Resources::markerdata(), nullptr);
    writePicture("markerdata.png", solid(2, 2, Qt::green));
    const Resources::Picture data = Resources::markerdata();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(qAlpha(data->pixel(0, 0)), 0);
}

TEST_F(ResourceFolder, ScriptTextIsReadRawOnce)
{
    // CR LF and bare LF line ends, a tab and Shift_JIS bytes, all kept as stored.
    static const char raw[] = "<?xml version=\"1.0\"?>\r\n<a>\tMOVE(\x83\x65)</a>\r\n\r\nend\n";
    const QByteArray bytes(raw, sizeof(raw) - 1);
    writeBytes("TQMBScript.txt", bytes);
    EXPECT_EQ(Resources::TQMBScript(), bytes);

    // Kept for the run: the file is not read again.
    writeBytes("TQMBScript.txt", "changed");
    EXPECT_EQ(Resources::TQMBScript(), bytes);
}

TEST_F(ResourceFolder, MissingScriptIsNotRetried)
{
    EXPECT_EQ(Resources::TQMBScript(), QByteArray());
    writeBytes("TQMBScript.txt", "<a/>\r\n");
    EXPECT_EQ(Resources::TQMBScript(), QByteArray());
}

TEST(ResourceFolderDefault, IsResourcesBesideTheProgramsFolder)
{
    Resources::setFolderOverride(QString());
    const QString expected = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../Resources");
    EXPECT_EQ(Resources::folder(), expected);
    EXPECT_FALSE(Resources::folder().contains(QLatin1String("..")));

    Resources::setFolderOverride(QStringLiteral("/somewhere/else"));
    EXPECT_EQ(Resources::folder(), QStringLiteral("/somewhere/else"));
    Resources::setFolderOverride(QString());
}

} // namespace
