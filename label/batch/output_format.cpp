/*
 * One table answers for names, extensions and encoders: the two lookups walk its rows and return a
 * Format, which encoded() then uses as the row number.
 */
#include "label/batch/output_format.h"

#include "platform/draw/pictures.h"
#include "platform/draw/png_writer.h"

#include <algorithm>

namespace label::batch {

namespace {

// The editor writes bitmaps under any name, with or without an extension.
constexpr std::array<OutputFormat, 2> formats{{
    {Format::Bmp, "bmp", {"bmp", ""}, &platform::bitmapBytes},
    {Format::Png, "png", {"png", nullptr}, &platform::png::encode},
}};
// A row out of enum order would make encoded() call the other format's encoder, so the build stops
// instead.
static_assert(formats[0].format == Format::Bmp && formats[1].format == Format::Png,
              "formats is indexed by Format");

} // namespace

const std::array<OutputFormat, 2>& outputFormats() {
    return formats;
}

std::optional<Format> formatNamed(const QString& name) {
    for (const OutputFormat& each : outputFormats()) {
        if (name.compare(QLatin1String(each.name), Qt::CaseInsensitive) == 0) {
            return each.format;
        }
    }
    return std::nullopt;
}

// The comparison is exact, so "PNG" matches no row; the caller has to pass lower case. The null
// check skips png's spare slot, which would otherwise compare as an empty extension.
std::optional<Format> formatOfExtension(const QString& suffix) {
    for (const OutputFormat& each : outputFormats()) {
        const auto& names = each.extensions;
        if (std::any_of(names.begin(), names.end(), [&suffix](const char* extension) {
                return extension != nullptr && suffix == QLatin1String(extension);
            })) {
            return each.format;
        }
    }
    return std::nullopt;
}

QByteArray encoded(const QImage& image, Format format) {
    return outputFormats()[static_cast<std::size_t>(format)].encode(image);
}

} // namespace label::batch
