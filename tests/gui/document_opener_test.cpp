#include "gui/document_opener.h"

#include <gtest/gtest.h>

namespace quorvane::gui {
namespace {

TEST(DocumentUrl, WebAddressesStayAsTheyAre) {
    const QUrl url = document_url("http://kestory.example/callbook/gmap.php");
    EXPECT_EQ(url.scheme(), QStringLiteral("http"));
    EXPECT_EQ(url.host(), QStringLiteral("kestory.example"));
    EXPECT_EQ(url.path(), QStringLiteral("/callbook/gmap.php"));
    EXPECT_EQ(document_url("http://[::1]/callbook/gmap.php").host(), QStringLiteral("::1"));
}

TEST(DocumentUrl, FoldersBecomeFileUrls) {
    const QUrl url = document_url("/home/op/.config/Quorvane");
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_EQ(url.toLocalFile(), QStringLiteral("/home/op/.config/Quorvane"));
    // Characters that mean something in a URL are part of the path here.
    EXPECT_EQ(document_url("/tmp/a#b c").toLocalFile(), QStringLiteral("/tmp/a#b c"));
    EXPECT_EQ(document_url("/tmp/x:y").toLocalFile(), QStringLiteral("/tmp/x:y"));
}

// Qt's offscreen platform has no desktop to hand anything to: the opener says so instead of
// pretending, for a web address and a folder alike.
TEST(OpenDocument, ReportsWhenNothingOpensTheTarget) {
    EXPECT_FALSE(open_document("http://127.0.0.1/callbook/gmap.php"));
    EXPECT_FALSE(open_document("/tmp"));
}

}  // namespace
}  // namespace quorvane::gui
