/*
 * Turns two letter tables into indexed bitmaps and those into button icons, and gathers the
 * application icon from resource images. Each letter's position in the palette becomes the pixel's
 * index, which a colour table in the same order turns back into a colour. The disabled half is
 * computed from the normal pixels, not drawn separately. Both tables are checked at compile time,
 * so the drawing code looks letters up without testing for failure.
 */
#include "mainwindow/Pictures.h"

#include "mainwindow/IconResource.h"

#include <QBitmap>
#include <QDir>
#include <QPixmap>

#include <array>
#include <string_view>

namespace trunc32 {

namespace {

// The sixteen colours, one letter each; olive is the transparent one.
struct PaletteEntry {
    char letter;
    QRgb colour;
};

// The position is the pixel index: 'k' is 0, '.' is 3, 'w' is 15.
constexpr std::array<PaletteEntry, 16> Palette{{
    {'k', qRgb(0, 0, 0)},       {'m', qRgb(128, 0, 0)},     {'g', qRgb(0, 128, 0)},
    {'.', qRgb(128, 128, 0)},   {'n', qRgb(0, 0, 128)},     {'p', qRgb(128, 0, 128)},
    {'t', qRgb(0, 128, 128)},   {'d', qRgb(128, 128, 128)}, {'s', qRgb(192, 192, 192)},
    {'r', qRgb(255, 0, 0)},     {'l', qRgb(0, 255, 0)},     {'y', qRgb(255, 255, 0)},
    {'b', qRgb(0, 0, 255)},     {'f', qRgb(255, 0, 255)},   {'a', qRgb(0, 255, 255)},
    {'w', qRgb(255, 255, 255)},
}};

constexpr int PaletteIndex(char letter)
{
    for (std::size_t i = 0; i < Palette.size(); ++i)
        if (Palette[i].letter == letter)
            return static_cast<int>(i);
    return -1;
}

constexpr int Side = 16;
using PixelTable = std::array<std::string_view, Side>;

// A table with too few rows is caught as well: the array fills up with empty views, whose size is
// not 16, before the corner pixel is read.
constexpr bool IsWellFormed(const PixelTable& table)
{
    for (std::string_view row : table) {
        if (row.size() != Side)
            return false;
        for (char letter : row)
            if (PaletteIndex(letter) < 0)
                return false;
    }
    return table[Side - 1][0] == '.';   // the lower-left pixel names the transparent colour
}

// A page with a red arrow pointing down into a floppy disk.
constexpr PixelTable SaveReportPixels{{
    ".kkkkk....rrr...",
    ".kwwwkk...rrr...",
    ".kwwwwwk..rrr...",
    ".kwdddwk..rrr...",
    ".kwwwwwk..rrr...",
    ".kwddddkrrrrrrr.",
    ".kwwwwwk.rrrrr..",
    ".kkkkkkk..rrr...",
    ".kkkkkkkkkkrkkk.",
    ".knnsssnnsssnnk.",
    ".knnsssnnsssnnk.",
    ".knnnnnnnnnnnnk.",
    ".knwwwwwwwwwwnk.",
    ".knwddddddddwnk.",
    ".knwwwwwwwwwwnk.",
    ".kkkkkkkkkkkkkk.",
}};

// A printer with a sheet in it and a red lamp.
constexpr PixelTable PrintPixels{{
    "....kkkkkkkk....",
    "....kwwwwwwk....",
    "....kwddddwk....",
    "....kwwwwwwk....",
    "....kwdddwwk....",
    "..kkkwwwwwwkkk..",
    ".kssssssssssssk.",
    ".kwwwwwwwwwwwwk.",
    ".ksssssssssrrsk.",
    ".ksssssssssrrsk.",
    ".kddddddddddddk.",
    ".kdkkkkkkkkkkdk.",
    ".kddddddddddddk.",
    ".kkkkkkkkkkkkkk.",
    "..kkk......kkk..",
    "................",
}};

static_assert(IsWellFormed(SaveReportPixels));
static_assert(IsWellFormed(PrintPixels));

// The grey a colour takes in the disabled image: dark colours become grey, light ones silver or
// white; the transparent colour stays.
int DisabledIndex(int index)
{
    static const int transparent = PaletteIndex('.');
    // Must come before the lightness test: olive has lightness 108 and would turn silver, leaving
    // the disabled half with a visible background.
    if (index == transparent)
        return index;
    // qGray weighs red, green and blue 11:16:5 over 32. Red gives 87 and becomes grey, yellow
    // gives 215 and becomes silver; in this palette only white reaches 224.
    const int lightness = qGray(Palette[static_cast<std::size_t>(index)].colour);
    if (lightness < 96)
        return PaletteIndex('d');
    if (lightness < 224)
        return PaletteIndex('s');
    return PaletteIndex('w');
}

const PixelTable& Pixels(Picture picture)
{
    // Every value other than SaveReport draws the printer, so a further picture needs its own
    // branch here.
    return picture == Picture::SaveReport ? SaveReportPixels : PrintPixels;
}

QPixmap MaskedHalf(const QImage& bitmap, int left)
{
    const QImage half = bitmap.copy(left, 0, Side, Side);
    QPixmap pixmap = QPixmap::fromImage(half);
    // Each half supplies its own mask colour from pixel (0, 15). That is olive in both, since
    // IsWellFormed demands it and DisabledIndex keeps it.
    pixmap.setMask(pixmap.createMaskFromColor(half.pixelColor(0, Side - 1), Qt::MaskInColor));
    return pixmap;
}

} // namespace

QImage PictureBitmap(Picture picture)
{
    QImage bitmap(2 * Side, Side, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (const PaletteEntry& entry : Palette)
        colours.append(entry.colour);
    // Set before any pixel is written, because setPixel refuses an index that lies beyond the
    // colour table.
    bitmap.setColorTable(colours);
    const PixelTable& pixels = Pixels(picture);
    // Each step writes both halves, so x = 5 fills columns 5 and 21; together they cover all 32
    // columns of an image that starts uninitialised.
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            const int index = PaletteIndex(pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
            bitmap.setPixel(x, y, static_cast<uint>(index));
            bitmap.setPixel(Side + x, y, static_cast<uint>(DisabledIndex(index)));
        }
    return bitmap;
}

QIcon PictureIcon(Picture picture)
{
    const QImage bitmap = PictureBitmap(picture);
    QIcon icon;
    icon.addPixmap(MaskedHalf(bitmap, 0), QIcon::Normal);
    icon.addPixmap(MaskedHalf(bitmap, Side), QIcon::Disabled);
    return icon;
}

QIcon ApplicationIcon()
{
    // The PNGs rendered from the SVG at build time, one folder per size (packaging/).
    InitIconResource();
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icons"));
    // The sizes come from listing the folders, so another size needs no change here; with no
    // folders the icon stays null.
    for (const QString& size : sizes.entryList(QDir::Dirs))
        icon.addPixmap(QPixmap(sizes.filePath(size + QStringLiteral("/trunc32bench.png"))));
    return icon;
}

} // namespace trunc32
