// imageToPages on a screen picture (320 x 172, ARGB32 as a PNG loads) against
// a plain loop over QImage::constScanLine that packs the same bits. The
// "ratio" counter of ImageToPages carries the figure (at most 1.2 is the aim).
#include "fastest_rounds.h"
#include "features/screen_column_bytes.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QRandomGenerator>

#include <algorithm>

namespace {

// The fixed seed gives both benchmarks the same picture in each run. A height of 172 is no
// multiple of 8, so the short last band is exercised too.
QImage screenPicture()
{
    QImage image(320, 172, QImage::Format_ARGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.bounded(2) ? qRgb(200, 180, 20) : qRgb(0, 0, 0));
    return image;
}

// Packs bands of eight rows from the top down, one byte per column, with bit i standing for row
// top + i. For 320 x 172 that is 22 bands of 320 bytes, 7040 in all.
QByteArray plainLoop(const QImage& image, bool invert)
{
    const int width = image.width();
    const int height = image.height();
    // May start uninitialized because the loops below write each byte exactly once.
    QByteArray bytes(width * ((height + 7) / 8), Qt::Uninitialized);
    char* out = bytes.data();
    for (int top = 0; top < height; top += 8) {
        const QRgb* rows[8];
        // The last band starts at row 168 and has only 4 rows; bits 4 to 7 then stay 0, or become
        // 1 with invert.
        const int count = std::min(8, height - top);
        for (int i = 0; i < count; ++i)
            rows[i] = reinterpret_cast<const QRgb*>(image.constScanLine(top + i));
        for (int x = 0; x < width; ++x) {
            unsigned byte = 0;
            // The mask drops alpha: opaque black is 0xFF000000 and would otherwise count as lit.
            for (int i = 0; i < count; ++i)
                byte |= unsigned((rows[i][x] & 0x00FFFFFFu) != 0) << i;
            *out++ = char(invert ? ~byte : byte);
        }
    }
    return bytes;
}

template <class Pack>
void packCalls(const QImage& image, Pack pack, int calls)
{
    for (int i = 0; i < calls; ++i) {
        QByteArray bytes = pack(image, false);
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_PlainScanLineLoop(benchmark::State& state)
{
    const QImage image = screenPicture();
    for (auto _ : state) {
        QByteArray bytes = plainLoop(image, false);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_PlainScanLineLoop);

void BM_ImageToPages(benchmark::State& state)
{
    const QImage image = screenPicture();
    // Checked before the timing, in both polarities, since a ratio means something only if both
    // produce identical bytes.
    if (imageToPages(image, false) != plainLoop(image, false) || imageToPages(image, true) != plainLoop(image, true))
        state.SkipWithError("imageToPages and the plain loop disagree");
    for (auto _ : state) {
        QByteArray bytes = imageToPages(image, false);
        benchmark::DoNotOptimize(bytes.data());
    }
    // The baseline measured in the same run, alternating with imageToPages.
    constexpr int kCalls = 2000;
    const auto rounds = fastestRounds([&image] { packCalls(image, imageToPages, kCalls); },
                                      [&image] { packCalls(image, plainLoop, kCalls); });
    state.counters["ratio"] = rounds.first / rounds.second;
}
BENCHMARK(BM_ImageToPages);

}  // namespace

BENCHMARK_MAIN();
