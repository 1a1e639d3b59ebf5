/*
 * Checks the synthesizer's sounds and the WAV writer from three sides: properties such as length,
 * peak and silence at the start, pinned sample values, and what the external sox program reads
 * back. Recipes are rendered by name through samples(), and the generators under them are also
 * called directly with small inputs. Rendering has to be repeatable, because whole buffers are
 * compared for exact equality. The sox test joins both halves by writing a rendered sound to a
 * temporary file, so it needs sox on the PATH.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/file_io.h"
#include "core/sound/sound_synth.h"
#include "core/sound/wav_writer.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

using namespace SoundSynth;
using Kind = Name::Kind;

// Largest absolute sample. An empty buffer gives 0, and a NaN sample leaves the peak as it was,
// since std::max keeps its first argument when the comparison is false.
float peakOf(const Samples& samples) {
    float peak = 0;
    for (float x : samples) peak = std::max(peak, std::fabs(x));
    return peak;
}

TEST(SoundSynthTest, EveryRecipeHasItsLengthSilentStartAndPeak) {
    // With mixed false, peak is the exact expected value; with mixed true it is an upper limit,
    // the plain sum of the layers' gains.
    struct Row { Name name; size_t length; float peak; bool mixed; };
    // Lengths are whole samples at 44100 Hz with the fraction dropped. 0.7 s comes out just under
    // 30870 in double arithmetic, so a note has 30869 samples; rounding instead of truncating
    // would break these rows.
    const Row rows[] = {
        {Name::note(2), 30869, 0.55f, false},
        {Name::of(Kind::wake), 61739, 0.45f + 0.22f, true},
        {Name::of(Kind::eyesOpen), 29547, 0.5f + 0.4f, true},
        {Name::of(Kind::pop), 3969, 0.5f, false},
        {Name::of(Kind::tick), 1543, 0.32f, false},
        {Name::of(Kind::snap), 3969, 1.0f, true},
        {Name::of(Kind::success), 47628, 1.5f, true},
        {Name::of(Kind::error), 13671, 0.85f, true},
        {Name::of(Kind::whoosh), 18522, 0.35f, false},
        {Name::of(Kind::swell), 97020, 0.5f, false},
        {Name::of(Kind::key), 7938, 0.58f, true},
    };
    for (const Row& row : rows) {
        Samples s = samples(row.name);
        SCOPED_TRACE(static_cast<int>(row.name.kind));
        EXPECT_EQ(s.size(), row.length);
        EXPECT_EQ(s.front(), 0.0f);
        if (row.mixed) {
            EXPECT_LT(peakOf(s), row.peak);  // below the sum of the layers' gains
            // The gains of some recipes add up to more than 1 (success: 1.5), so the limit above
            // would not by itself show that the mix stays below full scale.
            EXPECT_LT(peakOf(s), 1.0f);
        } else {
            EXPECT_EQ(peakOf(s), row.peak);
        }
        EXPECT_EQ(samples(row.name), s);  // deterministic, noise included
    }
}

// A few samples of every recipe, worked out from the recipes' formulas by a
// separate program: a changed partial, decay, glide or noise step moves them.
TEST(SoundSynthTest, ReferenceSamplesOfEveryRecipe) {
    struct Pin {
        size_t index;
        float value;
    };
    struct Row {
        Name name;
        std::vector<Pin> pins;
    };
    const Row rows[] = {
        {Name::note(2), {{7, 0.00130938762f}, {101, -0.339763463f}, {523, -0.414046586f}, {10289, -0.0980388373f}, {15434, -0.00754243322f}, {30469, 0.00960262492f}}},
        {Name::of(Kind::wake), {{7, 0.000471188483f}, {101, -0.0790401399f}, {523, -0.0350019038f}, {20579, 0.030242648f}, {30869, -0.0195922591f}, {61339, 0.00283845281f}}},
        {Name::of(Kind::eyesOpen), {{7, 0.0013989642f}, {101, -0.420286864f}, {523, 0.242622718f}, {9849, -0.0492172278f}, {14773, 0.068648994f}, {29147, 0.00138184556f}}},
        {Name::of(Kind::pop), {{7, 0.00109694758f}, {101, -0.292913586f}, {523, 0.158478379f}, {1323, 0.0112044858f}, {1984, -0.127162144f}, {3569, 0.0216275267f}}},
        {Name::of(Kind::tick), {{7, 0.0303220525f}, {101, 0.102795303f}, {514, -0.0168074016f}, {523, 0.00950034708f}, {771, -0.00111131894f}, {1143, 0.000190851002f}}},
        {Name::of(Kind::snap), {{7, 0.0484501347f}, {101, 0.560372055f}, {523, 0.273291349f}, {1323, 0.0515498184f}, {1984, 0.0597888269f}, {3569, -0.0242555384f}}},
        {Name::of(Kind::success), {{7, 0.00106303347f}, {101, 0.258338362f}, {523, -0.16453509f}, {15876, -0.0154653378f}, {23814, -0.0206228942f}, {47228, -0.000699195953f}}},
        {Name::of(Kind::error), {{7, 0.000516520697f}, {101, -0.0967160314f}, {523, -0.339843154f}, {4557, -0.0458576642f}, {6835, -0.244826347f}, {13271, 0.0197121445f}}},
        {Name::of(Kind::whoosh), {{7, -4.86554335e-08f}, {101, 8.24444942e-06f}, {523, 0.00085377635f}, {6174, 0.0357609056f}, {9261, -0.134091303f}, {18122, -0.000105370716f}}},
        {Name::of(Kind::swell), {{7, 0.000181672847f}, {101, -0.00279909791f}, {523, -0.000610361691f}, {32340, 0.0128511768f}, {48510, 0.0385372825f}, {96620, 0.0119649125f}}},
        {Name::of(Kind::key), {{7, 0.0382384546f}, {101, 0.138426617f}, {523, -0.07120689f}, {2646, 0.0495566428f}, {3969, -0.0725542083f}, {7538, 0.0429004356f}}},
    };
    for (const Row& row : rows) {
        const Samples s = samples(row.name);
        for (const Pin& pin : row.pins) {
            // Stops the whole test before an index past the end is read.
            ASSERT_LT(pin.index, s.size());
            // The tolerance has an absolute and a relative part. For a pin of -0.414 it is about
            // 6.1e-6; for pins close to zero the fixed 2e-6 decides.
            EXPECT_NEAR(s[pin.index], pin.value, 2e-6 + 1e-5 * std::fabs(pin.value))
                << "sound " << static_cast<int>(row.name.kind) << " sample " << pin.index;
        }
    }
}

TEST(SoundSynthTest, NotesClampTheirIndex) {
    EXPECT_EQ(samples(Name::note(-3)), samples(Name::note(0)));
    EXPECT_EQ(samples(Name::note(9)), samples(Name::note(5)));
    // Neighbouring indexes inside 0 to 5 must still differ, or clamping everything to one note
    // would pass.
    EXPECT_NE(samples(Name::note(1)), samples(Name::note(0)));
    EXPECT_EQ(Name::note(3), Name::note(3));
    // Equality of names has to take in the note's index, not just the kind.
    EXPECT_NE(Name::note(3), Name::note(4));
    EXPECT_NE(Name::of(Kind::pop), Name::of(Kind::tick));
}

TEST(SoundSynthTest, NoiseStartsFromFixedSeeds) {
    Noise tickNoise{Noise::tickSeed}, whooshNoise{Noise::whooshSeed};
    // Each next() advances the generator, so the three values are checked in order from a fresh
    // seed.
    for (double expected : {-0.889787, -0.781933, -0.910663}) EXPECT_NEAR(tickNoise.next(), expected, 1e-6);
    for (double expected : {-0.578148, -0.785368, 0.046488}) EXPECT_NEAR(whooshNoise.next(), expected, 1e-6);
}

TEST(SoundSynthTest, GeneratorFrame) {
    EXPECT_TRUE(mallet(440, 0, 0.5f).empty());
    EXPECT_TRUE(mix({}).empty());
    EXPECT_EQ(mallet(440, 0.7, 0.5f).size(), 30869u);
    EXPECT_EQ(bell(440, 1.4, 0.5f).size(), 61739u);
    EXPECT_EQ(thump(0.5f).size(), 3969u);
    // Silence stays silent; every generator starts at zero.
    EXPECT_EQ(peakOf(normalized(Samples(10, 0.0f), 0.8f)), 0.0f);
    for (const Samples& s : {mallet(440, 0.1, 0.5f), bell(440, 0.1, 0.5f), pop(200, 400, 0.1, 0.5f), thud(200, 100, 0.1, 0.5f),
                             tick(0.5f), thump(0.5f), whoosh(0.1, 0.5f), swell(0.1, 0.5f)}) {
        EXPECT_EQ(s.front(), 0.0f);
        // Compared without a tolerance: a single generator must reach the requested gain exactly,
        // unlike a mix.
        EXPECT_EQ(peakOf(s), 0.5f);
        EXPECT_NE(s.back(), 0.0f);  // the closing fade keeps a sliver of the last sample
    }
    // Layer offsets are in seconds, so 1/44100 puts the second layer on sample 1. There 0.5 + 0.5
    // makes 1.0, and the mix's tanh turns that into about 0.762.
    Samples layered = mix({{Samples{0.5f, 0.5f}, 0}, {Samples{0.5f}, 1.0 / 44100}});
    ASSERT_EQ(layered.size(), 2u);
    EXPECT_FLOAT_EQ(layered[1], static_cast<float>(std::tanh(1.0)));
}

// Copies the bytes because a header field need not be aligned for a direct read. The value is in
// host byte order, which matches WAV's little-endian fields on a little-endian machine. The caller
// must ensure that four bytes exist at the offset.
uint32_t read32(const std::string& bytes, size_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

TEST(WAVWriterTest, HeaderAndSampleScaling) {
    std::string empty = WAVWriter::data({}, 44100);
    ASSERT_EQ(empty.size(), 44u);
    EXPECT_EQ(empty.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 with no samples.
    EXPECT_EQ(read32(empty, 4), 36u);
    EXPECT_EQ(empty.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(read32(empty, 24), 44100u);
    // Bytes per second: 44100 samples of 2 bytes on one channel.
    EXPECT_EQ(read32(empty, 28), 88200u);
    EXPECT_EQ(read32(empty, 40), 0u);

    std::string three = WAVWriter::data({1.0f, -1.0f, 0.5f, 2.0f}, 8000);
    int16_t values[4];
    std::memcpy(values, three.data() + 44, sizeof values);
    EXPECT_EQ(values[0], 32767);
    // Scaling is by 32767 on both sides, so -32768 is not produced for -1.
    EXPECT_EQ(values[1], -32767);
    // 0.5 * 32767 is 16383.5, and the fraction is dropped.
    EXPECT_EQ(values[2], 16383);
    // Input beyond full scale is clamped; 2.0 must not wrap around in 16 bits.
    EXPECT_EQ(values[3], 32767);
    EXPECT_EQ(read32(three, 40), 8u);
}

// Runs the command through the shell and returns its output with standard error merged in, which
// is where sox prints its stat report. The exit status is dropped and a failed popen gives an
// empty string, so callers notice failure by the missing text.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    if (pipe) ::pclose(pipe);
    return out;
}

// A real reader of WAV files agrees on rate, length and peak.
TEST(WAVWriterTest, SoxReadsTheSwellAsWritten) {
    testing::TempDir dir;
    auto file = dir / "swell.wav";
    ASSERT_TRUE(writeFileAtomically(file, WAVWriter::data(samples(Name::of(Kind::swell)), 44100), 0600).ok());
    std::string info = run("sox --i '" + file.string() + "'");
    EXPECT_NE(info.find("Sample Rate    : 44100"), std::string::npos) << info;
    EXPECT_NE(info.find("97020 samples"), std::string::npos) << info;
    EXPECT_NE(info.find("16-bit"), std::string::npos) << info;
    std::string stat = run("sox '" + file.string() + "' -n stat");
    auto at = stat.find("Maximum amplitude:");
    ASSERT_NE(at, std::string::npos) << stat;
    // 18 is the length of the label searched for; stod skips the blanks after it and stops at the
    // end of the number.
    double peak = std::stod(stat.substr(at + 18));
    // The margin covers 16-bit storage: 0.5 is written as 16383, which reads back as about
    // 0.49997.
    EXPECT_NEAR(peak, 0.5, 0.001);
}

}  // namespace
}  // namespace quillaro
