// A thumbnail of a 24-megapixel JPEG for a 64 px chip (192 px at three
// times), from the request to the picture on the GUI thread. Goal: under
// 30 ms. Then the same request again, answered from the cache.
#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "app/attachments/thumbnails.h"

namespace {

using quillaro::app::Attachments;
using quillaro::app::Thumbnails;
using State = Thumbnails::Lookup::State;

// The picture both benchmarks decode: 6000 by 4000 pixels, drawn once and saved as a JPEG in the
// attachments folder. The members are built in order, so the temporary home exists before
// attachments takes its path, and outlives it on destruction.
struct Photo {
    Photo() {
        QImage image(6000, 4000, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 6000, 4000);
        gradient.setColorAt(0, Qt::darkBlue);
        gradient.setColorAt(1, Qt::yellow);
        painter.fillRect(image.rect(), gradient);
        // Multiplying by primes scatters the squares: i = 1 lands at x = 7919 % 5900 = 2019, y =
        // 104729 % 3900 = 3329. The moduli keep each 90 px square inside the picture.
        for (int i = 0; i < 400; ++i) painter.fillRect((i * 7919) % 5900, (i * 104729) % 3900, 90, 90, QColor::fromHsv(i % 360, 200, 200));
        painter.end();
        path = QString::fromStdString((attachments.folder() / "1-photo.jpg").string());
        image.save(path, "JPEG", 90);
    }
    QTemporaryDir home;
    Attachments attachments{quillaro::QuillaroPaths(home.path().toStdString())};
    QString path;
};

// Built on the first call, which both benchmarks make before their loops, so encoding the JPEG is
// never timed.
Photo& photo() {
    static Photo shared;
    return shared;
}

QImage thumbnail(Thumbnails& thumbnails, const QString& path) {
    auto lookup = thumbnails.image(path, 64);
    // The first lookup starts the work; the loop runs until ready fires, and a second lookup
    // fetches the picture.
    if (lookup.state == State::loading) {
        QEventLoop loop;
        QObject::connect(&thumbnails, &Thumbnails::ready, &loop, &QEventLoop::quit);
        loop.exec();
        lookup = thumbnails.image(path, 64);
    }
    return lookup.image;
}

void BM_ThumbnailFirstDecode(benchmark::State& state) {
    Photo& source = photo();
    for (auto _ : state) {
        Thumbnails thumbnails(source.attachments);
        QImage image = thumbnail(thumbnails, source.path);
        // 64 px at three times is 192; a null image has width 0 and fails here too.
        if (image.width() != 192) state.SkipWithError("the thumbnail is not 192 px wide");
    }
}
BENCHMARK(BM_ThumbnailFirstDecode)->Unit(benchmark::kMillisecond);

void BM_ThumbnailCached(benchmark::State& state) {
    Photo& source = photo();
    Thumbnails thumbnails(source.attachments);
    thumbnail(thumbnails, source.path);
    for (auto _ : state) {
        auto lookup = thumbnails.image(source.path, 64);
        if (lookup.state != State::ready) state.SkipWithError("the second request decoded again");
        benchmark::DoNotOptimize(lookup);
    }
}
BENCHMARK(BM_ThumbnailCached);

}  // namespace
