#pragma once

// Baseline JPEG encoding of the bitmaps that report objects are drawn into.

#include <QByteArray>

class QImage;

namespace ledgrove {

enum class JpegPixelFormat {
    jf24Bit,  // true colour
    jf8Bit,   // colours reduced to a 256-colour palette first; still RGB in the file
};

// Encodes the colour channels of `image` (alpha ignored; premultiplied
// pixels keep their stored values, that is colours matted on black) as a
// three-component baseline JPEG. Quality is clamped to 1..100. Throws Error
// when the encoder fails (for example a side above 65500 pixels).
QByteArray EncodeJpeg(const QImage& image, int quality, JpegPixelFormat format);

}  // namespace ledgrove
