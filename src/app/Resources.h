#pragma once
// The pictures and the syntax-definition text the windows load by file name from the
// "Resources" folder beside the program's folder (<exe dir>/../Resources). Each accessor
// loads its file on first use and then hands out the same picture for the rest of the run;
// a picture that cannot be loaded gives nullptr and is tried again on the next call.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>

namespace Resources {

using Picture = std::shared_ptr<const QImage>;

// The resources folder; "" when it cannot be resolved.
QString folder();
// Points every accessor at another folder (tests) and forgets every picture and the script
// text loaded so far, so the next call of each accessor reads from the new folder.
void setFolderOverride(const QString &path);

// The file name behind each accessor, e.g. fileName("USBgray") is "USB gray.png".
QString fileName(const char *accessor);

Picture ZorvaneLogo();  // "ZorvaneLogo.png"
Picture ZorvaneOnline();  // "ZorvaneOnline.png"
Picture ZorvaneOffLine();  // "ZorvaneOffLine.png"
Picture ZorvaneNotFound();  // "ZorvaneNotFound.png"
Picture USBgreen();  // "USB green.png"
Picture USBgray();  // "USB gray.png"
Picture USBred();  // "USB red.png"
Picture transferBtnGreen();  // "transferBtnGreen.png"
Picture transferBtnGray();  // "transferBtnGray.png"
Picture transferBtnRed();  // "transferBtnRed.png"
Picture PoseLoadNew();  // "PoseLoadNew.png"
Picture PoseLoadOver();  // "PoseLoadOver.png"
Picture PoseDataApply();  // "PoseDataApply.png"
Picture ZorvaneServoOn();  // "ZorvaneServoOn.png"
Picture ZorvaneServoOff();  // "ZorvaneServoOff.png"
Picture HomePose32x32();  // "HomePose32x32.png"
Picture boardLoad();  // "boardLoad.png"
Picture cairoclock();  // "cairo-clock.png"
Picture Execute();  // "Execute.png"
Picture StopBtn();  // "StopBtn.png"
Picture SaveFileBtn();  // "SaveFileBtn.png"
Picture UndoBtn();  // "UndoBtn.png"
Picture RedoBtn();  // "RedoBtn.png"
Picture CutBtn();  // "CutBtn.png"
Picture CopyBtn();  // "CopyBtn.png"
Picture PasteBtn();  // "PasteBtn.png"
Picture debugBtn();  // "debugBtn.png"
Picture clearBtn32();  // "clearBtn32.png"
Picture SaveProgram();  // "SaveProgram.png"
Picture RowAddGreen();  // "RowAddGreen.bmp"
Picture RowDeletePinck();  // "RowDeletePinck.bmp"
Picture Applysmall();  // "Apply-small.bmp"
Picture SaveFilesmall();  // "SaveFile-small.bmp"
Picture GoHomesmallpm();  // "GoHome-small-pm.png"
Picture GoBacksmallb();  // "GoBack-smallb.bmp"
Picture GoForwardsmalls();  // "GoForward-smalls.bmp"
Picture Searchsmall();  // "Search-small.bmp"
Picture Deletesmall();  // "Delete-small.bmp"
Picture Commentsmall();  // "Comment-small.bmp"
Picture Uncommentsmall();  // "Uncomment-small.bmp"
Picture fontstyle2();  // "fontstyle2.bmp"
Picture servolargeBase();  // "servolargeBase.png"
Picture servolargeIndex();  // "servolargeIndex.png"
Picture ServoLargPosG();  // "ServoLargPosG.bmp"
Picture normal();  // "normal.png"
Picture small();  // "small.png"
Picture mini();  // "mini.png"
Picture blockStartMarker();  // "blockStartMarker.bmp"
Picture blockEndMarker();  // "blockEndMarker.bmp"
Picture blockFoldedMarker();  // "blockFoldedMarker.bmp"
Picture blockFoldedTrailMarker();  // "blockFoldedTrailMarker.bmp"
Picture bookmarksimg();  // "bookmarksimg.bmp"
Picture knobImage();  // "knobImage.bmp"
Picture plasticBack();  // "plasticBack.bmp"
Picture rowicondata();  // "rowicondata.png"
Picture rowiconmask();  // "rowiconmask.png"
Picture errordata();  // "errordata.png"
Picture errormask();  // "errormask.png"
Picture markerdata();  // "markerdata.png"
Picture markermask();  // "markermask.png"
Picture SelectCheck();  // "SelectCheck.png"

// "TQMBScript.txt" exactly as stored (no encoding or line-end conversion). Read once:
// a missing file gives "" for the rest of the run.
QByteArray TQMBScript();

} // namespace Resources
