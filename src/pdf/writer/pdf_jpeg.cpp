/*
 * Turns a QImage into baseline JPEG bytes in memory through libjpeg. EncodeJpeg converts the image
 * to 32-bit premultiplied pixels, optionally passes it through a 256-colour palette and back, and
 * packs the red, green and blue channels into a dense buffer, three bytes per pixel. encodeRows
 * compresses that buffer, with libjpeg's fatal errors sent back into its own frame by a long jump.
 * A failure there comes back as false with the library's message, and EncodeJpeg frees libjpeg's
 * buffer before throwing Error.
 */
#include "pdf/writer/pdf_jpeg.h"

#include <jpeglib.h>

#include <QImage>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/error.h"

namespace ledgrove {

namespace {

// libjpeg's default error handler ends the process; ours jumps back instead.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The cast holds because mgr is JpegError's first member; the message is formatted before the jump
// back to the setjmp in encodeRows.
void onJpegError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings and trace messages are dropped.
void onJpegMessage(j_common_ptr, int) {}

// Only plain data lives in this frame, so the jump skips no destructor.
bool encodeRows(const unsigned char* rgb, int width, int height, int quality, unsigned char** out,
                unsigned long* outSize, char* message)
{
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onJpegError;
    err.mgr.emit_message = onJpegMessage;
    err.message[0] = 0;
    // Nonzero only after onJpegError jumps. The copy is cut to fit the caller's buffer of
    // JMSG_LENGTH_MAX bytes and is always terminated.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::strncpy(message, err.message, JMSG_LENGTH_MAX - 1);
        message[JMSG_LENGTH_MAX - 1] = 0;
        return false;
    }
    jpeg_create_compress(&cinfo);
    // libjpeg allocates the output itself and stores it and its size through out and outSize;
    // EncodeJpeg releases it with free.
    jpeg_mem_dest(&cinfo, out, outSize);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = size_t(width) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        // Each row starts width * 3 bytes after the previous one; the cast is needed only because
        // libjpeg takes non-const rows.
        JSAMPROW row = const_cast<JSAMPROW>(rgb + size_t(cinfo.next_scanline) * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace

QByteArray EncodeJpeg(const QImage& image, int quality, JpegPixelFormat format)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        throw Error(QStringLiteral("JPEG error: empty image"));
    QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (format == JpegPixelFormat::jf8Bit)
        source = source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither)
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull()) throw Error(QStringLiteral("JPEG error: out of memory"));
    const int w = source.width(), h = source.height();
    std::vector<unsigned char> rgb;
    rgb.resize(size_t(w) * size_t(h) * 3);
    unsigned char* p = rgb.data();
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            *p++ = static_cast<unsigned char>(qRed(line[x]));
            *p++ = static_cast<unsigned char>(qGreen(line[x]));
            *p++ = static_cast<unsigned char>(qBlue(line[x]));
        }
    }
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    char message[JMSG_LENGTH_MAX] = {};
    const bool ok =
        encodeRows(rgb.data(), w, h, std::clamp(quality, 1, 100), &out, &outSize, message);
    QByteArray result;
    if (ok && out) result = QByteArray(reinterpret_cast<const char*>(out), qsizetype(outSize));
    // Runs on success and failure alike; out stays null if libjpeg never allocated, and
    // free(nullptr) does nothing.
    std::free(out);
    if (!ok) throw Error(QStringLiteral("JPEG error: %1").arg(QString::fromLocal8Bit(message)));
    return result;
}

}  // namespace ledgrove
