#pragma once

#include <QImage>
#include <QPoint>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

namespace velmora_test {

// How a picture compares with a reference outside the reference's edges. A pixel lies on an
// edge when its 3 × 3 neighbourhood in the reference holds more than one colour: there an
// antialiased drawing blends what meets, here it must agree exactly.
struct EdgeComparison {
    int edgePixels = 0;
    int differingEdgePixels = 0;
    // The first pixel off the edges that differs, or on an edge whose colour is no blend of
    // the colours around it.
    std::optional<QPoint> firstFault;

    QString describe(const QImage& picture, const QImage& reference) const {
        if (!firstFault) {
            return QStringLiteral("agree; %1 of %2 edge pixels blended")
                .arg(differingEdgePixels)
                .arg(edgePixels);
        }
        return QStringLiteral("pixel (%1, %2) is #%3, the reference #%4")
            .arg(firstFault->x())
            .arg(firstFault->y())
            .arg(picture.pixel(*firstFault) & RGB_MASK, 6, 16, QChar(u'0'))
            .arg(reference.pixel(*firstFault) & RGB_MASK, 6, 16, QChar(u'0'));
    }
};

// `levels` allows that much difference per channel, for renderers that blend alike but round
// differently. With `edgesOfBoth` the edges of the picture count as well, for drawings whose
// antialiased edges may lie a pixel apart, as two glyph rasterisers' do.
inline EdgeComparison compareOutsideEdges(const QImage& pictureIn, const QImage& referenceIn,
                                          int levels = 0, bool edgesOfBoth = false) {
    const QImage picture = pictureIn.convertToFormat(QImage::Format_RGB32);
    const QImage reference = referenceIn.convertToFormat(QImage::Format_RGB32);
    EdgeComparison result;
    if (picture.size() != reference.size()) {
        result.firstFault = QPoint(-1, -1);
        return result;
    }
    for (int y = 0; y < reference.height(); ++y) {
        for (int x = 0; x < reference.width(); ++x) {
            const QRgb expected = reference.pixel(x, y);
            const QRgb actual = picture.pixel(x, y);
            bool edge = false;
            std::array<int, 3> low{qRed(expected), qGreen(expected), qBlue(expected)};
            std::array<int, 3> high = low;
            for (const QImage* image : {&reference, &picture}) {
                if (image == &picture && !edgesOfBoth) {
                    break;
                }
                const QRgb centre = image->pixel(x, y);
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const QPoint near(x + dx, y + dy);
                        if (!image->rect().contains(near)) {
                            continue;
                        }
                        const QRgb around = image->pixel(near);
                        edge = edge || around != centre;
                        const std::array<int, 3> channels{qRed(around), qGreen(around),
                                                          qBlue(around)};
                        for (std::size_t c = 0; c < 3; ++c) {
                            low[c] = std::min(low[c], channels[c]);
                            high[c] = std::max(high[c], channels[c]);
                        }
                    }
                }
            }
            const std::array<int, 3> got{qRed(actual), qGreen(actual), qBlue(actual)};
            const std::array<int, 3> ref{qRed(expected), qGreen(expected), qBlue(expected)};
            bool blend = true;
            bool close = true;
            for (std::size_t c = 0; c < 3; ++c) {
                blend = blend && got[c] >= low[c] - levels && got[c] <= high[c] + levels;
                close = close && std::abs(got[c] - ref[c]) <= levels;
            }
            result.edgePixels += edge ? 1 : 0;
            result.differingEdgePixels += edge && actual != expected ? 1 : 0;
            const bool fault = edge ? !blend : !close;
            if (fault && !result.firstFault) {
                result.firstFault = QPoint(x, y);
            }
        }
    }
    return result;
}

} // namespace velmora_test
