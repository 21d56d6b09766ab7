/*
 * Loads the pictures and the script text from the resources folder and caches each result. Most
 * accessors hand an Id to picture(), which reads the file through loadFile and keeps the shared
 * picture in gSlots. A failed load leaves the slot null, so the next call tries again. The three
 * data pictures go through maskedPicture, which applies their mask picture's grey as transparency
 * before caching. setFolderOverride changes what folder() reports and empties every cache, so an
 * override has to come before the accessors it should affect.
 */
#include "app/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <array>
#include <cstring>

namespace Resources {

namespace {

// One cache slot per accessor. The order is the header's.
enum Id {
    // Each Id indexes both kNames and gSlots, so a new picture needs its enumerator and its table
    // row at the same position.
    kZorvaneLogo, kZorvaneOnline, kZorvaneOffLine, kZorvaneNotFound,
    kUSBgreen, kUSBgray, kUSBred,
    kTransferBtnGreen, kTransferBtnGray, kTransferBtnRed,
    kPoseLoadNew, kPoseLoadOver, kPoseDataApply, kZorvaneServoOn, kZorvaneServoOff,
    kHomePose32x32, kBoardLoad, kCairoclock, kExecute, kStopBtn, kSaveFileBtn, kUndoBtn,
    kRedoBtn, kCutBtn, kCopyBtn, kPasteBtn, kDebugBtn, kClearBtn32, kSaveProgram,
    kRowAddGreen, kRowDeletePinck, kApplysmall, kSaveFilesmall, kGoHomesmallpm,
    kGoBacksmallb, kGoForwardsmalls, kSearchsmall, kDeletesmall, kCommentsmall,
    kUncommentsmall, kFontstyle2,
    kServolargeBase, kServolargeIndex, kServoLargPosG,
    kNormal, kSmall, kMini,
    kBlockStartMarker, kBlockEndMarker, kBlockFoldedMarker, kBlockFoldedTrailMarker,
    kBookmarksimg, kKnobImage, kPlasticBack,
    kRowicondata, kRowiconmask, kErrordata, kErrormask, kMarkerdata, kMarkermask,
    kSelectCheck,
    kPictureCount
};

struct Name {
    const char *accessor;
    const char *file;
};

// The accessor strings are what fileName() matches, and the file names are relative to folder().
constexpr std::array<Name, kPictureCount> kNames{{
    {"ZorvaneLogo", "ZorvaneLogo.png"},
    {"ZorvaneOnline", "ZorvaneOnline.png"},
    {"ZorvaneOffLine", "ZorvaneOffLine.png"},
    {"ZorvaneNotFound", "ZorvaneNotFound.png"},
    {"USBgreen", "USB green.png"},
    {"USBgray", "USB gray.png"},
    {"USBred", "USB red.png"},
    {"transferBtnGreen", "transferBtnGreen.png"},
    {"transferBtnGray", "transferBtnGray.png"},
    {"transferBtnRed", "transferBtnRed.png"},
    {"PoseLoadNew", "PoseLoadNew.png"},
    {"PoseLoadOver", "PoseLoadOver.png"},
    {"PoseDataApply", "PoseDataApply.png"},
    {"ZorvaneServoOn", "ZorvaneServoOn.png"},
    {"ZorvaneServoOff", "ZorvaneServoOff.png"},
    {"HomePose32x32", "HomePose32x32.png"},
    {"boardLoad", "boardLoad.png"},
    {"cairoclock", "cairo-clock.png"},
    {"Execute", "Execute.png"},
    {"StopBtn", "StopBtn.png"},
    {"SaveFileBtn", "SaveFileBtn.png"},
    {"UndoBtn", "UndoBtn.png"},
    {"RedoBtn", "RedoBtn.png"},
    {"CutBtn", "CutBtn.png"},
    {"CopyBtn", "CopyBtn.png"},
    {"PasteBtn", "PasteBtn.png"},
    {"debugBtn", "debugBtn.png"},
    {"clearBtn32", "clearBtn32.png"},
    {"SaveProgram", "SaveProgram.png"},
    {"RowAddGreen", "RowAddGreen.bmp"},
    {"RowDeletePinck", "RowDeletePinck.bmp"},
    {"Applysmall", "Apply-small.bmp"},
    {"SaveFilesmall", "SaveFile-small.bmp"},
    {"GoHomesmallpm", "GoHome-small-pm.png"},
    {"GoBacksmallb", "GoBack-smallb.bmp"},
    {"GoForwardsmalls", "GoForward-smalls.bmp"},
    {"Searchsmall", "Search-small.bmp"},
    {"Deletesmall", "Delete-small.bmp"},
    {"Commentsmall", "Comment-small.bmp"},
    {"Uncommentsmall", "Uncomment-small.bmp"},
    {"fontstyle2", "fontstyle2.bmp"},
    {"servolargeBase", "servolargeBase.png"},
    {"servolargeIndex", "servolargeIndex.png"},
    {"ServoLargPosG", "ServoLargPosG.bmp"},
    {"normal", "normal.png"},
    {"small", "small.png"},
    {"mini", "mini.png"},
    {"blockStartMarker", "blockStartMarker.bmp"},
    {"blockEndMarker", "blockEndMarker.bmp"},
    {"blockFoldedMarker", "blockFoldedMarker.bmp"},
    {"blockFoldedTrailMarker", "blockFoldedTrailMarker.bmp"},
    {"bookmarksimg", "bookmarksimg.bmp"},
    {"knobImage", "knobImage.bmp"},
    {"plasticBack", "plasticBack.bmp"},
    {"rowicondata", "rowicondata.png"},
    {"rowiconmask", "rowiconmask.png"},
    {"errordata", "errordata.png"},
    {"errormask", "errormask.png"},
    {"markerdata", "markerdata.png"},
    {"markermask", "markermask.png"},
    {"SelectCheck", "SelectCheck.png"},
}};

// A null slot means the picture is not loaded yet or failed on the last try.
std::array<Picture, kPictureCount> gSlots;
QString gFolderOverride;

// This flag is kept apart from gScript so that an empty result from a missing file is not read
// again.
bool gScriptAttempted = false;
QByteArray gScript;

// Opens the accessor's file; an empty reference when the folder or the file is missing or
// the file is not a picture.
Picture loadFile(Id id)
{
    // Without a folder there is nothing to read, and the empty result leaves the slot null.
    const QString dir = folder();
    if (dir.isEmpty())
        return {};
    const QString path = QDir(dir).filePath(QString::fromUtf8(kNames[id].file));
    // Read first as the format the name says: a reader left to find the format itself
    // loads every image-format plug-in to ask it. A file in another format than its name
    // says is still read, by its contents.
    QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    // QImage(path) detects the format from the file's contents, so a .bmp name holding PNG data
    // still loads.
    if (image.isNull())
        image = QImage(path);
    if (image.isNull())
        return {};
    // The image is moved into a shared const picture, and every later caller gets this same
    // object.
    return std::make_shared<const QImage>(std::move(image));
}

Picture picture(Id id)
{
    Picture &slot = gSlots[id];
    // Only null is checked, so a success is loaded once per folder and a failure is retried on
    // each call.
    if (!slot)
        slot = loadFile(id);
    return slot;
}

// The mask picture's grey becomes the data picture's transparency (black opaque, white
// transparent) over the mask's own area; pixels outside it keep their transparency.
QImage applyMask(const QImage &data, const QImage &mask)
{
    QImage out = data.convertToFormat(QImage::Format_ARGB32);
    const QImage grey = mask.convertToFormat(QImage::Format_ARGB32);
    // Only the area both pictures cover is changed; the rest of the data keeps the alpha that
    // convertToFormat gave it.
    const int w = qMin(out.width(), grey.width());
    const int h = qMin(out.height(), grey.height());
    for (int y = 0; y < h; ++y) {
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        const auto *src = reinterpret_cast<const QRgb *>(grey.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // A transparent pixel of the mask picture leaves the mask as it was.
            const int coverage = qAlpha(src[x]);
            const int drawn = 255 - qGray(src[x]);
            // Blends the mask's value with the existing alpha, weighted by the mask pixel's own
            // alpha; the +127 rounds to nearest. Opaque black gives (255*255 + 127)/255 = 255, and
            // opaque grey 128 gives drawn 127, so (127*255 + 127)/255 = 127. A fully transparent
            // mask pixel has coverage 0 and returns the old alpha.
            const int alpha = (drawn * coverage + qAlpha(dst[x]) * (255 - coverage) + 127) / 255;
            dst[x] = (dst[x] & 0x00ffffffu) | (QRgb(alpha) << 24);
        }
    }
    return out;
}

// A data picture is masked once, in the call that loads it.
Picture maskedPicture(Id dataId, Picture (*maskAccessor)())
{
    // The slot holds the masked result, so the mask is applied only once.
    Picture &slot = gSlots[dataId];
    if (slot)
        return slot;
    Picture data = loadFile(dataId);
    // A missing data picture leaves the slot null, so it is retried.
    if (!data)
        return {};
    // Without a mask picture the data is cached as loaded, and later calls do not mask it.
    if (const Picture mask = maskAccessor())
        data = std::make_shared<const QImage>(applyMask(*data, *mask));
    slot = data;
    return slot;
}

} // namespace

QString folder()
{
    // Any non-empty override wins, even when that folder does not exist.
    if (!gFolderOverride.isEmpty())
        return gFolderOverride;
    // applicationDirPath needs the application object, so before it exists there is no folder.
    if (!QCoreApplication::instance())
        return {};
    const QString exeDir = QCoreApplication::applicationDirPath();
    if (exeDir.isEmpty())
        return {};
    // cleanPath resolves the "..", so /opt/app/bin gives /opt/app/Resources.
    return QDir::cleanPath(exeDir + QStringLiteral("/../Resources"));
}

void setFolderOverride(const QString &path)
{
    // An empty path returns to the default folder.
    gFolderOverride = path;
    // Clearing both caches makes the next call of each accessor read from the new folder.
    gSlots.fill(nullptr);
    gScriptAttempted = false;
    gScript.clear();
}

QString fileName(const char *accessor)
{
    if (!accessor)
        return {};
    // A linear search for an exact, case-sensitive name. "TQMBScript" is checked afterwards
    // because it has no entry in the table, and unknown or null names give "".
    for (const Name &name : kNames) {
        if (std::strcmp(name.accessor, accessor) == 0)
            return QString::fromUtf8(name.file);
    }
    if (std::strcmp(accessor, "TQMBScript") == 0)
        return QStringLiteral("TQMBScript.txt");
    return {};
}

Picture ZorvaneLogo() { return picture(kZorvaneLogo); }
Picture ZorvaneOnline() { return picture(kZorvaneOnline); }
Picture ZorvaneOffLine() { return picture(kZorvaneOffLine); }
Picture ZorvaneNotFound() { return picture(kZorvaneNotFound); }
Picture USBgreen() { return picture(kUSBgreen); }
Picture USBgray() { return picture(kUSBgray); }
Picture USBred() { return picture(kUSBred); }
Picture transferBtnGreen() { return picture(kTransferBtnGreen); }
Picture transferBtnGray() { return picture(kTransferBtnGray); }
Picture transferBtnRed() { return picture(kTransferBtnRed); }
Picture PoseLoadNew() { return picture(kPoseLoadNew); }
Picture PoseLoadOver() { return picture(kPoseLoadOver); }
Picture PoseDataApply() { return picture(kPoseDataApply); }
Picture ZorvaneServoOn() { return picture(kZorvaneServoOn); }
Picture ZorvaneServoOff() { return picture(kZorvaneServoOff); }
Picture HomePose32x32() { return picture(kHomePose32x32); }
Picture boardLoad() { return picture(kBoardLoad); }
Picture cairoclock() { return picture(kCairoclock); }
Picture Execute() { return picture(kExecute); }
Picture StopBtn() { return picture(kStopBtn); }
Picture SaveFileBtn() { return picture(kSaveFileBtn); }
Picture UndoBtn() { return picture(kUndoBtn); }
Picture RedoBtn() { return picture(kRedoBtn); }
Picture CutBtn() { return picture(kCutBtn); }
Picture CopyBtn() { return picture(kCopyBtn); }
Picture PasteBtn() { return picture(kPasteBtn); }
Picture debugBtn() { return picture(kDebugBtn); }
Picture clearBtn32() { return picture(kClearBtn32); }
Picture SaveProgram() { return picture(kSaveProgram); }
Picture RowAddGreen() { return picture(kRowAddGreen); }
Picture RowDeletePinck() { return picture(kRowDeletePinck); }
Picture Applysmall() { return picture(kApplysmall); }
Picture SaveFilesmall() { return picture(kSaveFilesmall); }
Picture GoHomesmallpm() { return picture(kGoHomesmallpm); }
Picture GoBacksmallb() { return picture(kGoBacksmallb); }
Picture GoForwardsmalls() { return picture(kGoForwardsmalls); }
Picture Searchsmall() { return picture(kSearchsmall); }
Picture Deletesmall() { return picture(kDeletesmall); }
Picture Commentsmall() { return picture(kCommentsmall); }
Picture Uncommentsmall() { return picture(kUncommentsmall); }
Picture fontstyle2() { return picture(kFontstyle2); }
Picture servolargeBase() { return picture(kServolargeBase); }
Picture servolargeIndex() { return picture(kServolargeIndex); }
Picture ServoLargPosG() { return picture(kServoLargPosG); }
Picture normal() { return picture(kNormal); }
Picture small() { return picture(kSmall); }
Picture mini() { return picture(kMini); }
Picture blockStartMarker() { return picture(kBlockStartMarker); }
Picture blockEndMarker() { return picture(kBlockEndMarker); }
Picture blockFoldedMarker() { return picture(kBlockFoldedMarker); }
Picture blockFoldedTrailMarker() { return picture(kBlockFoldedTrailMarker); }
Picture bookmarksimg() { return picture(kBookmarksimg); }
Picture knobImage() { return picture(kKnobImage); }
Picture plasticBack() { return picture(kPlasticBack); }
// Each of the three data pictures passes its own mask accessor, so the mask is also cached in its
// own slot.
Picture rowicondata() { return maskedPicture(kRowicondata, rowiconmask); }
Picture rowiconmask() { return picture(kRowiconmask); }
Picture errordata() { return maskedPicture(kErrordata, errormask); }
Picture errormask() { return picture(kErrormask); }
Picture markerdata() { return maskedPicture(kMarkerdata, markermask); }
Picture markermask() { return picture(kMarkermask); }
Picture SelectCheck() { return picture(kSelectCheck); }

QByteArray TQMBScript()
{
    if (!gScriptAttempted) {
        // Set before the read: a missing or unreadable file is not tried again.
        gScriptAttempted = true;
        const QString dir = folder();
        // An empty folder leaves gScript empty, and because gScriptAttempted is set this lasts
        // until setFolderOverride resets both.
        if (!dir.isEmpty()) {
            QFile file(QDir(dir).filePath(QStringLiteral("TQMBScript.txt")));
            if (file.open(QIODevice::ReadOnly))
                gScript = file.readAll();
        }
    }
    return gScript;
}

} // namespace Resources
