// The plot's painting in a child process: what it draws comes back, and whatever ends it (an
// error, a signal, an empty picture) is an Exception saying why, never the end of the caller.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <csignal>
#include <functional>
#include <string>

#include "batch/PaintingChild.h"
#include "fpcontrol/Exception.h"

using namespace trunc32;

namespace {

// Text drawn onto a white image, which needs the fonts of the child's GUI application: "drawn"
// when some pixel took ink.
QByteArray DrawnText()
{
    QImage image(64, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("x"));
    painter.end();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return "drawn";
    return "blank";
}

struct PaintingCase {
    const char* name;
    std::function<QByteArray()> draw;
    QByteArray picture;   // what comes back, when error is empty
    std::string error;    // how the Exception's text begins
};

} // namespace

TEST(PaintingChild, ThePictureComesBackAndEveryEndOfThePaintingIsAnExceptionSayingWhy)
{
    const QByteArray bytes("picture\0bytes", 13);
    const PaintingCase cases[] = {
        {"bytes", [&bytes] { return bytes; }, bytes, ""},
        {"text", DrawnText, "drawn", ""},
        {"an error", []() -> QByteArray { throw Exception("no room for the axis"); }, {}, "the picture cannot be drawn: no room for the axis"},
        {"a signal", []() -> QByteArray { std::raise(SIGSEGV); return {}; }, {}, "the picture cannot be drawn: its painting ended by SIGSEGV"},
        {"nothing", [] { return QByteArray(); }, {}, "the picture cannot be drawn: its painting made an empty picture"},
    };
    for (const PaintingCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const QByteArray picture = PaintInChild(c.draw);
            EXPECT_TRUE(c.error.empty()) << "drew " << picture.toStdString();
            EXPECT_EQ(picture, c.picture);
        } catch (const Exception& error) {
            EXPECT_FALSE(c.error.empty()) << error.what();
            EXPECT_TRUE(std::string(error.what()).starts_with(c.error)) << error.what();
        }
    }
}
