/*
 * Checks that thumbnails are decoded in the background, cached, and made only from regular image
 * files within the attachments folder. A request answers at once with loading, ready or none. The
 * ready signal says that a decode has ended, even a failed one, and asking again then gives the
 * result. The tests put pictures straight into the folder and mostly go through settled, which
 * does the asking, waiting and asking again.
 */
#include "app/attachments/thumbnails.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFileInfo>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

#include "app/attachments/attachment_image.h"
#include "app_support/qt_printing.h"

namespace quillaro::app {
namespace {

namespace fs = std::filesystem;
using State = Thumbnails::Lookup::State;

class ThumbnailsTest : public ::testing::Test {
protected:
    // Nothing else in the fixture makes the folder, so writing pictures straight into it relies on
    // folder() having done so.
    ThumbnailsTest() { folder = QString::fromStdString(attachments.folder().string()); }

    // Writes a picture of one colour and returns its path. For JPEG the transformation is recorded
    // as the orientation, and the stored pixels keep the given size.
    QString picture(const QString& path, QSize size, const char* format = "JPEG",
                    QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QImageWriter writer(path, format);
        writer.setTransformation(transformation);
        EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
        return path;
    }
    // Asks until the decode has finished.
    Thumbnails::Lookup settled(const QString& path, double size) {
        // Returns right away for cached or refused files. Otherwise the spy is attached after the
        // request, which works as long as ready arrives through the event loop that wait runs.
        auto lookup = thumbnails.image(path, size);
        if (lookup.state != State::loading) return lookup;
        QSignalSpy ready(&thumbnails, &Thumbnails::ready);
        EXPECT_TRUE(ready.wait(5000));
        // The first signal must be for this path, so no other decode may still be pending when
        // settled is called.
        EXPECT_EQ(ready.front().front().toString(), path);
        return thumbnails.image(path, size);
    }

    QTemporaryDir home;
    QuillaroPaths paths{home.path().toStdString()};
    Attachments attachments{paths};
    QString folder;
    Thumbnails thumbnails{attachments};
};

TEST_F(ThumbnailsTest, DecodesOnceAtThreeTimesTheSizeAndCachesPerWholeSize) {
    const QString photo = picture(folder + "/1-photo.jpg", {4000, 3000});
    EXPECT_EQ(thumbnails.image(photo, 64).state, State::loading);
    auto first = settled(photo, 64);
    ASSERT_EQ(first.state, State::ready);
    // The box is 64 × 3 = 192 on each side, and 4000 × 3000 fits into it as 192 × 144.
    EXPECT_EQ(first.image.size(), QSize(192, 144));

    QSignalSpy ready(&thumbnails, &Thumbnails::ready);
    // The fraction is cut off, so 64.9 finds the entry for 64. An equal cache key means the same
    // image data, not a second decode.
    auto again = thumbnails.image(photo, 64.9);
    ASSERT_EQ(again.state, State::ready);
    EXPECT_EQ(again.image.cacheKey(), first.image.cacheKey());
    EXPECT_EQ(thumbnails.image(photo, 65).state, State::loading);  // another size, another entry
    // Waits this decode out, or its signal would be the first one the next settled call sees.
    EXPECT_TRUE(ready.wait(5000));
    EXPECT_EQ(Thumbnails::key("/tmp/a.png", 64.5), "/tmp/a.png@64");

    // A small picture is never enlarged.
    const QString small = picture(folder + "/2-small.png", {30, 20}, "PNG");
    // The box would allow 192 pixels, but the picture keeps its own size.
    EXPECT_EQ(settled(small, 64).image.size(), QSize(30, 20));
}

// A small file can hold a huge picture. JPEG decodes straight to the size
// shown; a format that decodes whole first is refused over the pixel budget,
// and the strip shows its plain chip.
TEST_F(ThumbnailsTest, AHugePictureDecodesSmallOrNotAtAll) {
    // One grey value compresses to almost nothing, while decoding 8000 × 8000 pixels at one byte
    // each takes 64 MB.
    auto huge = [&](const QString& path, QSize size, const char* format) {
        QImage image(size, QImage::Format_Grayscale8);
        image.fill(90);
        EXPECT_TRUE(image.save(path, format));
        return path;
    };
    const QString png = huge(folder + "/1-huge.png", {8000, 8000}, "PNG");
    // Makes sure the case is real: a limit on the file's size would not catch this picture.
    ASSERT_LT(QFileInfo(png).size(), 1'000'000);
    EXPECT_EQ(settled(png, 64).state, State::none);
    const auto decoded = AttachmentImage::decode(png.toStdString(), 0);
    EXPECT_TRUE(decoded.image.isNull());
    // The full size is still reported for a refused picture, though no image is returned.
    EXPECT_EQ(decoded.fullSize, QSize(8000, 8000));

    const QString jpeg = huge(folder + "/2-huge.jpg", {9000, 4000}, "JPEG");
    auto lookup = settled(jpeg, 64);
    ASSERT_EQ(lookup.state, State::ready);
    // Width decides here: 192 × 4000 / 9000 is 85.3, so the height is 85.
    EXPECT_EQ(lookup.image.size(), QSize(192, 85));
}

TEST_F(ThumbnailsTest, TurnsAPhotoUprightAsItsOrientationSays) {
    const QString photo =
        picture(folder + "/1-turned.jpg", {400, 300}, "JPEG", QImageIOHandler::TransformationRotate90);
    auto lookup = settled(photo, 40);
    ASSERT_EQ(lookup.state, State::ready);
    // Turned by 90 degrees, 400 × 300 becomes 300 × 400. The box is 40 × 3 = 120, so the height is
    // 120 and the width 90.
    EXPECT_EQ(lookup.image.size(), QSize(90, 120));
}

// The first answer is already none, never loading, so these paths are turned down before a decode
// starts. That matters for the pipe, where opening would wait for a writer, and for /dev/zero,
// which never ends.
TEST_F(ThumbnailsTest, AnythingButARegularImageFileInTheFolderIsRefusedAtOnce) {
    const QString outsidePicture = picture(home.filePath("outside.png"), {10, 10}, "PNG");
    ASSERT_EQ(::mkfifo((folder + "/pipe.png").toStdString().c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", (folder + "/zero.png").toStdString());
    // The link lies in the folder and leads to a proper picture, so it is refused for where it
    // points.
    fs::create_symlink(outsidePicture.toStdString(), (folder + "/out.png").toStdString());
    fs::create_directory((folder + "/dir.png").toStdString());
    QFile((folder + "/notes.txt")).open(QIODevice::WriteOnly);
    fs::create_directories(folder.toStdString() + "-old");
    // This path begins with the folder's path as text but belongs to its sibling.
    const QString sibling = picture(folder + "-old/x.png", {10, 10}, "PNG");
    for (const QString& path : {folder + "/pipe.png", folder + "/zero.png", folder + "/out.png", folder + "/dir.png",
                                folder + "/notes.txt", folder + "/missing.png", QStringLiteral("/dev/zero"),
                                outsidePicture, sibling, folder + "/../outside.png"})
        EXPECT_EQ(thumbnails.image(path, 64).state, State::none) << path.toStdString();

    // A link that stays inside the folder is followed.
    const QString inside = picture(folder + "/1-in.png", {10, 10}, "PNG");
    fs::create_symlink(inside.toStdString(), (folder + "/link.png").toStdString());
    EXPECT_EQ(settled(folder + "/link.png", 64).state, State::ready);
}

TEST_F(ThumbnailsTest, ADamagedImageIsRetriedOnlyOnceItChanges) {
    const QString damaged = folder + "/1-damaged.png";
    {
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("not a picture");
    }
    EXPECT_EQ(settled(damaged, 64).state, State::none);
    // Asked again, the unchanged file gives none at once instead of loading: the failure is
    // remembered.
    EXPECT_EQ(thumbnails.image(damaged, 64).state, State::none);
    // Replaces the 13 bytes of text with a real PNG at the same path, which must make the
    // remembered failure void.
    picture(damaged, {10, 10}, "PNG");
    EXPECT_EQ(settled(damaged, 64).state, State::ready);
}

}  // namespace
}  // namespace quillaro::app
