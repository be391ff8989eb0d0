// Raw DV files (.dv, .dif): frames of 80-byte DIF blocks, each block a 3-byte ID (section type,
// DIF sequence, block number) and 77 bytes. A DIF sequence is 150 blocks in a fixed order: the
// header, two subcode, three VAUX, then nine runs of an audio block and fifteen video blocks.
// A frame is 10 sequences (525/60) or 12 (625/50), once per DIF channel: one for DV25, two for
// DVCPRO 50 and 720p DVCPRO HD, four for 1080i DVCPRO HD. The file has no magic and no length:
// the first sequences' header (the DSF bit, the application ID), VAUX packs (video source and
// source control) and AAUX packs (audio source) tell the system, and the file's size the frames.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "codecs/CodecId.h"
#include "formats/FormatParser.h"
#include "metadata/AudioTiming.h"

namespace vxa {

namespace {

constexpr std::size_t kBlockSize = 80;
constexpr std::size_t kBlocksPerSequence = 150;
constexpr std::size_t kSequenceSize = kBlockSize * kBlocksPerSequence;
// Each pack sits in even and in odd sequences at other places: two sequences hold every kind.
constexpr std::size_t kSearchedSequences = 2;
// The header, subcode, VAUX, first audio and first video blocks' IDs that recognition checks.
constexpr std::size_t kRecognisedBlocks = 8;

enum SectionType : std::uint8_t { kHeader = 0, kSubcode = 1, kVaux = 2, kAudio = 3, kVideo = 4 };

constexpr std::uint8_t kVideoSourcePack = 0x60;
constexpr std::uint8_t kVideoControlPack = 0x61;
constexpr std::uint8_t kAudioSourcePack = 0x50;
constexpr std::size_t kPackSize = 5;
constexpr std::size_t kFirstVauxBlock = 3;
constexpr std::size_t kFirstAudioBlock = 6;
constexpr std::size_t kAudioBlockSpacing = 16;

// A block's place in a sequence, as its ID states it.
struct BlockId {
  std::uint8_t type;
  std::uint8_t sequence;
  std::uint8_t number;
};

BlockId IdOf(Bytes block) {
  return {static_cast<std::uint8_t>(block[0] >> 5), static_cast<std::uint8_t>(block[1] >> 4),
          block[2]};
}

// What the blocks of a sequence are, by their place in it.
BlockId ExpectedId(std::size_t index, std::uint8_t sequence) {
  if (index == 0) return {kHeader, sequence, 0};
  if (index < kFirstVauxBlock) return {kSubcode, sequence, static_cast<std::uint8_t>(index - 1)};
  if (index < kFirstAudioBlock)
    return {kVaux, sequence, static_cast<std::uint8_t>(index - kFirstVauxBlock)};
  const std::size_t run = (index - kFirstAudioBlock) / kAudioBlockSpacing;
  const std::size_t inRun = (index - kFirstAudioBlock) % kAudioBlockSpacing;
  if (inRun == 0) return {kAudio, sequence, static_cast<std::uint8_t>(run)};
  return {kVideo, sequence, static_cast<std::uint8_t>(run * 15 + inRun - 1)};
}

bool IsBlock(Bytes sequence, std::size_t index, std::uint8_t number) {
  if ((index + 1) * kBlockSize > sequence.size()) return false;
  const BlockId id = IdOf(sequence.subspan(index * kBlockSize, kBlockSize));
  const BlockId want = ExpectedId(index, number);
  return id.type == want.type && id.sequence == want.sequence && id.number == want.number;
}

// One video system: its DSF bit and VAUX source type, the DIF channels a frame takes, the
// picture, the frame rate and the video's nominal coded rate (the compression's 25, 50 or 100
// Mbit/s: the DIF stream's video blocks, without its header, subcode, VAUX and audio blocks).
struct Profile {
  bool is625;
  std::uint8_t sourceType;
  unsigned channels;
  unsigned width;
  unsigned height;
  double frameRate;
  const char* chroma;
  const char* name;
  std::uint32_t videoBitRate;
};

constexpr double kNtscRate = 30000.0 / 1001.0;
constexpr std::uint8_t kDv25 = 0x00, kDv50 = 0x04, kHd1080 = 0x14, kHd720 = 0x18;

constexpr std::uint32_t kDv25Rate = 25000000, kDv50Rate = 50000000, kDv100Rate = 100000000;

constexpr Profile kProfiles[] = {
    {false, kDv25, 1, 720, 480, kNtscRate, "4:1:1", "", kDv25Rate},
    {true, kDv25, 1, 720, 576, 25.0, "4:2:0", "", kDv25Rate},
    {false, kDv50, 2, 720, 480, kNtscRate, "4:2:2", "DVCPRO 50", kDv50Rate},
    {true, kDv50, 2, 720, 576, 25.0, "4:2:2", "DVCPRO 50", kDv50Rate},
    {false, kHd1080, 4, 1280, 1080, kNtscRate, "4:2:2", "DVCPRO HD", kDv100Rate},
    {true, kHd1080, 4, 1440, 1080, 25.0, "4:2:2", "DVCPRO HD", kDv100Rate},
    {false, kHd720, 2, 960, 720, 2 * kNtscRate, "4:2:2", "DVCPRO HD", kDv100Rate},
    {true, kHd720, 2, 960, 720, 50.0, "4:2:2", "DVCPRO HD", kDv100Rate},
};
// 625/50 DV25 under SMPTE 314M (a non-zero application ID) samples 4:1:1, not IEC's 4:2:0.
constexpr Profile kDvcpro25 = {true, kDv25, 1, 720, 576, 25.0, "4:1:1", "DVCPRO", kDv25Rate};

const Profile* FindProfile(bool is625, std::uint8_t sourceType, unsigned applicationId) {
  if (is625 && sourceType == kDv25 && applicationId != 0) return &kDvcpro25;
  for (const Profile& profile : kProfiles)
    if (profile.is625 == is625 && profile.sourceType == sourceType) return &profile;
  return nullptr;
}

// The packs the report needs, each from the first sequence that holds it.
struct Packs {
  std::array<std::uint8_t, kPackSize> videoSource{};
  std::array<std::uint8_t, kPackSize> videoControl{};
  std::array<std::uint8_t, kPackSize> audioSource{};
  bool hasVideoSource = false, hasVideoControl = false, hasAudioSource = false;

  bool Complete() const { return hasVideoSource && hasVideoControl && hasAudioSource; }
};

void Keep(Bytes pack, std::uint8_t type, std::array<std::uint8_t, kPackSize>& into, bool& has) {
  if (has || pack.size() != kPackSize || pack[0] != type) return;
  std::copy(pack.begin(), pack.end(), into.begin());
  has = true;
}

// Pack number `pack` of VAUX block `vaux`, and the one pack of audio block `audio` (right after
// its ID), or nothing when that block is not in place.
Bytes VauxPack(Bytes sequence, std::uint8_t number, std::size_t vaux, std::size_t pack) {
  const std::size_t index = kFirstVauxBlock + vaux;
  if (!IsBlock(sequence, index, number)) return {};
  return sequence.subspan(index * kBlockSize + 3 + pack * kPackSize, kPackSize);
}
Bytes AudioPack(Bytes sequence, std::uint8_t number, std::size_t audio) {
  const std::size_t index = kFirstAudioBlock + audio * kAudioBlockSpacing;
  if (!IsBlock(sequence, index, number)) return {};
  return sequence.subspan(index * kBlockSize + 3, kPackSize);
}

// The main area's packs, where IEC 61834 places them: in even sequences the video source and
// control packs are the third VAUX block's 10th and 11th, the audio source pack the fourth audio
// block's; in odd sequences the first VAUX block's first two and the first audio block's. The
// other VAUX packs are an optional area that may repeat them or hold others.
void ReadPacks(Bytes sequence, std::uint8_t number, Packs& packs) {
  const bool even = number % 2 == 0;
  const std::size_t vaux = even ? 2 : 0;
  const std::size_t first = even ? 9 : 0;
  Keep(VauxPack(sequence, number, vaux, first), kVideoSourcePack, packs.videoSource,
       packs.hasVideoSource);
  Keep(VauxPack(sequence, number, vaux, first + 1), kVideoControlPack, packs.videoControl,
       packs.hasVideoControl);
  Keep(AudioPack(sequence, number, even ? 3 : 0), kAudioSourcePack, packs.audioSource,
       packs.hasAudioSource);
}

Match Recognise(Bytes head) {
  if (head.size() < kRecognisedBlocks * kBlockSize) return Match::None;
  // The header block's ID: section type 0, DIF sequence 0, channel 0, reserved bits set.
  if ((head[0] & 0xF0) != 0x10 || head[1] != 0x07 || head[2] != 0) return Match::None;
  for (std::size_t index = 1; index < kRecognisedBlocks; ++index)
    if (!IsBlock(head, index, 0)) return Match::None;
  return Match::Structural;
}

// Stereo pairs of the audio source pack's type: 2, 4 or 8 channels; 32 kHz 12-bit DV25 holds two
// pairs in the place of one 16-bit pair.
unsigned AudioPairs(const std::array<std::uint8_t, kPackSize>& pack, unsigned& rate,
                    unsigned& bitDepth) {
  constexpr unsigned kRates[] = {48000, 44100, 32000};
  const unsigned sourceType = pack[3] & 0x1F;
  const unsigned frequency = (pack[4] >> 3) & 0x07;
  const unsigned quantisation = pack[4] & 0x07;
  if (frequency >= std::size(kRates) || sourceType > 3) return 0;
  rate = kRates[frequency];
  bitDepth = quantisation == 0 ? 16 : quantisation == 1 ? 12 : 0;
  constexpr unsigned kPairs[] = {1, 0, 2, 4};
  const unsigned pairs = kPairs[sourceType];
  return pairs == 1 && quantisation == 1 && frequency == 2 ? 2 : pairs;
}

void SetVideo(const Profile& profile, const Packs& packs, unsigned applicationId,
              VideoFields& video) {
  video.Set("FormatProfile", profile.name);
  video.Set("Width", std::to_string(profile.width));
  video.Set("Height", std::to_string(profile.height));
  video.Set("FrameRate", Decimal(profile.frameRate, 3));
  video.Set("ChromaSubsampling", profile.chroma);
  // The display mode: 2 is 16:9 letterbox; 7, full 16:9, only in consumer (IEC) DV.
  const unsigned display = packs.videoControl[2] & 0x07;
  const bool wide =
      profile.height >= 720 ||
      (packs.hasVideoControl && (display == 2 || (applicationId == 0 && display == 7)));
  video.Set("DisplayAspectRatio", wide ? "1.778" : "1.333");
  const bool interlaced =
      profile.sourceType != kHd720 && (!packs.hasVideoControl || (packs.videoControl[3] & 0x10));
  video.Set("ScanType", interlaced ? "Interlaced" : "Progressive");
}

void Analyse(Source& source, MediaReport& report) {
  GeneralFields& general = report.General();
  general.Set("Format", "DV");
  VideoFields& video = report.Add<Kind::Video>();
  video.Set("Format", "DV");

  const std::vector<std::uint8_t> first = source.Read(0, kSequenceSize);
  if (first.size() < kBlockSize) return;
  const bool is625 = (first[3] & 0x80) != 0;
  const unsigned applicationId = first[4] & 0x07;
  Packs packs;
  ReadPacks(first, 0, packs);
  for (std::uint8_t s = 1; s < kSearchedSequences && !packs.Complete(); ++s)
    ReadPacks(source.Read(s * kSequenceSize, kSequenceSize), s, packs);

  // Without a video source pack the header's system stands, as DV25.
  const std::uint8_t sourceType = packs.hasVideoSource ? packs.videoSource[3] & 0x1F : kDv25;
  const Profile* profile = FindProfile(is625, sourceType, applicationId);
  if (profile == nullptr) return;
  SetVideo(*profile, packs, applicationId, video);

  const std::uint64_t frameSize = (is625 ? 12 : 10) * profile->channels * kSequenceSize;
  const double bitRate = static_cast<double>(frameSize) * 8 * profile->frameRate;
  const double seconds = static_cast<double>(source.Size()) / frameSize / profile->frameRate;
  const std::uint64_t frames = source.Size() / frameSize;
  video.Set("BitRate", std::to_string(profile->videoBitRate));
  if (frames != 0) video.Set("FrameCount", std::to_string(frames));
  SetStreamDuration(video, seconds);
  SetStreamDuration(general, seconds);
  general.Set("OverallBitRate", Decimal(bitRate, 0));

  if (!packs.hasAudioSource) return;
  unsigned rate = 0, bitDepth = 0;
  const unsigned pairs = AudioPairs(packs.audioSource, rate, bitDepth);
  for (unsigned pair = 0; pair < pairs; ++pair) {
    AudioFields& audio = report.Add<Kind::Audio>();
    audio.Set("Format", std::string(codec::Name(codec::Id::Pcm)));
    audio.Set("Channels", "2");
    audio.Set("SamplingRate", std::to_string(rate));
    if (bitDepth != 0) audio.Set("BitDepth", std::to_string(bitDepth));
    SetStreamDuration(audio, seconds);
  }
}

}  // namespace

extern const FormatParser kDvFormat{.name = "DV",
                                    .recognise = Recognise,
                                    .analyse = Analyse,
                                    .signatureSize = kRecognisedBlocks * kBlockSize,
                                    .strongest = Match::Structural};

}  // namespace vxa
