#include "app/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QPainter>

namespace Resources {

namespace {

QString gOverride;

struct Slot {
    const char *file;
    Picture picture;
};

Picture load(Slot &slot)
{
    if (slot.picture)
        return slot.picture;
    const QString dir = folder();
    if (dir.isEmpty())
        return nullptr;
    QImage image(dir + QLatin1Char('/') + QString::fromUtf8(slot.file));
    if (!image.isNull())
        slot.picture = std::make_shared<const QImage>(std::move(image));
    return slot.picture;
}

// A data picture takes its partner's grey levels as transparency (black opaque, white
// clear), once, in the call that loads it.
Picture loadMasked(Slot &slot, Picture (*maskAccessor)())
{
    if (slot.picture)
        return slot.picture;
    if (!load(slot))
        return nullptr;
    if (Picture mask = maskAccessor()) {
        QImage masked = slot.picture->convertToFormat(QImage::Format_ARGB32);
        QImage alpha(masked.size(), QImage::Format_Grayscale8);
        alpha.fill(Qt::black);  // where the mask does not reach, the picture stays opaque
        {
            QPainter painter(&alpha);
            painter.drawImage(0, 0, mask->convertToFormat(QImage::Format_Grayscale8));
        }
        for (int y = 0; y < masked.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(masked.scanLine(y));
            const uchar *grey = alpha.constScanLine(y);
            for (int x = 0; x < masked.width(); ++x)
                row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), 255 - grey[x]);
        }
        slot.picture = std::make_shared<const QImage>(std::move(masked));
    }
    return slot.picture;
}

} // namespace

QString folder()
{
    if (!gOverride.isEmpty())
        return gOverride;
    const QString exeDir = QCoreApplication::applicationDirPath();
    if (exeDir.isEmpty())
        return {};
    QDir dir(exeDir);
    if (!dir.cdUp() || !dir.cd(QStringLiteral("Resources")))
        return {};
    return dir.absolutePath();
}

void setFolderOverride(const QString &path)
{
    gOverride = path;
}

QString fileName(const char *accessor)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("ZorvaneLogo"), QStringLiteral("ZorvaneLogo.png")},
        {QStringLiteral("ZorvaneOnline"), QStringLiteral("ZorvaneOnline.png")},
        {QStringLiteral("ZorvaneOffLine"), QStringLiteral("ZorvaneOffLine.png")},
        {QStringLiteral("ZorvaneNotFound"), QStringLiteral("ZorvaneNotFound.png")},
        {QStringLiteral("USBgreen"), QStringLiteral("USB green.png")},
        {QStringLiteral("USBgray"), QStringLiteral("USB gray.png")},
        {QStringLiteral("USBred"), QStringLiteral("USB red.png")},
        {QStringLiteral("transferBtnGreen"), QStringLiteral("transferBtnGreen.png")},
        {QStringLiteral("transferBtnGray"), QStringLiteral("transferBtnGray.png")},
        {QStringLiteral("transferBtnRed"), QStringLiteral("transferBtnRed.png")},
        {QStringLiteral("PoseLoadNew"), QStringLiteral("PoseLoadNew.png")},
        {QStringLiteral("PoseLoadOver"), QStringLiteral("PoseLoadOver.png")},
        {QStringLiteral("PoseDataApply"), QStringLiteral("PoseDataApply.png")},
        {QStringLiteral("ZorvaneServoOn"), QStringLiteral("ZorvaneServoOn.png")},
        {QStringLiteral("ZorvaneServoOff"), QStringLiteral("ZorvaneServoOff.png")},
        {QStringLiteral("HomePose32x32"), QStringLiteral("HomePose32x32.png")},
        {QStringLiteral("boardLoad"), QStringLiteral("boardLoad.png")},
        {QStringLiteral("cairoclock"), QStringLiteral("cairo-clock.png")},
        {QStringLiteral("Execute"), QStringLiteral("Execute.png")},
        {QStringLiteral("StopBtn"), QStringLiteral("StopBtn.png")},
        {QStringLiteral("SaveFileBtn"), QStringLiteral("SaveFileBtn.png")},
        {QStringLiteral("UndoBtn"), QStringLiteral("UndoBtn.png")},
        {QStringLiteral("RedoBtn"), QStringLiteral("RedoBtn.png")},
        {QStringLiteral("CutBtn"), QStringLiteral("CutBtn.png")},
        {QStringLiteral("CopyBtn"), QStringLiteral("CopyBtn.png")},
        {QStringLiteral("PasteBtn"), QStringLiteral("PasteBtn.png")},
        {QStringLiteral("debugBtn"), QStringLiteral("debugBtn.png")},
        {QStringLiteral("clearBtn32"), QStringLiteral("clearBtn32.png")},
        {QStringLiteral("SaveProgram"), QStringLiteral("SaveProgram.png")},
        {QStringLiteral("RowAddGreen"), QStringLiteral("RowAddGreen.bmp")},
        {QStringLiteral("RowDeletePinck"), QStringLiteral("RowDeletePinck.bmp")},
        {QStringLiteral("Applysmall"), QStringLiteral("Apply-small.bmp")},
        {QStringLiteral("SaveFilesmall"), QStringLiteral("SaveFile-small.bmp")},
        {QStringLiteral("GoHomesmallpm"), QStringLiteral("GoHome-small-pm.png")},
        {QStringLiteral("GoBacksmallb"), QStringLiteral("GoBack-smallb.bmp")},
        {QStringLiteral("GoForwardsmalls"), QStringLiteral("GoForward-smalls.bmp")},
        {QStringLiteral("Searchsmall"), QStringLiteral("Search-small.bmp")},
        {QStringLiteral("Deletesmall"), QStringLiteral("Delete-small.bmp")},
        {QStringLiteral("Commentsmall"), QStringLiteral("Comment-small.bmp")},
        {QStringLiteral("Uncommentsmall"), QStringLiteral("Uncomment-small.bmp")},
        {QStringLiteral("fontstyle2"), QStringLiteral("fontstyle2.bmp")},
        {QStringLiteral("servolargeBase"), QStringLiteral("servolargeBase.png")},
        {QStringLiteral("servolargeIndex"), QStringLiteral("servolargeIndex.png")},
        {QStringLiteral("ServoLargPosG"), QStringLiteral("ServoLargPosG.bmp")},
        {QStringLiteral("normal"), QStringLiteral("normal.png")},
        {QStringLiteral("small"), QStringLiteral("small.png")},
        {QStringLiteral("mini"), QStringLiteral("mini.png")},
        {QStringLiteral("blockStartMarker"), QStringLiteral("blockStartMarker.bmp")},
        {QStringLiteral("blockEndMarker"), QStringLiteral("blockEndMarker.bmp")},
        {QStringLiteral("blockFoldedMarker"), QStringLiteral("blockFoldedMarker.bmp")},
        {QStringLiteral("blockFoldedTrailMarker"), QStringLiteral("blockFoldedTrailMarker.bmp")},
        {QStringLiteral("bookmarksimg"), QStringLiteral("bookmarksimg.bmp")},
        {QStringLiteral("knobImage"), QStringLiteral("knobImage.bmp")},
        {QStringLiteral("plasticBack"), QStringLiteral("plasticBack.bmp")},
        {QStringLiteral("rowicondata"), QStringLiteral("rowicondata.png")},
        {QStringLiteral("rowiconmask"), QStringLiteral("rowiconmask.png")},
        {QStringLiteral("errordata"), QStringLiteral("errordata.png")},
        {QStringLiteral("errormask"), QStringLiteral("errormask.png")},
        {QStringLiteral("markerdata"), QStringLiteral("markerdata.png")},
        {QStringLiteral("markermask"), QStringLiteral("markermask.png")},
        {QStringLiteral("SelectCheck"), QStringLiteral("SelectCheck.png")},
        {QStringLiteral("TQMBScript"), QStringLiteral("TQMBScript.txt")},
    };
    return names.value(QString::fromLatin1(accessor));
}

Picture ZorvaneLogo()
{
    static Slot slot{"ZorvaneLogo.png", nullptr};
    return load(slot);
}

Picture ZorvaneOnline()
{
    static Slot slot{"ZorvaneOnline.png", nullptr};
    return load(slot);
}

Picture ZorvaneOffLine()
{
    static Slot slot{"ZorvaneOffLine.png", nullptr};
    return load(slot);
}

Picture ZorvaneNotFound()
{
    static Slot slot{"ZorvaneNotFound.png", nullptr};
    return load(slot);
}

Picture USBgreen()
{
    static Slot slot{"USB green.png", nullptr};
    return load(slot);
}

Picture USBgray()
{
    static Slot slot{"USB gray.png", nullptr};
    return load(slot);
}

Picture USBred()
{
    static Slot slot{"USB red.png", nullptr};
    return load(slot);
}

Picture transferBtnGreen()
{
    static Slot slot{"transferBtnGreen.png", nullptr};
    return load(slot);
}

Picture transferBtnGray()
{
    static Slot slot{"transferBtnGray.png", nullptr};
    return load(slot);
}

Picture transferBtnRed()
{
    static Slot slot{"transferBtnRed.png", nullptr};
    return load(slot);
}

Picture PoseLoadNew()
{
    static Slot slot{"PoseLoadNew.png", nullptr};
    return load(slot);
}

Picture PoseLoadOver()
{
    static Slot slot{"PoseLoadOver.png", nullptr};
    return load(slot);
}

Picture PoseDataApply()
{
    static Slot slot{"PoseDataApply.png", nullptr};
    return load(slot);
}

Picture ZorvaneServoOn()
{
    static Slot slot{"ZorvaneServoOn.png", nullptr};
    return load(slot);
}

Picture ZorvaneServoOff()
{
    static Slot slot{"ZorvaneServoOff.png", nullptr};
    return load(slot);
}

Picture HomePose32x32()
{
    static Slot slot{"HomePose32x32.png", nullptr};
    return load(slot);
}

Picture boardLoad()
{
    static Slot slot{"boardLoad.png", nullptr};
    return load(slot);
}

Picture cairoclock()
{
    static Slot slot{"cairo-clock.png", nullptr};
    return load(slot);
}

Picture Execute()
{
    static Slot slot{"Execute.png", nullptr};
    return load(slot);
}

Picture StopBtn()
{
    static Slot slot{"StopBtn.png", nullptr};
    return load(slot);
}

Picture SaveFileBtn()
{
    static Slot slot{"SaveFileBtn.png", nullptr};
    return load(slot);
}

Picture UndoBtn()
{
    static Slot slot{"UndoBtn.png", nullptr};
    return load(slot);
}

Picture RedoBtn()
{
    static Slot slot{"RedoBtn.png", nullptr};
    return load(slot);
}

Picture CutBtn()
{
    static Slot slot{"CutBtn.png", nullptr};
    return load(slot);
}

Picture CopyBtn()
{
    static Slot slot{"CopyBtn.png", nullptr};
    return load(slot);
}

Picture PasteBtn()
{
    static Slot slot{"PasteBtn.png", nullptr};
    return load(slot);
}

Picture debugBtn()
{
    static Slot slot{"debugBtn.png", nullptr};
    return load(slot);
}

Picture clearBtn32()
{
    static Slot slot{"clearBtn32.png", nullptr};
    return load(slot);
}

Picture SaveProgram()
{
    static Slot slot{"SaveProgram.png", nullptr};
    return load(slot);
}

Picture RowAddGreen()
{
    static Slot slot{"RowAddGreen.bmp", nullptr};
    return load(slot);
}

Picture RowDeletePinck()
{
    static Slot slot{"RowDeletePinck.bmp", nullptr};
    return load(slot);
}

Picture Applysmall()
{
    static Slot slot{"Apply-small.bmp", nullptr};
    return load(slot);
}

Picture SaveFilesmall()
{
    static Slot slot{"SaveFile-small.bmp", nullptr};
    return load(slot);
}

Picture GoHomesmallpm()
{
    static Slot slot{"GoHome-small-pm.png", nullptr};
    return load(slot);
}

Picture GoBacksmallb()
{
    static Slot slot{"GoBack-smallb.bmp", nullptr};
    return load(slot);
}

Picture GoForwardsmalls()
{
    static Slot slot{"GoForward-smalls.bmp", nullptr};
    return load(slot);
}

Picture Searchsmall()
{
    static Slot slot{"Search-small.bmp", nullptr};
    return load(slot);
}

Picture Deletesmall()
{
    static Slot slot{"Delete-small.bmp", nullptr};
    return load(slot);
}

Picture Commentsmall()
{
    static Slot slot{"Comment-small.bmp", nullptr};
    return load(slot);
}

Picture Uncommentsmall()
{
    static Slot slot{"Uncomment-small.bmp", nullptr};
    return load(slot);
}

Picture fontstyle2()
{
    static Slot slot{"fontstyle2.bmp", nullptr};
    return load(slot);
}

Picture servolargeBase()
{
    static Slot slot{"servolargeBase.png", nullptr};
    return load(slot);
}

Picture servolargeIndex()
{
    static Slot slot{"servolargeIndex.png", nullptr};
    return load(slot);
}

Picture ServoLargPosG()
{
    static Slot slot{"ServoLargPosG.bmp", nullptr};
    return load(slot);
}

Picture normal()
{
    static Slot slot{"normal.png", nullptr};
    return load(slot);
}

Picture small()
{
    static Slot slot{"small.png", nullptr};
    return load(slot);
}

Picture mini()
{
    static Slot slot{"mini.png", nullptr};
    return load(slot);
}

Picture blockStartMarker()
{
    static Slot slot{"blockStartMarker.bmp", nullptr};
    return load(slot);
}

Picture blockEndMarker()
{
    static Slot slot{"blockEndMarker.bmp", nullptr};
    return load(slot);
}

Picture blockFoldedMarker()
{
    static Slot slot{"blockFoldedMarker.bmp", nullptr};
    return load(slot);
}

Picture blockFoldedTrailMarker()
{
    static Slot slot{"blockFoldedTrailMarker.bmp", nullptr};
    return load(slot);
}

Picture bookmarksimg()
{
    static Slot slot{"bookmarksimg.bmp", nullptr};
    return load(slot);
}

Picture knobImage()
{
    static Slot slot{"knobImage.bmp", nullptr};
    return load(slot);
}

Picture plasticBack()
{
    static Slot slot{"plasticBack.bmp", nullptr};
    return load(slot);
}

Picture rowicondata()
{
    static Slot slot{"rowicondata.png", nullptr};
    return loadMasked(slot, &rowiconmask);
}

Picture rowiconmask()
{
    static Slot slot{"rowiconmask.png", nullptr};
    return load(slot);
}

Picture errordata()
{
    static Slot slot{"errordata.png", nullptr};
    return loadMasked(slot, &errormask);
}

Picture errormask()
{
    static Slot slot{"errormask.png", nullptr};
    return load(slot);
}

Picture markerdata()
{
    static Slot slot{"markerdata.png", nullptr};
    return loadMasked(slot, &markermask);
}

Picture markermask()
{
    static Slot slot{"markermask.png", nullptr};
    return load(slot);
}

Picture SelectCheck()
{
    static Slot slot{"SelectCheck.png", nullptr};
    return load(slot);
}

QByteArray TQMBScript()
{
    static bool attempted = false;
    static QByteArray text;
    if (!attempted) {
        attempted = true;  // a missing file is not retried
        const QString dir = folder();
        if (!dir.isEmpty()) {
            QFile file(dir + QStringLiteral("/TQMBScript.txt"));
            if (file.open(QIODevice::ReadOnly))
                text = file.readAll();
        }
    }
    return text;
}

} // namespace Resources
