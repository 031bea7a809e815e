#pragma once

#include <QIcon>
#include <QImage>

namespace trunc32 {

// The pictures of the two picture buttons, drawn from pixel tables of our own.
enum class Picture { SaveReport, Print };

// The picture's 32 x 16 bitmap in 16 colours: the normal image on the left, its grey disabled
// image on the right. The lower-left pixel's colour (olive) is the transparent one.
QImage PictureBitmap(Picture picture);

// The bitmap as an icon: the left half for the normal state, the right half for the disabled
// state, the transparent colour masked out of both.
QIcon PictureIcon(Picture picture);

// The application's own icon in the sizes installed beside the desktop entry, from the same
// source.
QIcon ApplicationIcon();

} // namespace trunc32
