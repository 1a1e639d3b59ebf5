#include "app/windows/pixel_cut.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "app/platform/device_pixels.h"

namespace quillaro::app {

namespace {

constexpr int kInside = 128;

// The device pixels under one window pixel, at a ratio that may be
// fractional: those the display counts as the window pixel's when it cuts
// the window to the pixels inside.
int deviceEdge(int logical, qreal ratio, int limit) { return std::min(limit, app::deviceEdge(logical, ratio)); }

}  // namespace

PixelCut::PixelCut(QSize size) : bits_(size, QImage::Format_MonoLSB) {
    if (bits_.isNull()) return;
    bits_.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});  // as a bitmap: 0 clear, 1 set
    bits_.fill(0);
}

namespace {

// The pixels of one part of a window decided against its picture. `N` is a
// whole ratio, whose device pixels are found by multiplying and summed in
// loops of known length; 0 is any ratio, whose edges are looked up.
template <int N>
class PartCut {
public:
    PartCut(QImage& picture, qreal ratio, QImage& bits, std::vector<int>& lefts)
        : picture_(picture), ratio_(ratio), bits_(bits), lefts_(lefts), stride_(picture.bytesPerLine()),
          read_(picture.constBits()) {}

    // Decides every pixel of `rect`; returns whether one changed sides.
    bool decide(const QRect& rect) {
        if constexpr (N == 0) {
            lefts_.resize(size_t(rect.width()) + 1);
            for (int i = 0; i <= rect.width(); ++i)
                lefts_[size_t(i)] = deviceEdge(rect.left() + i, ratio_, picture_.width());
        }
        bool sided = false;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const int top = rowEdge(y), bottom = N ? top + N : rowEdge(y + 1);
            uchar* cut = bits_.scanLine(y);
            for (int i = 0; i < rect.width(); ++i) {
                const int x = rect.left() + i;
                if ((x & 7) == 0 && i + 8 <= rect.width()) {
                    if (auto byte = wholeByte(top, bottom, rect, i)) {
                        sided |= cut[x >> 3] != *byte;
                        cut[x >> 3] = *byte;
                        i += 7;
                        continue;
                    }
                }
                sided |= decidePixel(cut, x, top, bottom, left(rect, i), left(rect, i + 1));
            }
        }
        return sided;
    }

private:
    int rowEdge(int y) const { return N ? y * N : deviceEdge(y, ratio_, picture_.height()); }
    int left(const QRect& rect, int i) const { return N ? (rect.left() + i) * N : lefts_[size_t(i)]; }
    const QRgb* line(int dy) const { return reinterpret_cast<const QRgb*>(read_ + dy * stride_); }

    // Eight window pixels side by side, all opaque or all clear, are decided
    // as one byte: the bulk of a card and the space around it. A pixel
    // neither opaque nor clear (a shadow's) settles it at once.
    std::optional<uchar> wholeByte(int top, int bottom, const QRect& rect, int i) const {
        if (bottom <= top) return std::nullopt;
        const int from = left(rect, i), to = left(rect, i + 8);
        if constexpr (N == 0)
            for (int j = 0; j < 8; ++j)
                if (lefts_[size_t(i + j + 1)] <= lefts_[size_t(i + j)]) return std::nullopt;
        const int first = qAlpha(line(top)[from]);
        if (first != 0 && first != 255) return std::nullopt;
        for (int dy = top; dy < bottom; ++dy) {
            const QRgb* row = line(dy);
            for (int dx = from; dx < to; ++dx)
                if (qAlpha(row[dx]) != first) return std::nullopt;
        }
        return first ? uchar(0xff) : uchar(0);
    }

    // Decides window pixel `x` of the line `cut` from its device pixels;
    // returns whether it changed sides.
    bool decidePixel(uchar* cut, int x, int top, int bottom, int left, int right) {
        const qint64 count = qint64(bottom - top) * (right - left);
        const uchar bit = uchar(1u << (x & 7));
        const bool was = cut[x >> 3] & bit;
        qint64 alpha = 0;
        for (int dy = top; dy < bottom; ++dy) {
            const QRgb* row = line(dy);
            for (int dx = left; dx < right; ++dx) alpha += qAlpha(row[dx]);
        }
        const bool inside = count > 0 && alpha >= kInside * count;
        if (!inside) {
            cut[x >> 3] &= uchar(~bit);
            return was;
        }
        cut[x >> 3] |= bit;
        if (alpha == 255 * count) return !was;  // opaque already
        qint64 red = 0, green = 0, blue = 0;
        for (int dy = top; dy < bottom; ++dy) {
            const QRgb* row = line(dy);
            for (int dx = left; dx < right; ++dx) {
                red += qRed(row[dx]);
                green += qGreen(row[dx]);
                blue += qBlue(row[dx]);
            }
        }
        // The pixel's own colour, undone from its opacity, under what it paints.
        const int r = int(red * 255 / alpha), g = int(green * 255 / alpha), b = int(blue * 255 / alpha);
        uchar* write = writable();
        for (int dy = top; dy < bottom; ++dy) {
            auto* row = reinterpret_cast<QRgb*>(write + dy * stride_);
            for (int dx = left; dx < right; ++dx) {
                const QRgb p = row[dx];
                const int rest = 255 - qAlpha(p);
                row[dx] = qRgba(qRed(p) + (r * rest + 127) / 255, qGreen(p) + (g * rest + 127) / 255,
                                qBlue(p) + (b * rest + 127) / 255, 255);
            }
        }
        return !was;
    }

    // The picture's memory to write to, taken once: it may get memory of its
    // own the first time, and is read from there on.
    uchar* writable() {
        if (!write_) read_ = write_ = picture_.bits();
        return write_;
    }

    QImage& picture_;
    const qreal ratio_;
    QImage& bits_;
    std::vector<int>& lefts_;
    const qsizetype stride_;
    const uchar* read_;
    uchar* write_ = nullptr;
};

}  // namespace

bool PixelCut::update(QImage& picture, qreal ratio, const QRegion& area) {
    bool changed = false;
    const QRect whole(QPoint(0, 0), size());
    // Runs on every frame without a compositor, over windows mostly clear or
    // opaque, and at a whole ratio most often: a window pixel of those is a
    // square of device pixels, unless the picture ends short of it.
    const int step = ratio == 1 ? 1 : ratio == 2 ? 2 : 0;
    const bool square = step && picture.width() >= whole.width() * step && picture.height() >= whole.height() * step;
    const auto decide = [&](auto cut) {
        for (const QRect& part : area) {
            const QRect rect = part & whole;
            if (rect.isEmpty()) continue;
            const bool sided = cut.decide(rect);
            if (sided && inside_) *inside_ = inside_->subtracted(rect).united(insideOf(rect));
            changed |= sided;
        }
    };
    if (!square)
        decide(PartCut<0>(picture, ratio, bits_, lefts_));
    else if (step == 1)
        decide(PartCut<1>(picture, ratio, bits_, lefts_));
    else
        decide(PartCut<2>(picture, ratio, bits_, lefts_));
    return changed;
}

QRegion PixelCut::insideOf(const QRect& rect) const {
    // Read from the bits as they are, line by line, a byte at a time where
    // it is all inside or all outside: a copy of a part that starts inside
    // a byte goes pixel by pixel, on every frame. Lines with the same runs
    // of pixels inside make one band, as a region holds them.
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> runs, band;  // first and last pixel of each run
    int bandTop = rect.top();
    const auto inside = [](const uchar* line, int x) { return (line[x >> 3] >> (x & 7)) & 1; };
    for (int y = rect.top(); y <= rect.bottom() + 1; ++y) {
        runs.clear();
        if (y <= rect.bottom()) {
            const uchar* line = bits_.constScanLine(y);
            int start = -1;
            for (int x = rect.left(); x <= rect.right();) {
                const uchar byte = line[x >> 3];
                if ((x & 7) == 0 && x + 7 <= rect.right() && (byte == 0 || byte == 0xff)) {
                    if (byte == 0 && start >= 0) runs.emplace_back(start, x - 1), start = -1;
                    if (byte == 0xff && start < 0) start = x;
                    x += 8;
                    continue;
                }
                if (inside(line, x) && start < 0) start = x;
                if (!inside(line, x) && start >= 0) runs.emplace_back(start, x - 1), start = -1;
                ++x;
            }
            if (start >= 0) runs.emplace_back(start, rect.right());
        }
        if (runs == band) continue;
        for (const auto& [left, right] : band) rects.emplace_back(QPoint(left, bandTop), QPoint(right, y - 1));
        band = runs;
        bandTop = y;
    }
    QRegion region;
    region.setRects(rects.data(), int(rects.size()));
    return region;
}

bool PixelCut::empty() const {
    const int bytes = (bits_.width() + 7) / 8;
    for (int y = 0; y < bits_.height(); ++y) {
        const uchar* line = bits_.constScanLine(y);
        if (std::any_of(line, line + bytes, [](uchar byte) { return byte != 0; })) return false;
    }
    return true;
}

QRegion PixelCut::region() const {
    if (bits_.isNull() || empty()) return QRegion(-1, -1, 1, 1);
    if (!inside_) inside_ = insideOf(bits_.rect());
    return *inside_;
}

}  // namespace quillaro::app
