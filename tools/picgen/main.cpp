// Paints the program's pictures into a resources folder:
//   zorvane-picgen <folder>
// Run by the build; every picture is drawn here from code, none is copied from a file.
#include "Art.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Form tells shape() how to recut a painted picture before it is saved. Plain is returned
// unchanged; each other value maps to one art:: call.
enum class Form {
    Plain,  // the picture as drawn, transparency kept where the format has it
    Strip,  // image on the left, mask on the right
    Data,   // the image half of a data/mask pair
    Mask,   // the mask half of a data/mask pair
};

// Output is one row of the output table: a file name inside the target folder, the form to cut it
// into, and a painter that main calls once when it reaches that row.
struct Output {
    const char *file;
    Form form;
    std::function<QImage()> paint;
};

// Pictures are painted lazily, one row at a time as main walks the table. A Data row and its Mask
// row name the same painter, so that picture is drawn twice, once per half. The file extension
// alone decides the written format, so a Strip row ending in .png is saved as PNG.
std::vector<Output> outputs()
{
    using logo::State;
    return {
        {"ZorvaneLogo.png", Form::Plain, [] { return logo::card(State::Plain); }},
        {"ZorvaneOnline.png", Form::Plain, [] { return logo::card(State::Online); }},
        {"ZorvaneOffLine.png", Form::Plain, [] { return logo::card(State::Offline); }},
        {"ZorvaneNotFound.png", Form::Plain, [] { return logo::card(State::NotFound); }},
        {"USB green.png", Form::Plain, [] { return icons::usb(pal::green); }},
        {"USB gray.png", Form::Plain, [] { return icons::usb(pal::grey); }},
        {"USB red.png", Form::Plain, [] { return icons::usb(pal::red); }},
        {"transferBtnGreen.png", Form::Plain, [] { return icons::transfer(pal::green); }},
        {"transferBtnGray.png", Form::Plain, [] { return icons::transfer(pal::grey); }},
        {"transferBtnRed.png", Form::Plain, [] { return icons::transfer(pal::red); }},
        {"PoseLoadNew.png", Form::Plain, icons::poseLoadNew},
        {"PoseLoadOver.png", Form::Plain, icons::poseLoadOver},
        {"PoseDataApply.png", Form::Plain, icons::poseDataApply},
        {"ZorvaneServoOn.png", Form::Plain, [] { return icons::servo(true); }},
        {"ZorvaneServoOff.png", Form::Plain, [] { return icons::servo(false); }},
        {"HomePose32x32.png", Form::Plain, icons::homePose},
        {"boardLoad.png", Form::Plain, icons::boardLoad},
        {"cairo-clock.png", Form::Plain, icons::clock},
        {"Execute.png", Form::Plain, icons::execute},
        {"StopBtn.png", Form::Plain, icons::stop},
        {"SaveFileBtn.png", Form::Plain, icons::saveFile},
        {"UndoBtn.png", Form::Plain, [] { return icons::undo(false); }},
        {"RedoBtn.png", Form::Plain, [] { return icons::undo(true); }},
        {"CutBtn.png", Form::Plain, icons::cut},
        {"CopyBtn.png", Form::Plain, icons::copy},
        {"PasteBtn.png", Form::Plain, icons::paste},
        {"debugBtn.png", Form::Plain, icons::debug},
        {"clearBtn32.png", Form::Plain, icons::clear},
        {"SaveProgram.png", Form::Plain, icons::saveProgram},
        {"RowAddGreen.bmp", Form::Strip, buttons::rowAdd},
        {"RowDeletePinck.bmp", Form::Strip, buttons::rowDelete},
        {"Apply-small.bmp", Form::Strip, buttons::apply},
        {"SaveFile-small.bmp", Form::Strip, buttons::saveFile},
        {"GoHome-small-pm.png", Form::Strip, buttons::goHome},
        {"GoBack-smallb.bmp", Form::Strip, buttons::goBack},
        {"GoForward-smalls.bmp", Form::Strip, buttons::goForward},
        {"Search-small.bmp", Form::Strip, buttons::search},
        {"Delete-small.bmp", Form::Strip, buttons::deleteFind},
        {"Comment-small.bmp", Form::Strip, buttons::comment},
        {"Uncomment-small.bmp", Form::Strip, buttons::uncomment},
        {"fontstyle2.bmp", Form::Strip, buttons::fontStyle},
        {"servolargeBase.png", Form::Plain, robot::figure},
        {"servolargeIndex.png", Form::Plain, robot::legend},
        {"ServoLargPosG.bmp", Form::Plain, robot::hitMap},
        {"normal.png", Form::Plain, [] { return robot::sliderSprite(20, 4); }},
        {"small.png", Form::Plain, [] { return robot::sliderSprite(15, 4); }},
        {"mini.png", Form::Plain, [] { return robot::sliderSprite(11, 3); }},
        {"blockStartMarker.bmp", Form::Strip, editor::blockStart},
        {"blockEndMarker.bmp", Form::Strip, editor::blockEnd},
        {"blockFoldedMarker.bmp", Form::Strip, editor::blockFolded},
        {"blockFoldedTrailMarker.bmp", Form::Strip, editor::blockFoldedTrail},
        {"bookmarksimg.bmp", Form::Strip, editor::bookmark},
        {"knobImage.bmp", Form::Strip, editor::knob},
        {"plasticBack.bmp", Form::Plain, editor::plasticBack},
        {"rowicondata.png", Form::Data, editor::warning},
        {"rowiconmask.png", Form::Mask, editor::warning},
        {"errordata.png", Form::Data, editor::error},
        {"errormask.png", Form::Mask, editor::error},
        {"markerdata.png", Form::Data, editor::marker},
        {"markermask.png", Form::Mask, editor::marker},
        {"SelectCheck.png", Form::Plain, icons::selectCheck},
    };
}

// Plain falls through to the final return so the drawn image reaches save() as it is. The other
// forms each yield a new image from the art:: helpers.
QImage shape(const QImage &art, Form form)
{
    switch (form) {
    case Form::Strip: return art::strip(art);
    case Form::Data: return art::dataPart(art);
    case Form::Mask: return art::maskPart(art);
    case Form::Plain: break;
    }
    return art;
}

// BMP output cannot keep transparency. An image with alpha is flattened onto white, and any other
// image is forced to RGB32. PNG output keeps alpha as non-premultiplied ARGB32. The suffix test is
// case-sensitive, so a name ending in .BMP would take the PNG path. A failed write prints the
// writer's error and returns false, without stopping the caller.
bool save(const QImage &image, const QString &path)
{
    const bool bmp = path.endsWith(QLatin1String(".bmp"));
    QImage out = image;
    if (bmp)
        out = out.hasAlphaChannel() ? art::flatten(out, Qt::white) : out.convertToFormat(QImage::Format_RGB32);
    else if (out.hasAlphaChannel())
        out = out.convertToFormat(QImage::Format_ARGB32);
    QImageWriter writer(path, bmp ? "bmp" : "png");
    if (!writer.write(out)) {
        std::fprintf(stderr, "zorvane-picgen: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Fonts need a platform; the offscreen one works without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application is built before argc is checked. QGuiApplication takes argc by reference and
    // removes the Qt options it recognises, so the count below sees only the remaining arguments.
    QGuiApplication app(argc, argv);

    // Exactly one argument, the resources folder, is accepted. A usage error exits with 2, which
    // keeps it apart from the exit code 1 used for folder and write failures.
    if (argc != 2) {
        std::fprintf(stderr, "usage: zorvane-picgen <resources folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // mkpath creates any missing parent folders and also succeeds when the folder already exists.
    // Only a real failure to create it ends the run before anything is painted.
    if (!QDir().mkpath(dir.absolutePath())) {
        std::fprintf(stderr, "zorvane-picgen: cannot create %s\n", argv[1]);
        return 1;
    }
    // Failures are counted rather than returned at once, so one unwritable file does not keep the
    // rest from being produced. Any failure still makes the exit code 1.
    int failures = 0;
    for (const Output &o : outputs()) {
        // Each row is painted, then recut for its form, then saved. The UTF-8 file name is joined
        // to the folder path, which handles names containing spaces such as "USB green.png".
        if (!save(shape(o.paint(), o.form), dir.filePath(QString::fromUtf8(o.file))))
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
