#pragma once

// Standard MIDI File reader (formats 0 and 1).
//
// The reader is strict and bounds-checked: every chunk length, variable-length
// quantity (at most 4 bytes) and event length is checked against the bytes that
// are actually there, so a malformed or truncated file yields an error message
// and never a read past the data. Running status is honoured for channel
// messages; system-exclusive and meta events cancel it, as the file format
// requires. Unknown chunk types between track chunks are skipped. Track
// chunks after the number the header declares are read as well (a file that
// miscounts its tracks still plays whole); one of those that is malformed is
// left out and counted in ignoredTracks(). Bytes after the last whole chunk
// are ignored.
//
// MidiFile::timeline() merges the tracks into one list of timed events and
// converts ticks to seconds through the tempo map (tempo meta events of every
// track apply to the whole file, as in format 1), or through the SMPTE frame
// rate when the division is time-code based.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qnl::host {

// One event of a track, at its absolute tick within the track.
struct MidiTrackEvent {
  enum class Kind : std::uint8_t { Channel, SysEx, Meta };

  std::uint64_t tick = 0;
  Kind kind = Kind::Channel;
  // Channel: the status byte (0x80..0xEF). SysEx: 0xF0 or 0xF7. Meta: 0xFF.
  std::uint8_t status = 0;
  // Meta: the meta type (0x2F end of track, 0x51 tempo, ...); else 0.
  std::uint8_t metaType = 0;
  // Channel: the data bytes (one or two; the second is 0 for one-byte messages).
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;
  // SysEx and meta: the payload that follows the length.
  std::vector<std::uint8_t> payload;
};

struct MidiTrack {
  std::vector<MidiTrackEvent> events;
};

// A channel message placed in time, as timeline() returns it.
struct TimedMidiEvent {
  std::uint64_t tick = 0;
  double seconds = 0.0;
  int track = 0;
  std::uint8_t status = 0;  // 0x80..0xEF
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;
};

struct MidiTimeline {
  std::vector<TimedMidiEvent> events;  // in time order; ties keep track order
  // Time of the latest event of any kind (meta events such as end of track
  // included): where the music ends.
  double endSeconds = 0.0;
  std::uint64_t endTick = 0;
};

class MidiFile {
 public:
  // Parses a whole file image. Returns nullopt and sets `error` to a one-line
  // message on malformed or truncated data.
  static std::optional<MidiFile> parse(std::span<const std::uint8_t> data, std::string& error);

  // Reads and parses a file. Files above kMaxFileSize are refused.
  static std::optional<MidiFile> load(const std::string& path, std::string& error);

  static constexpr std::size_t kMaxFileSize = 8u * 1024u * 1024u;
  static constexpr std::uint32_t kDefaultTempo = 500000;  // microseconds per quarter note

  int format() const { return format_; }
  // Ticks per quarter note for metrical time; 0 when the division is SMPTE.
  int ticksPerQuarter() const { return ticksPerQuarter_; }
  // SMPTE division: frames per second (24, 25, 29 for 29.97 drop-frame, 30) and
  // ticks per frame; both 0 for metrical time.
  int smpteFramesPerSecond() const { return smpteFps_; }
  int smpteTicksPerFrame() const { return smpteTicksPerFrame_; }
  const std::vector<MidiTrack>& tracks() const { return tracks_; }
  // The track count of the header; tracks() may hold more (see above).
  int declaredTracks() const { return declaredTracks_; }
  // Track chunks past the declared count that were malformed and left out.
  int ignoredTracks() const { return ignoredTracks_; }

  // All channel messages of all tracks in time order, with seconds.
  MidiTimeline timeline() const;

  // Seconds from the start of the file to `tick`, through the tempo map.
  double secondsAt(std::uint64_t tick) const;

 private:
  struct TempoPoint {
    std::uint64_t tick;
    double seconds;  // time at `tick`
    std::uint32_t microsPerQuarter;
  };
  void buildTempoMap();

  int format_ = 0;
  int ticksPerQuarter_ = 0;
  int smpteFps_ = 0;
  int smpteTicksPerFrame_ = 0;
  int declaredTracks_ = 0;
  int ignoredTracks_ = 0;
  std::vector<MidiTrack> tracks_;
  std::vector<TempoPoint> tempoMap_;
};

}  // namespace qnl::host
