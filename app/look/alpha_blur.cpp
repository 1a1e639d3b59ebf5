#include "app/look/alpha_blur.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "app/look/continuous_corners.h"
#include "app/look/draw_in_bands.h"

namespace quillaro::app {

namespace {

int kernelReach(qreal sigma) { return std::max(1, int(std::ceil(3 * sigma))); }

std::vector<float> gaussianKernel(qreal sigma) {
    const int reach = kernelReach(sigma);
    std::vector<float> kernel(2 * reach + 1);
    float sum = 0;
    for (int i = -reach; i <= reach; ++i) {
        kernel[i + reach] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
        sum += kernel[i + reach];
    }
    for (float& weight : kernel) weight /= sum;
    return kernel;
}

// One pass of the separable blur over `count` lines of `length` values:
// out line i = the sum over j of in line j × kernel[j - i + reach], added
// in the order of j. Its inner loop runs along memory, four values at a
// time; lines with nothing in them add nothing and are passed over.
void blurAcrossLines(const std::vector<float>& in, std::vector<float>& out, int length, int count,
                     const std::vector<float>& kernel) {
    using Four = float __attribute__((vector_size(16)));
    const int reach = int(kernel.size() / 2);
    std::vector<char> filled(static_cast<size_t>(count));
    for (int j = 0; j < count; ++j) {
        const float* line = in.data() + size_t(j) * length;
        filled[size_t(j)] = std::any_of(line, line + length, [](float v) { return v != 0; });
    }
    std::fill(out.begin(), out.end(), 0.0f);
    for (int i = 0; i < count; ++i) {
        float* __restrict dst = out.data() + size_t(i) * length;
        const int from = std::max(0, i - reach), to = std::min(count - 1, i + reach);
        for (int j = from; j <= to; ++j) {
            if (!filled[size_t(j)]) continue;
            const float weight = kernel[j - i + reach];
            const float* __restrict src = in.data() + size_t(j) * length;
            int x = 0;
            for (; x + 4 <= length; x += 4) {
                Four d, v;
                std::memcpy(&d, dst + x, sizeof d);
                std::memcpy(&v, src + x, sizeof v);
                d += v * weight;
                std::memcpy(dst + x, &d, sizeof d);
            }
            for (; x < length; ++x) dst[x] += src[x] * weight;
        }
    }
}

// `in`'s `count` lines of `length` values as `length` lines of `count`.
void transpose(const std::vector<float>& in, std::vector<float>& out, int length, int count) {
    for (int j = 0; j < count; ++j)
        for (int x = 0; x < length; ++x) out[size_t(x) * count + j] = in[size_t(j) * length + x];
}

std::atomic<int> blurs = 0;
thread_local bool keeping = true;  // no ShadowsLeftUnkept lasts on this thread

}  // namespace

QImage blurAlphaMask(const QImage& mask, qreal radius) {
    QImage alpha = mask.convertToFormat(QImage::Format_Alpha8);
    const int width = alpha.width(), height = alpha.height();
    if (!(radius > 0) || alpha.isNull()) return alpha;

    ++blurs;
    // Along the rows first, on the picture turned on its side, then down the columns.
    std::vector<float> a(size_t(width) * height), b(a.size());
    for (int y = 0; y < height; ++y) {
        const uchar* line = alpha.constScanLine(y);
        for (int x = 0; x < width; ++x) b[size_t(x) * height + y] = line[x];
    }
    const std::vector<float> kernel = gaussianKernel(radius / 2);
    blurAcrossLines(b, a, height, width, kernel);
    transpose(a, b, height, width);
    blurAcrossLines(b, a, width, height, kernel);
    for (int y = 0; y < height; ++y) {
        uchar* line = alpha.scanLine(y);
        for (int x = 0; x < width; ++x) line[x] = uchar(std::clamp(std::lround(a[size_t(y) * width + x]), 0L, 255L));
    }
    return alpha;
}

int shapesBlurred() { return blurs; }

ShadowsLeftUnkept::ShadowsLeftUnkept() : before_(keeping) { keeping = false; }

ShadowsLeftUnkept::~ShadowsLeftUnkept() { keeping = before_; }

namespace {

// A view's shadow is the same from frame to frame (a button, a bar, a card):
// the last few are kept, by the shape's place inside its picture, the blur and
// the colour, so a frame that moves nothing blurs nothing. The blurred mask is
// kept apart from its colour, so a shadow whose colour fades (the bar's glow
// following the selection) only tints the mask again on each frame.
struct ShadowKey {
    QPainterPath shape;  // in device pixels, relative to the picture
    QSize size;
    qreal blur = 0;
    qreal ratio = 1;
    bool operator==(const ShadowKey& other) const {
        return size == other.size && blur == other.blur && ratio == other.ratio && shape == other.shape;
    }
};

// The most recently used pictures first, within a count and a byte budget.
template <class Extra>
class KeptShadows {
public:
    explicit KeptShadows(qsizetype bytes) : keptBytes_(bytes) {}
    const QImage* find(const ShadowKey& key, const Extra& extra) {
        for (auto it = kept_.begin(); it != kept_.end(); ++it)
            if (it->extra == extra && it->key == key) {
                std::rotate(kept_.begin(), it, it + 1);
                return &kept_.front().picture;
            }
        return nullptr;
    }
    void keep(const ShadowKey& key, const Extra& extra, const QImage& picture) {
        if (!keeping) return;
        constexpr size_t kKept = 64;
        kept_.insert(kept_.begin(), Entry{key, extra, picture});
        qsizetype bytes = 0;
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            bytes += it->picture.sizeInBytes();
            if (bytes > keptBytes_ || it - kept_.begin() >= qsizetype(kKept)) {
                kept_.erase(it, kept_.end());
                break;
            }
        }
    }

private:
    struct Entry {
        ShadowKey key;
        Extra extra;
        QImage picture;
    };
    qsizetype keptBytes_;
    std::vector<Entry> kept_;
};

struct NoExtra {
    bool operator==(const NoExtra&) const = default;
};

// A window-sized shadow (the image preview's) is not worth its memory.
constexpr qsizetype kLargestBlur = 2 << 20;

QImage blurredShape(const ShadowKey& key) {
    thread_local KeptShadows<NoExtra> kept(2 << 20);
    if (const QImage* found = kept.find(key, {})) return *found;
    QImage mask(key.size, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.fillPath(key.shape, Qt::black);
    }
    const QImage blurred = blurAlphaMask(mask, key.blur);
    if (blurred.sizeInBytes() <= kLargestBlur / 4) kept.keep(key, {}, blurred);
    return blurred;
}

QImage shadowPicture(const QPainterPath& shape, QSize size, qreal blur, QRgb color, qreal ratio) {
    thread_local KeptShadows<QRgb> kept(8 << 20);
    const ShadowKey key{shape, size, blur, ratio};
    if (const QImage* found = kept.find(key, color)) return *found;

    const QImage blurred = blurredShape(key);
    QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
    // The colour at each of the mask's 256 strengths, looked up per pixel:
    // a shadow whose colour fades (a bar taking a new tint) is coloured anew
    // on every frame.
    const QRgb premultiplied = qPremultiply(color);
    std::array<QRgb, 256> tinted;
    for (uint a = 0; a < tinted.size(); ++a)
        tinted[a] = qRgba(qRed(premultiplied) * a / 255, qGreen(premultiplied) * a / 255,
                          qBlue(premultiplied) * a / 255, qAlpha(premultiplied) * a / 255);
    for (int y = 0; y < size.height(); ++y) {
        const uchar* alpha = blurred.constScanLine(y);
        auto* line = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < size.width(); ++x) line[x] = tinted[alpha[x]];
    }
    shadow.setDevicePixelRatio(ratio);
    if (shadow.sizeInBytes() <= kLargestBlur) kept.keep(key, color, shadow);
    return shadow;
}

// The corner radius of a shape that is a rounded rectangle with equal
// continuous corners, or a plain one (radius 0); none for any other.
std::optional<qreal> roundedRectRadius(const QPainterPath& shape) {
    if (const auto radius = continuousCornerRadius(shape)) return radius;
    QPainterPath plain;
    plain.addRect(shape.boundingRect());
    if (shape == plain) return 0;
    return std::nullopt;
}

QPainterPath roundedBox(const QRectF& box, qreal corner) {
    QPainterPath shape;
    if (corner > 0) shape = continuousRoundedRect(box, corner);
    else shape.addRect(box);
    return shape;
}

// A rounded rectangle's blurred shadow is the same along most of each side:
// a pixel whose blur sees only the straight part of a side has the value of
// its neighbour along it. So the shadow of a long box is the blur of a short
// one, with that run of equal pixels drawn out again.
// From the column `keptX` on, `cutX` more equal to it, and the same for the
// rows; `box` and its corner radius are in the device pixels of the picture.
struct EqualRuns {
    int keptX, cutX, keptY, cutY;
};

EqualRuns equalRuns(const QRectF& box, qreal corner, qreal blur) {
    const int reach = kernelReach(blur / 2);
    // The first and last whole pixel of a side's straight part, and the run of
    // blurred pixels that see only it: from `first` + reach on, `cut` more
    // equal ones, which the short picture leaves out.
    const auto run = [reach](qreal from, qreal to, qreal rounding) {
        const int first = int(std::ceil(from + rounding)), last = int(std::floor(to - rounding)) - 1;
        return std::pair{first + reach, std::max(0, last - first - 2 * reach)};
    };
    // A corner is straight again this far along each side; a shorter box
    // keeps the same corners, since its sides stay at least twice as long.
    const qreal straight = continuousCornerReach(box, corner);
    const auto [keptX, cutX] = run(box.left(), box.right(), straight);
    const auto [keptY, cutY] = run(box.top(), box.bottom(), straight);
    return {keptX, cutX, keptY, cutY};
}

// The shadow of `box` in a picture of `size` with the runs left out.
QImage shortenedShadow(const QRectF& box, qreal corner, QSize size, const EqualRuns& runs, qreal blur, QRgb color,
                       qreal ratio) {
    return shadowPicture(roundedBox(box.adjusted(0, 0, -runs.cutX, -runs.cutY), corner),
                         size - QSize(runs.cutX, runs.cutY), blur, color, ratio);
}

// The whole shadow from the short one: the same pixels for a fraction of the
// work, and the short one is kept while only the box's length changes (a
// popup growing, a bar stretching). None when no run is long enough to be
// worth it.
std::optional<QImage> stretchedShadow(const QRectF& box, qreal corner, QSize size, qreal blur, QRgb color,
                                      qreal ratio) {
    const EqualRuns runs = equalRuns(box, corner, blur);
    if (runs.cutX + runs.cutY < 16) return std::nullopt;
    // Drawn out again on every frame it cost as much as the rest of a still bar.
    struct Stretch {
        QRectF box;
        qreal corner = 0;
        QRgb color = 0;
        bool operator==(const Stretch&) const = default;
    };
    thread_local KeptShadows<Stretch> kept(8 << 20);
    const ShadowKey key{QPainterPath(), size, blur, ratio};
    const Stretch stretch{box, corner, color};
    if (const QImage* found = kept.find(key, stretch)) return *found;

    const QImage picture = shortenedShadow(box, corner, size, runs, blur, color, ratio);
    QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(ratio);
    const int shortWidth = picture.width();
    for (int y = 0; y < size.height(); ++y) {
        const int from = y <= runs.keptY ? y : std::max(runs.keptY, y - runs.cutY);
        const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(from));
        auto* out = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        std::copy(in, in + runs.keptX + 1, out);
        std::fill(out + runs.keptX + 1, out + runs.keptX + 1 + runs.cutX, in[runs.keptX]);
        std::copy(in + runs.keptX + 1, in + shortWidth, out + runs.keptX + 1 + runs.cutX);
    }
    if (shadow.sizeInBytes() <= kLargestBlur) kept.keep(key, stretch, shadow);
    return shadow;
}

// A box upright at `scale` device pixels to its unit, as its shadow is
// blurred: at its size in whole device pixels, `spread` in from the edges of
// a picture of `size`, with its corner at that size.
struct UprightBox {
    QRectF inPicture;
    qreal corner;
    QSize size;
    qreal spread;
};

UprightBox uprightBox(QSizeF box, qreal corner, qreal scale, qreal blur) {
    const qreal spread = std::ceil(1.5 * blur) + 1;
    const QSizeF upright(std::max<qreal>(1, std::round(box.width() * scale)),
                         std::max<qreal>(1, std::round(box.height() * scale)));
    // A capsule stays one at the rounded size.
    const qreal halfShorter = std::min(upright.width(), upright.height()) / 2;
    const qreal cornerInPicture = 2 * corner >= std::min(box.width(), box.height()) - 1e-6
                                      ? halfShorter
                                      : std::min(corner * scale, halfShorter);
    return {QRectF(QPointF(spread, spread), upright), cornerInPicture,
            (upright + QSizeF(2 * spread, 2 * spread)).toSize(), spread};
}

// A rounded box casts the same shadow wherever it stands on the device and
// however it is turned: it is blurred upright, at the box's size in whole
// device pixels, and that picture is laid over the box as it is. So it is
// kept while the box moves, turns (a card on the popup's ring) or changes
// its size by a fraction of a pixel (a bar easing to a new height), and only
// the copy is done again on each frame. Upright at whole pixels it is
// copied pixel for pixel. A turned one is kept in the colour at full
// strength, its alpha going into the painter's opacity, as the cards round
// the ring fade on every frame of a turn.
void paintBoxShadow(QPainter& painter, const QRectF& box, qreal corner, qreal scale, const QColor& color,
                    qreal blur, qreal ratio, bool turned) {
    const UprightBox upright = uprightBox(box.size(), corner, scale, blur);
    QColor pictureColor = color;
    if (turned) pictureColor.setAlpha(255);
    std::optional<QImage> stretched =
        stretchedShadow(upright.inPicture, upright.corner, upright.size, blur, pictureColor.rgba(), ratio);
    if (!stretched)
        stretched = shadowPicture(roundedBox(upright.inPicture, upright.corner), upright.size, blur,
                                  pictureColor.rgba(), ratio);
    // The picture's box at whole pixels is laid over the box as it is.
    const QPointF reach(upright.spread * box.width() / upright.inPicture.width(),
                        upright.spread * box.height() / upright.inPicture.height());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (turned) painter.setOpacity(painter.opacity() * color.alphaF());
    drawInBands(painter, box.adjusted(-reach.x(), -reach.y(), reach.x(), reach.y()), *stretched);
    painter.restore();
}

}  // namespace

void paintBlurredShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, qreal radius,
                        QPointF offset) {
    const qreal ratio = painter.device()->devicePixelRatioF();
    // Work in device pixels, with room for the blur to spread.
    const QTransform toDevice = painter.worldTransform() * QTransform::fromScale(ratio, ratio);
    // Upright or turned, without shear or mirror: the same scale along both
    // of the shape's axes.
    if (toDevice.type() <= QTransform::TxRotate && toDevice.determinant() > 0) {
        const qreal scaleX = std::hypot(toDevice.m11(), toDevice.m12());
        const qreal scaleY = std::hypot(toDevice.m21(), toDevice.m22());
        const bool square = std::abs(toDevice.m11() * toDevice.m21() + toDevice.m12() * toDevice.m22()) < 1e-9;
        if (square && std::abs(scaleX - scaleY) < 1e-9)
            if (const auto corner = roundedRectRadius(shape))
                return paintBoxShadow(painter, shape.boundingRect().translated(offset), *corner, scaleX, color,
                                      radius * ratio, ratio, toDevice.type() == QTransform::TxRotate);
    }
    const QPainterPath devicePath = toDevice.map(shape.translated(offset));
    const qreal spread = std::ceil(1.5 * radius * ratio) + 1;
    const QRect area = devicePath.boundingRect().adjusted(-spread, -spread, spread, spread).toAlignedRect();
    if (area.isEmpty()) return;
    const QImage shadow = shadowPicture(devicePath.translated(-area.topLeft()), area.size(), radius * ratio,
                                        color.rgba(), ratio);
    painter.save();
    painter.resetTransform();
    painter.drawImage(QPointF(area.topLeft()) / ratio, shadow);
    painter.restore();
}

namespace {

// Along each axis, the picture's pixels [from, to) go to the whole shadow's
// [at, at + length): those before the equal run, the run (repeated), and
// those after it.
struct Run {
    int from = 0, to = 0, at = 0, length = 0;
};

std::array<Run, 3> runsAlong(int kept, int equal, int cut, int length) {
    // Nothing to lay again: the pixels as they are, in one piece.
    if (cut == 0) return {Run{0, length, 0, length}, Run{}, Run{}};
    return {Run{0, kept, 0, kept}, Run{kept, kept + equal, kept, equal + cut},
            Run{kept + equal, length, kept + equal + cut, length - kept - equal}};
}

// The equal run is kept this many pixels long, and laid again and again:
// a pixel drawn out by scaling costs several times a copied one, and one
// copy of a strip a pixel wide costs about as much as one of many.
constexpr int kRun = 64;

}  // namespace

ShadowPieces boxShadowPieces(QSizeF size, qreal corner, const QColor& color, qreal blur, qreal ratio) {
    // Kept by the caller, and only there.
    const ShadowsLeftUnkept once;
    const UprightBox upright = uprightBox(size, corner, ratio, blur * ratio);
    EqualRuns runs = equalRuns(upright.inPicture, upright.corner, blur * ratio);
    const QSize equal(std::min(runs.cutX + 1, kRun), std::min(runs.cutY + 1, kRun));
    runs.cutX -= equal.width() - 1;
    runs.cutY -= equal.height() - 1;
    return {shortenedShadow(upright.inPicture, upright.corner, upright.size, runs, blur * ratio, color.rgba(), ratio),
            QRect(QPoint(runs.keptX, runs.keptY), equal), QSize(runs.cutX, runs.cutY), int(upright.spread)};
}

void paintShadowPieces(QPainter& painter, const QRectF& box, const ShadowPieces& pieces) {
    const QImage& picture = pieces.picture;
    const QRect& equal = pieces.equal;
    const QSizeF upright = QSizeF(picture.size() + pieces.cut) - QSizeF(2 * pieces.spread, 2 * pieces.spread);
    const qreal scaleX = box.width() / upright.width(), scaleY = box.height() / upright.height();
    const QPointF origin = box.topLeft() - QPointF(pieces.spread * scaleX, pieces.spread * scaleY);
    // A pixel's edge in the whole shadow, the same for the pieces on either side.
    const auto edge = [&](int x, int y) { return origin + QPointF(x * scaleX, y * scaleY); };
    const auto across = runsAlong(equal.left(), equal.width(), pieces.cut.width(), picture.width());
    const auto down = runsAlong(equal.top(), equal.height(), pieces.cut.height(), picture.height());
    // Laid pixel for pixel, a piece is copied, as the whole picture was;
    // scaled (a box between whole pixels, a painter growing it), smoothly.
    const QTransform toDevice = painter.deviceTransform();
    const bool pixelForPixel = toDevice.type() <= QTransform::TxScale && std::abs(toDevice.m11() * scaleX - 1) < 1e-9 &&
                               std::abs(toDevice.m22() * scaleY - 1) < 1e-9;
    painter.save();
    // Antialiased, the pieces' edges would be laid twice where they meet.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !pixelForPixel);
    const auto lay = [&](const Run& x, const Run& y) {
        drawInBands(painter, QRectF(edge(x.at, y.at), edge(x.at + x.length, y.at + y.length)), picture,
                    QRectF(x.from, y.from, x.to - x.from, y.to - y.from));
    };
    // Scaled, each run is drawn out whole; copied, the equal run is laid
    // again along its length, and where two meet the middle is one colour.
    const auto repeats = [&](const Run& run) {
        std::vector<Run> laid;
        for (int at = run.at; at < run.at + run.length; at += run.to - run.from) {
            const int length = std::min(run.to - run.from, run.at + run.length - at);
            laid.push_back({run.from, run.from + length, at, length});
        }
        return laid;
    };
    for (size_t row = 0; row < 3; ++row)
        for (size_t column = 0; column < 3; ++column) {
            const Run& x = across[column];
            const Run& y = down[row];
            if (x.length <= 0 || y.length <= 0) continue;
            if (!pixelForPixel || (row != 1 && column != 1))
                lay(x, y);
            else if (row == 1 && column == 1) {
                const QRectF middle(edge(x.at, y.at), edge(x.at + x.length, y.at + y.length));
                const QColor flat = QColor::fromRgba(qUnpremultiply(picture.pixel(x.from, y.from)));
                drawInDeviceBands(painter, toDevice.mapRect(middle).toAlignedRect(), kRowsDrawnAtOnce,
                                  [&] { painter.fillRect(middle, flat); });
            }
            else
                for (const Run& xs : column == 1 ? repeats(x) : std::vector{x})
                    for (const Run& ys : row == 1 ? repeats(y) : std::vector{y}) lay(xs, ys);
        }
    painter.restore();
}

}  // namespace quillaro::app
