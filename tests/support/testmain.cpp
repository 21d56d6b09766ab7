// One main for every test program. Each test case gets a temporary configuration folder of
// its own, made as the case starts: CTest starts every case in a process of its own, and a
// whole test program run in one process (by hand, or shuffled) still gives no case another
// case's files.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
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
    return RUN_ALL_TESTS();
}
