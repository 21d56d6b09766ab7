// One main for every test program. Each test case gets a temporary configuration folder of
// its own, made as the case starts: CTest starts every case in a process of its own, and a
// whole test program run in one process (by hand, or shuffled) still gives no case another
// case's files.
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdio>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
// In the sanitizer build: Qt and the system libraries keep caches for the whole run, and a
// few objects live until exit on purpose, so leaks at exit are not reported.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}
#endif

namespace {

class FreshConfigFolder : public ::testing::EmptyTestEventListener {
public:
    bool make()
    {
        auto next = std::make_unique<QTemporaryDir>();
        if (!next->isValid())
            return false;
        qputenv("XDG_CONFIG_HOME", next->path().toUtf8());
        mFolder = std::move(next);  // the previous case's folder goes
        return true;
    }

    void OnTestStart(const ::testing::TestInfo &) override
    {
        if (!make())
            ADD_FAILURE() << "no temporary configuration folder";
    }

private:
    std::unique_ptr<QTemporaryDir> mFolder;
};

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    auto *config = new FreshConfigFolder;  // owned by the listener list
    if (!config->make())
        return 2;
    ::testing::UnitTest::GetInstance()->listeners().Append(config);

    QApplication app(argc, argv);

    // A run with a font set of its own (a fontconfig file that makes this face the
    // sans-serif) needs the face: without it the run is skipped (77, CTest's skip code); a
    // face installed but not the one the program gets means the font set is broken.
    const QString face = qEnvironmentVariable("ZORVANE_TEST_FONT");
    if (!face.isEmpty()) {
        if (!QFontDatabase::hasFamily(face)) {
            std::fprintf(stderr, "Skipped: the font \"%s\" is not installed.\n", qPrintable(face));
            return 77;
        }
        const QString used = QFontInfo(QApplication::font()).family();
        if (used != face) {
            std::fprintf(stderr, "The font set gives \"%s\" as the program's font, not \"%s\".\n",
                         qPrintable(used), qPrintable(face));
            return 1;
        }
    }
    return RUN_ALL_TESTS();
}
