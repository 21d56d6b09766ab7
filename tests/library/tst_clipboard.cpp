// The motion clipboard type's bytes and the motion export file's bytes.

#include "library/MotionClipboard.h"
#include "library/MotionExport.h"
#include "LibraryTestSupport.h"

#include <QMimeData>
#include <gtest/gtest.h>

namespace {

using LibraryTest::poseLine;

// Encode lays out the name, the motion flag written as "1", then the data, with "<-- / -->" after
// the first two fields; the data's own CR LF line ends pass through unchanged.
TEST(MotionClipboard, PayloadLayout)
{
    const QByteArray a = poseLine("a"), b = poseLine("b");
    const QByteArray bytes = MotionClipboard::Encode("Walk", true, a + "\r\n" + b + "\r\n");
    EXPECT_EQ(bytes, "Walk<-- / -->1<-- / -->" + a + "\r\n" + b + "\r\n");

    struct Row {
        const char *what;
        QByteArray bytes;
        QByteArray name;
        bool isMotion;
        QByteArray data;
    } rows[] = {
        {"as written", bytes, "Walk", true, a + "\r\n" + b + "\r\n"},
        {"flag yes", "歩行<-- / -->yes<-- / -->x", "歩行", true, "x"},
        {"flag 0", "n<-- / -->0<-- / -->x", "n", false, "x"},
        {"name only", "n", "n", false, ""},
        {"empty", "", "", false, ""},
        {"a fourth field is ignored", "n<-- / -->1<-- / -->x<-- / -->y", "n", true, "x"},
    };
    // Each row decodes on its own: "yes" and "1" both mean a motion and "0" does not, a missing
    // flag or data field comes back as false or empty, and a fourth field after the data is
    // dropped.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        const MotionClipboard::Payload p = MotionClipboard::Decode(r.bytes);
        EXPECT_EQ(p.name, r.name);
        EXPECT_EQ(p.isMotion, r.isMotion);
        EXPECT_EQ(p.data, r.data);
    }

    // HasMotion looks for the "MyMO" format only, so empty mime data and a null pointer both
    // answer false.
    QMimeData data;
    EXPECT_FALSE(MotionClipboard::HasMotion(&data));
    data.setData("MyMO", bytes);
    EXPECT_TRUE(MotionClipboard::HasMotion(&data));
    EXPECT_FALSE(MotionClipboard::HasMotion(nullptr));
}

TEST(MotionExport, ShiftJisWithCrLfAgainstIconv)
{
    std::array<int, 24> arm{};
    arm[0] = 100;
    arm[18] = 40;
    arm[23] = -30;
    std::array<int, 24> ramp{};
    for (int i = 0; i < 24; ++i)
        ramp[i] = i - 12;
    std::array<int, 24> fives;
    fives.fill(5);
    // The three pose lines are joined with bare LF, but the result is compared whole against the
    // golden bytes, so the export sets each line end itself.
    const auto motion = MotionFileClass::Create(poseLine("歩く1", arm, "0.5") + "\n" + poseLine("右腕−上", ramp, "1")
                                                    + "\n" + poseLine("Zpose0003", fives, "0.25", "2"),
                                                "歩行", true, "0", "", "", false);
    EXPECT_EQ(MotionExport::FileBytes(*motion), LibraryTest::golden("export_motion_sjis.TXT"));
    const auto pose = MotionFileClass::Create(poseLine("片足", arm, "2"), "片足", false, "0", "", "", false);
    EXPECT_EQ(MotionExport::FileBytes(*pose), LibraryTest::golden("export_pose_sjis.TXT"));
    EXPECT_EQ(MotionExport::SuggestedName(*pose), "片足.TXT");
    // SuggestedName appends ".TXT" and turns each "/" into "_" while keeping the dots, so "../a/b"
    // becomes ".._a_b.TXT".
    EXPECT_EQ(MotionExport::SuggestedName(*MotionFileClass::Create("", "../a/b", true, "0", "", "", false)),
              ".._a_b.TXT");

    QString error;
    // The emoji has no Shift_JIS form, so FileBytes fails and its error text names the encoding.
    const auto emoji = MotionFileClass::Create(poseLine("x"), "smile \xF0\x9F\x98\x80", false, "0", "", "", false);
    EXPECT_FALSE(MotionExport::FileBytes(*emoji, &error));
    EXPECT_TRUE(error.contains("Shift_JIS")) << error.toStdString();
}

} // namespace
