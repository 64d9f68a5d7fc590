/*
 * Checks that the program's icon renders at three sizes with an opaque centre and a clear corner,
 * and skips where Qt has no SVG reader.
 */
#include "gui/app_icon.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QPixmap>

namespace quorvane::gui {
namespace {

TEST(AppIcon, IsDrawnFromTheProgramsOwnPicture) {
    if (!QImageReader::supportedImageFormats().contains("svg")) {
        GTEST_SKIP() << "Qt's SVG support is not installed (Debian package libqt6svg6)";
    }
    const QIcon icon = app_icon();
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 32, 64}) {
        const QImage image = icon.pixmap(size, size).toImage();
        // The pixel reads below rely on this size, and QIcon may return a smaller pixmap than
        // asked.
        ASSERT_EQ(image.width(), size);
        // The rounded background fills the middle; the corners stay clear.
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;
    }
}

}  // namespace
}  // namespace quorvane::gui
