#include "app/look/face_line_box.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRawFont>

namespace quillaro::app {

namespace {

QByteArray carriedFace(const QString& name) {
    QFile file(QStringLiteral(":/fonts/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Arabic reaches 1.374 em above and 0.738 below; given a smaller box it is
// laid out in that box, rounded down to its 1000 units, with no line gap.
TEST(FaceLineBox, AFaceIsLaidOutInTheBoxItIsGiven) {
    const QByteArray original = carriedFace(QStringLiteral("NotoSansArabic-Regular.ttf"));
    ASSERT_FALSE(original.isEmpty());
    const std::optional<QByteArray> boxed = withLineBox(original, {.ascent = 0.96875, .descent = 0.2415});
    ASSERT_TRUE(boxed);
    EXPECT_EQ(boxed->size(), original.size());

    const QRawFont face(*boxed, 100);
    ASSERT_TRUE(face.isValid());
    const std::optional<LineBox> box = lineBoxOf(face);
    ASSERT_TRUE(box);
    EXPECT_DOUBLE_EQ(box->ascent, 0.968);
    EXPECT_DOUBLE_EQ(box->descent, 0.241);
    EXPECT_NEAR(face.ascent(), 96.8, 0.01);
    EXPECT_NEAR(face.descent(), 24.1, 0.01);
    EXPECT_EQ(face.leading(), 0);
}

// Whatever the data, it is read within its bounds and refused unless it holds
// the three tables whole.
TEST(FaceLineBox, DataThatIsNoWholeFaceIsRefused) {
    const QByteArray face = carriedFace(QStringLiteral("NotoSansHebrew-Regular.ttf"));
    QByteArray claimsTooManyTables = face.left(64);
    claimsTooManyTables[4] = char(0xff);
    claimsTooManyTables[5] = char(0xff);
    const std::pair<const char*, QByteArray> cases[] = {
        {"nothing", QByteArray()},
        {"not a face", QByteArray("a line of text that is long enough to hold a table directory")},
        {"directory cut short", face.left(40)},
        {"directory larger than the data", claimsTooManyTables},
        // This face keeps "head", "hhea" and "OS/2" at its start.
        {"a table cut short", face.left(370)},
    };
    for (const auto& [name, data] : cases) EXPECT_FALSE(withLineBox(data, {0.9, 0.2})) << name;
}

}  // namespace

}  // namespace quillaro::app
