#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <optional>

// The kinds of file a label is written as, in one table: --format's word, the extensions that
// choose it and the encoder that writes it.
namespace label::batch {

enum class Format { Bmp, Png };

struct OutputFormat {
    Format format;
    const char* name;                      // --format's word
    std::array<const char*, 2> extensions; // lower case, "" for a name without one; or null
    QByteArray (*encode)(const QImage& image);
};

const std::array<OutputFormat, 2>& outputFormats();

// The format --format names, in any letter case.
std::optional<Format> formatNamed(const QString& name);

// The format a file's extension (without its dot) asks for.
std::optional<Format> formatOfExtension(const QString& suffix);

// The label's file in that format, from the editor's own encoders, so that it is the file 出力
// would have written.
QByteArray encoded(const QImage& image, Format format);

} // namespace label::batch
