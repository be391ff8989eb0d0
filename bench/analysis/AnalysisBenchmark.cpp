// Analysis cost per file: wall time and bytes read (Source::BytesRead), for every committed fixture
// and for pairs of a small file and a 2 GB one of the same format. The 2 GB files are a valid
// header (a small file's bytes) followed by a sparse hole, made in a temporary folder and removed
// afterwards. A summary compares the time of each 2 GB file with its small twin.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "core/Source.h"
#include "formats/Analyser.h"
#include "metadata/Xmp.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kLargeSize = std::uint64_t{2} << 30;  // 2 GiB
constexpr std::size_t kSmallPayload = 100u << 10;             // 100 KiB

void AnalyseOnce(benchmark::State& state, const std::string& path) {
  std::size_t bytesRead = 0;
  std::uint64_t size = 0;
  for (auto _ : state) {
    const auto source = vxa::OpenFileSource(path);
    if (source == nullptr) {
      state.SkipWithError(("cannot open " + path).c_str());
      return;
    }
    vxa::MediaReport report = vxa::AnalyseSource(*source);
    benchmark::DoNotOptimize(report);
    bytesRead = source->BytesRead();
    size = source->Size();
  }
  state.counters["bytes_read"] = static_cast<double>(bytesRead);
  state.counters["file_size"] = static_cast<double>(size);
}

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& path, const std::vector<std::uint8_t>& bytes, std::uint64_t size) {
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // The rest is a hole: no disk space, zeros when read.
  if (size > bytes.size()) fs::resize_file(path, size);
}

void PutLE(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void PutBE(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// A 16-bit stereo 48 kHz WAVE whose header declares `size` bytes in all.
std::vector<std::uint8_t> WaveHeader(std::uint64_t size) {
  std::vector<std::uint8_t> bytes(44);
  const char* text = "RIFF....WAVEfmt ";
  std::copy(text, text + 16, bytes.begin());
  PutLE(bytes, 4, static_cast<std::uint32_t>(size - 8));
  PutLE(bytes, 16, 16);
  bytes[20] = 1;                // PCM
  bytes[22] = 2;                // channels
  PutLE(bytes, 24, 48000);      // sampling rate
  PutLE(bytes, 28, 48000 * 4);  // bytes per second
  bytes[32] = 4;                // block align
  bytes[34] = 16;               // bits per sample
  std::copy_n("data", 4, bytes.begin() + 36);
  PutLE(bytes, 40, static_cast<std::uint32_t>(size - 44));
  return bytes;
}

// A PNG whose one IDAT chunk fills the file up to `size` bytes (the CRC and IEND fall in the
// hole, as in a file still being written).
std::vector<std::uint8_t> PngHeader(std::uint64_t size) {
  std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                     0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  bytes.resize(bytes.size() + 13 + 4);
  PutBE(bytes, 16, 30000);
  PutBE(bytes, 20, 20000);
  bytes[24] = 8;
  bytes[25] = 2;
  const std::size_t idat = bytes.size();
  bytes.resize(idat + 8);
  const std::uint64_t payload = std::min<std::uint64_t>(size - idat - 12, 0x7FFFFFFF);
  PutBE(bytes, idat, static_cast<std::uint32_t>(payload));
  std::copy_n("IDAT", 4, bytes.begin() + static_cast<std::ptrdiff_t>(idat + 4));
  return bytes;
}

struct SizePair {
  std::string format;
  fs::path small;
  fs::path large;
};

// Small and 2 GB files of several formats, in `folder`.
std::vector<SizePair> MakeSizePairs(const fs::path& folder) {
  std::vector<SizePair> pairs;
  // The header for a file of a given size; the small file has 100 KiB after it.
  const auto made = [&](const std::string& format, const std::string& extension, auto header) {
    SizePair pair{format, folder / ("small." + extension), folder / ("large." + extension)};
    const std::uint64_t smallSize = header(kLargeSize).size() + kSmallPayload;
    Write(pair.small, header(smallSize), smallSize);
    Write(pair.large, header(kLargeSize), kLargeSize);
    pairs.push_back(pair);
  };
  made("WAVE", "wav", WaveHeader);
  made("PNG", "png", PngHeader);

  // Committed fixtures, then the same bytes followed by a hole up to 2 GB.
  const struct {
    const char* format;
    const char* fixture;
  } padded[] = {
      {"MPEG-4", "isomedia/avc-aac-faststart.mp4"},
      {"Matroska", "matroska/h264-aac-opus-srt.mkv"},
      {"AVI", "avi/mjpeg-pcm.avi"},
      {"MPEG-TS", "mpegts/mpeg2-mp2.ts"},
      {"MPEG-PS", "mpegps/dvd-ac3-lpcm.vob"},
      {"FLV", "flv/h264-aac.flv"},
      {"ASF", "asf/wmv2-wmav2.wmv"},
      {"MP3", "audio/cbr-noxing.mp3"},
      {"ADTS", "elementary/aac-lc.aac"},
      {"AC-3", "elementary/stereo.ac3"},
      {"H.264", "elementary/avc.h264"},
      {"JPEG", "images/jpeg-420.jpg"},
      {"HEIF", "heif/still.heic"},
      {"JPEG XL", "images/jxl-rgb.jxl"},
      {"PNM", "images/ppm-raw10.ppm"},
  };
  for (const auto& entry : padded) {
    const fs::path fixture = fs::path(VX_FIXTURE_DIR) / entry.fixture;
    if (!fs::exists(fixture)) continue;
    const std::vector<std::uint8_t> bytes = ReadAll(fixture);
    SizePair pair{entry.format, fixture, folder / ("large-" + fixture.filename().string())};
    Write(pair.large, bytes, kLargeSize);
    pairs.push_back(pair);
  }
  return pairs;
}

// Prints the usual table, then each 2 GB file's time against its small twin's.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  explicit SummaryReporter(std::vector<SizePair> pairs) : pairs_(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    // Repeated runs reach the reporter as their aggregates only: the median is taken then.
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration)
        times_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
      else if (run.aggregate_name == "median")
        medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-10s %14s %14s %8s\n", "Format", "small (us)", "2 GB (us)", "ratio");
    for (const SizePair& pair : pairs_) {
      const double small = TimeOf("Size/" + pair.format + "/small");
      const double large = TimeOf("Size/" + pair.format + "/2GB");
      if (small > 0 && large > 0)
        std::printf("%-10s %14.1f %14.1f %8.2f\n", pair.format.c_str(), small, large,
                    large / small);
    }
  }

 private:
  // The median of a pair's repeated runs.
  double TimeOf(const std::string& name) {
    if (const auto median = medians_.find(name); median != medians_.end()) return median->second;
    std::vector<double>& times = times_[name];
    if (times.empty()) return 0;
    std::sort(times.begin(), times.end());
    const std::size_t middle = times.size() / 2;
    return times.size() % 2 == 1 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
  }

  std::vector<SizePair> pairs_;
  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, double> medians_;
};

}  // namespace

// The XMP reader over a packet of `size` bytes of elements, attributes and references: its time
// grows with the bytes read up to kMaxXmpPacketSize and no further.
void ReadXmpPacket(benchmark::State& state, std::size_t size) {
  std::string packet =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
      "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
      "xmlns:dc='http://purl.org/dc/elements/1.1/'>";
  while (packet.size() < size) packet += "<dc:x a:b='1' c:d='&amp;'>text &#65;</dc:x>\n";
  const vxa::Bytes bytes(reinterpret_cast<const std::uint8_t*>(packet.data()), packet.size());
  for (auto _ : state) benchmark::DoNotOptimize(vxa::ReadXmp(bytes));
  state.counters["packet_size"] = static_cast<double>(packet.size());
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const fs::path folder = fs::temp_directory_path() / ("vx-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);

  std::vector<fs::path> fixtures;
  for (const auto& entry : fs::recursive_directory_iterator(VX_FIXTURE_DIR))
    if (entry.is_regular_file() && entry.path().extension() != ".sh" &&
        entry.path().extension() != ".py")
      fixtures.push_back(entry.path());
  std::sort(fixtures.begin(), fixtures.end());
  for (const fs::path& fixture : fixtures) {
    const std::string name = fs::relative(fixture, VX_FIXTURE_DIR).generic_string();
    benchmark::RegisterBenchmark(("Fixture/" + name).c_str(), AnalyseOnce, fixture.string())
        ->Unit(benchmark::kMicrosecond);
  }

  // The pairs are compared by the median of several runs, which one slow run does not move.
  const std::vector<SizePair> pairs = MakeSizePairs(folder);
  for (const SizePair& pair : pairs) {
    for (const auto& [size, path] : {std::pair{"small", pair.small}, std::pair{"2GB", pair.large}})
      benchmark::RegisterBenchmark(("Size/" + pair.format + "/" + size).c_str(), AnalyseOnce,
                                   path.string())
          ->Unit(benchmark::kMicrosecond)
          ->Repetitions(7)
          ->ReportAggregatesOnly(true);
  }

  for (const auto& [name, size] : {std::pair{"XmpPacket/64KiB", std::size_t{64} << 10},
                                   std::pair{"XmpPacket/1MiB", std::size_t{1} << 20},
                                   std::pair{"XmpPacket/10MB", std::size_t{10000000}}})
    benchmark::RegisterBenchmark(name, ReadXmpPacket, size)->Unit(benchmark::kMicrosecond);

  SummaryReporter reporter(pairs);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return 0;
}
