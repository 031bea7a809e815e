/*
 * Scans for the longest stretches it can treat as plain UTF-8 and carries the remaining bytes one
 * by one as surrogates, so both directions work piece by piece.
 */
#include "batch/ArgumentText.h"

namespace trunc32 {

namespace {

constexpr char16_t EscapedByteBase = 0xDC00;

} // namespace

QString ArgumentToText(std::string_view bytes)
{
    QString text;
    for (std::size_t i = 0; i < bytes.size();) {
        if (const std::size_t length = ValidSequenceLength(bytes, i)) {
            text += QString::fromUtf8(bytes.data() + i, static_cast<qsizetype>(length));
            i += length;
        } else {
            text += QChar(static_cast<char16_t>(EscapedByteBase + static_cast<unsigned char>(bytes[i])));
            ++i;
        }
    }
    return text;
}

QByteArray TextToArgument(const QString& text)
{
    QByteArray bytes;
    qsizetype start = 0;
    const auto flush = [&](qsizetype end) { bytes += QStringView(text).mid(start, end - start).toUtf8(); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // Bytes below 0x80 are valid UTF-8 and so are not escaped; byte 0xFF becomes 0xDCFF and
        // returns here.
        if (unit >= EscapedByteBase + 0x80 && unit <= EscapedByteBase + 0xFF) {
            // The pending text goes out first to keep the bytes in order.
            flush(i);
            bytes += static_cast<char>(unit - EscapedByteBase);
            start = i + 1;
        }
    }
    flush(text.size());
    return bytes;
}

std::string ShownText(const QString& text)
{
    return ShownBytes(TextToArgument(text).toStdString());
}

} // namespace trunc32
