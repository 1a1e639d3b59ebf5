#include "app/platform/linux/selection_data.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <string>

namespace quillaro::app {
namespace {

using SelectionData::Kind;

std::vector<std::string> names(const std::vector<SelectionData::Target>& targets) {
    std::vector<std::string> list;
    for (const auto& target : targets) list.push_back(target.name);
    return list;
}

// Copied files first (a file manager offers their paths as text too), then
// text, then a picture (a browser's copied image comes with its address).
TEST(SelectionData, APasteTriesFilesThenTextThenAPicture) {
    EXPECT_EQ(names(SelectionData::wanted()),
              (std::vector<std::string>{"text/uri-list", "UTF8_STRING", "text/plain;charset=utf-8", "text/plain",
                                        "STRING", "image/png", "image/jpeg", "image/bmp"}));
    EXPECT_EQ(names(SelectionData::unlisted()), (std::vector<std::string>{"UTF8_STRING", "STRING"}));
}

// A list of links gives its local files only, comments and line ends aside;
// one with none gives nothing, so that the text beside it is tried next.
TEST(SelectionData, AListOfLinksGivesItsLocalFiles) {
    const auto files = SelectionData::contents(
        Kind::files, "# copied\r\nfile:///home/me/notes%20v2.txt\r\nhttps://example.com/a\r\n\r\nfile:///tmp/shot.png");
    ASSERT_EQ(files.files.size(), 2);
    EXPECT_EQ(files.files[0].toLocalFile(), "/home/me/notes v2.txt");
    EXPECT_EQ(files.files[1].toLocalFile(), "/tmp/shot.png");
    EXPECT_TRUE(SelectionData::contents(Kind::files, "https://example.com/a\n").isEmpty());
    EXPECT_TRUE(SelectionData::contents(Kind::files, "not a link\n").isEmpty());
}

TEST(SelectionData, TextAndPicturesAreDecodedByTheirForm) {
    EXPECT_EQ(SelectionData::contents(Kind::utf8Text, "caf\xc3\xa9").text, QStringLiteral("café"));
    EXPECT_EQ(SelectionData::contents(Kind::latin1Text, "caf\xe9").text, QStringLiteral("café"));
    EXPECT_TRUE(SelectionData::contents(Kind::utf8Text, "").isEmpty());

    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    EXPECT_EQ(SelectionData::contents(Kind::image, png).image.size(), QSize(4, 3));
    EXPECT_TRUE(SelectionData::contents(Kind::image, "not a picture").isEmpty());
}

}  // namespace
}  // namespace quillaro::app
