/*
 * Turns the bytes of a Standard MIDI File into tracks of events, and those into a timeline in
 * seconds. load() reads a file into memory and passes it to parse(), which checks the header,
 * walks the chunks and gives each track chunk to parseTrack() through a reader limited to that
 * chunk. As its last step parse() has buildTempoMap() gather the tempo events of the kept tracks.
 * secondsAt() depends on that map, and timeline() calls secondsAt() for each merged channel
 * message, so the tracks must be complete before the map is built.
 */
#include "MidiFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <sys/stat.h>

namespace qnl::host {

namespace {

// Sequential reader over a byte range; every read is checked against the end.
class ByteReader {
 public:
  // Keeps pointers only, so the bytes must outlive the reader.
  ByteReader(const std::uint8_t* begin, std::size_t size) : p_(begin), end_(begin + size) {}

  std::size_t remaining() const { return static_cast<std::size_t>(end_ - p_); }
  bool atEnd() const { return p_ == end_; }
  const std::uint8_t* position() const { return p_; }

  // Like the other fixed-size reads, skip() and bytes(), this either succeeds whole or leaves the
  // position and `out` as they were.
  bool u8(std::uint8_t& out) {
    if (remaining() < 1) return false;
    out = *p_++;
    return true;
  }
  bool peek(std::uint8_t& out) const {
    if (remaining() < 1) return false;
    out = *p_;
    return true;
  }
  bool u16(std::uint16_t& out) {
    if (remaining() < 2) return false;
    out = static_cast<std::uint16_t>((p_[0] << 8) | p_[1]);
    p_ += 2;
    return true;
  }
  bool u32(std::uint32_t& out) {
    if (remaining() < 4) return false;
    // Each byte is widened to unsigned 32 bits before the shift; left as a promoted int, a first
    // byte of 0x80 or more would be shifted into the sign bit.
    out = (std::uint32_t{p_[0]} << 24) | (std::uint32_t{p_[1]} << 16) |
          (std::uint32_t{p_[2]} << 8) | std::uint32_t{p_[3]};
    p_ += 4;
    return true;
  }
  bool skip(std::size_t n) {
    // Compares counts rather than pointers: forming p_ + n past the end would already be undefined
    // behaviour.
    if (remaining() < n) return false;
    p_ += n;
    return true;
  }
  bool bytes(std::size_t n, std::vector<std::uint8_t>& out) {
    if (remaining() < n) return false;
    out.assign(p_, p_ + n);
    p_ += n;
    return true;
  }
  // Variable-length quantity: 7 bits per byte, high bit set on all but the
  // last byte, at most 4 bytes (values up to 0x0FFFFFFF).
  enum class VlqResult { Ok, Truncated, TooLong };
  // Puts the most significant group first: the bytes 0x81 0x48 give (1 << 7) | 0x48 = 200. `out`
  // is written only on Ok, but a failed call has still consumed the bytes it looked at, so the
  // caller has to give up on the track.
  VlqResult vlq(std::uint32_t& out) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint8_t b;
      if (!u8(b)) return VlqResult::Truncated;
      value = (value << 7) | (b & 0x7Fu);
      if ((b & 0x80u) == 0) {
        out = value;
        return VlqResult::Ok;
      }
    }
    // The fourth byte still announced another one.
    return VlqResult::TooLong;
  }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

std::string hex8(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", v & 0xFFu);
  return buf;
}

// Appends the events of one track chunk to `track`. The reader is a copy, so the caller's position
// does not move and the caller skips the chunk itself. On failure `track` may hold the events read
// before the bad one, and the caller must drop it.
bool parseTrack(ByteReader r, int trackNumber, MidiTrack& track, std::string& error) {
  const std::string where = "track " + std::to_string(trackNumber);
  // The length before a meta or system-exclusive payload, which must fit in
  // the rest of the track.
  const auto payloadLength = [&](const std::string& what, std::uint32_t& len) {
    const auto res = r.vlq(len);
    if (res != ByteReader::VlqResult::Ok) {
      error = where + (res == ByteReader::VlqResult::TooLong
                           ? ": " + what + " length longer than 4 bytes"
                           : ": truncated " + what + " length");
      return false;
    }
    // Once this holds, the r.bytes() calls for the payloads below cannot fail, which is why their
    // results are not looked at.
    if (len > r.remaining()) {
      error = where + ": " + what + " length " + std::to_string(len) +
              " runs past the end of the track";
      return false;
    }
    return true;
  };
  // Deltas add up to an absolute tick. Each is below 2^28, so 64 bits leave room for more than
  // 2^36 events.
  std::uint64_t tick = 0;
  std::uint8_t runningStatus = 0;  // 0: none
  while (!r.atEnd()) {
    std::uint32_t delta = 0;
    switch (r.vlq(delta)) {
      case ByteReader::VlqResult::Ok:
        break;
      case ByteReader::VlqResult::Truncated:
        error = where + ": truncated delta time";
        return false;
      case ByteReader::VlqResult::TooLong:
        error = where + ": delta time longer than 4 bytes";
        return false;
    }
    tick += delta;

    std::uint8_t first;
    if (!r.u8(first)) {
      error = where + ": truncated event after delta time";
      return false;
    }

    MidiTrackEvent ev;
    ev.tick = tick;

    if (first == 0xFF) {
      // Meta event: type, length, payload.
      runningStatus = 0;
      std::uint8_t type;
      if (!r.u8(type)) {
        error = where + ": truncated meta event";
        return false;
      }
      // Meta types are 7-bit values, so a high bit here means the data is not a meta event.
      if (type & 0x80u) {
        error = where + ": invalid meta event type " + hex8(type);
        return false;
      }
      std::uint32_t len = 0;
      if (!payloadLength("meta event", len)) return false;
      ev.kind = MidiTrackEvent::Kind::Meta;
      ev.status = 0xFF;
      ev.metaType = type;
      r.bytes(len, ev.payload);
      if (type == 0x51) {
        // The length must be checked before payload[0] to payload[2] are read. buildTempoMap()
        // reads the same three bytes.
        if (len != 3) {
          error = where + ": tempo event with length " + std::to_string(len) + " (expected 3)";
          return false;
        }
        const std::uint32_t tempo = (std::uint32_t{ev.payload[0]} << 16) |
                                    (std::uint32_t{ev.payload[1]} << 8) |
                                    std::uint32_t{ev.payload[2]};
        // A zero tempo would make all later ticks of that stretch take no time, so the track is
        // rejected.
        if (tempo == 0) {
          error = where + ": tempo of 0 microseconds per quarter note";
          return false;
        }
      }
      const bool endOfTrack = type == 0x2F;
      if (endOfTrack && len != 0) {
        error = where + ": end-of-track event with length " + std::to_string(len);
        return false;
      }
      track.events.push_back(std::move(ev));
      if (endOfTrack) return true;  // bytes after end of track are ignored
      continue;
    }

    if (first == 0xF0 || first == 0xF7) {
      // System exclusive (or escaped bytes): length, payload.
      runningStatus = 0;
      std::uint32_t len = 0;
      if (!payloadLength("system-exclusive", len)) return false;
      ev.kind = MidiTrackEvent::Kind::SysEx;
      ev.status = first;
      r.bytes(len, ev.payload);
      track.events.push_back(std::move(ev));
      continue;
    }

    // 0xF0, 0xF7 and 0xFF were handled above, so this catches 0xF1 to 0xF6 and 0xF8 to 0xFE. A
    // status that gets past it is a channel status, 0x80 to 0xEF.
    if (first >= 0xF1) {
      error = where + ": status byte " + hex8(first) + " is not allowed in a MIDI file";
      return false;
    }

    std::uint8_t status;
    std::uint8_t d1;
    // With a status byte the first data byte is still to be read; under running status `first` is
    // that data byte. After 90 3C 64, the bytes 3C 00 following the next delta give status 0x90,
    // d1 = 0x3C and d2 = 0.
    if (first & 0x80u) {
      status = first;
      runningStatus = first;
      if (!r.u8(d1)) {
        error = where + ": truncated channel message";
        return false;
      }
    } else {
      if (runningStatus == 0) {
        error = where + ": data byte " + hex8(first) + " without a status byte";
        return false;
      }
      status = runningStatus;
      d1 = first;
    }
    if (d1 & 0x80u) {
      error = where + ": data byte " + hex8(d1) + " has its high bit set";
      return false;
    }
    std::uint8_t d2 = 0;
    const std::uint8_t type = status & 0xF0u;
    // Program change (0xC0) and channel pressure (0xD0) carry one data byte. Reading a second
    // would swallow the next event's delta time.
    if (type != 0xC0 && type != 0xD0) {
      if (!r.u8(d2)) {
        error = where + ": truncated channel message";
        return false;
      }
      if (d2 & 0x80u) {
        error = where + ": data byte " + hex8(d2) + " has its high bit set";
        return false;
      }
    }
    ev.kind = MidiTrackEvent::Kind::Channel;
    ev.status = status;
    ev.data1 = d1;
    ev.data2 = d2;
    track.events.push_back(std::move(ev));
  }
  // A track whose chunk ends without an end-of-track event is accepted: all its
  // events were complete.
  return true;
}

}  // namespace

// A malformed track within the declared count fails the whole file, while one past it is only
// counted, so the two chunk loops treat parseTrack() errors differently.
std::optional<MidiFile> MidiFile::parse(std::span<const std::uint8_t> data, std::string& error) {
  ByteReader r(data.data(), data.size());
  if (r.remaining() < 4 || std::memcmp(r.position(), "MThd", 4) != 0) {
    error = "not a Standard MIDI File (no MThd header)";
    return std::nullopt;
  }
  r.skip(4);
  std::uint32_t headerLength = 0;
  std::uint16_t format = 0, numTracks = 0, division = 0;
  if (!r.u32(headerLength) || headerLength < 6 || headerLength > r.remaining()) {
    error = "truncated or invalid MIDI file header";
    return std::nullopt;
  }
  // A reader of its own keeps the three fields inside the header chunk. The length is at least 6
  // here, so the three reads succeed.
  ByteReader header(r.position(), headerLength);
  header.u16(format);
  header.u16(numTracks);
  header.u16(division);
  r.skip(headerLength);  // a longer header's extra bytes are skipped

  if (format > 1) {
    error = "MIDI file format " + std::to_string(format) + " is not supported (only 0 and 1)";
    return std::nullopt;
  }
  if (numTracks == 0) {
    error = "MIDI file has no tracks";
    return std::nullopt;
  }
  if (format == 0 && numTracks != 1) {
    error = "format 0 MIDI file declares " + std::to_string(numTracks) + " tracks (expected 1)";
    return std::nullopt;
  }

  MidiFile file;
  file.format_ = format;
  if (division & 0x8000u) {
    // The high byte is the negated frame rate: a division of 0xE728 gives -(-25) = 25 frames per
    // second and 0x28 = 40 ticks per frame, or 1000 ticks per second.
    const int fps = -static_cast<int>(static_cast<std::int8_t>(division >> 8));
    const int tpf = division & 0xFF;
    if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || tpf == 0) {
      error = "invalid SMPTE time division";
      return std::nullopt;
    }
    file.smpteFps_ = fps;
    file.smpteTicksPerFrame_ = tpf;
  } else {
    if (division == 0) {
      error = "MIDI file division of 0 ticks per quarter note";
      return std::nullopt;
    }
    // Stays 0 for an SMPTE division; buildTempoMap() and secondsAt() tell the two kinds of timing
    // apart by this.
    file.ticksPerQuarter_ = division;
  }

  file.tracks_.reserve(numTracks);
  // Counts tracks, not chunks: an unknown chunk is skipped without bringing the loop nearer its
  // end.
  while (file.tracks_.size() < numTracks) {
    if (r.atEnd()) {
      error = "truncated MIDI file: " + std::to_string(file.tracks_.size()) + " of " +
              std::to_string(numTracks) + " tracks present";
      return std::nullopt;
    }
    // Eight bytes cover the chunk's type and length, so the skip and the read that follow cannot
    // fail.
    if (r.remaining() < 8) {
      error = "truncated chunk header";
      return std::nullopt;
    }
    const bool isTrack = std::memcmp(r.position(), "MTrk", 4) == 0;
    r.skip(4);
    std::uint32_t length = 0;
    r.u32(length);
    if (length > r.remaining()) {
      error = "truncated MIDI file: chunk length " + std::to_string(length) + " but only " +
              std::to_string(r.remaining()) + " bytes left";
      return std::nullopt;
    }
    if (isTrack) {
      MidiTrack track;
      if (!parseTrack(ByteReader(r.position(), length), static_cast<int>(file.tracks_.size()) + 1,
                      track, error)) {
        return std::nullopt;
      }
      file.tracks_.push_back(std::move(track));
    }
    r.skip(length);
  }
  file.declaredTracks_ = numTracks;
  // Track chunks past the declared count.
  while (r.remaining() >= 8) {
    const bool isTrack = std::memcmp(r.position(), "MTrk", 4) == 0;
    r.skip(4);
    std::uint32_t length = 0;
    r.u32(length);
    // The next chunk can't be located once a length runs past the data, so the walk ends here
    // without failing the file.
    if (length > r.remaining()) {
      if (isTrack) ++file.ignoredTracks_;
      break;
    }
    if (isTrack) {
      MidiTrack track;
      std::string ignored;
      if (parseTrack(ByteReader(r.position(), length), static_cast<int>(file.tracks_.size()) + 1,
                     track, ignored))
        file.tracks_.push_back(std::move(track));
      else
        ++file.ignoredTracks_;
    }
    r.skip(length);
  }
  file.buildTempoMap();
  return file;
}

std::optional<MidiFile> MidiFile::load(const std::string& path, std::string& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error = "MIDI file '" + path + "' not found";
    return std::nullopt;
  }
  // Checked before opening, because opening a FIFO for reading can block until a writer appears.
  if (!S_ISREG(st.st_mode)) {
    error = "'" + path + "' is not a MIDI file";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open MIDI file '" + path + "'";
    return std::nullopt;
  }
  in.seekg(0, std::ios::end);
  // tellg() gives -1 on failure, so the sign is tested before the cast to unsigned below.
  const std::streamoff size = in.tellg();
  if (size < 0) {
    error = "cannot read MIDI file '" + path + "'";
    return std::nullopt;
  }
  if (static_cast<std::uint64_t>(size) > kMaxFileSize) {
    error = "MIDI file '" + path + "' is too large (" + std::to_string(size) + " bytes; at most " +
            std::to_string(kMaxFileSize) + " bytes are read)";
    return std::nullopt;
  }
  in.seekg(0, std::ios::beg);
  std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
  // An empty file skips the read and is then turned down by parse() for its missing header.
  if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), size)) {
    error = "cannot read MIDI file '" + path + "'";
    return std::nullopt;
  }
  std::string parseError;
  auto file = parse(data, parseError);
  if (!file) error = "'" + path + "': " + parseError;
  return file;
}

// Each point stores the time already elapsed at its tick, so a lookup needs one point only. At 480
// ticks per quarter, a change at tick 960 under the default tempo lands at 960 * 500000 / (1e6 *
// 480) = 1.0 s.
void MidiFile::buildTempoMap() {
  tempoMap_.clear();
  if (ticksPerQuarter_ == 0) return;  // SMPTE: fixed tick duration

  struct Change {
    std::uint64_t tick;
    std::uint32_t tempo;
  };
  std::vector<Change> changes;
  for (const auto& t : tracks_)
    for (const auto& e : t.events)
      if (e.kind == MidiTrackEvent::Kind::Meta && e.metaType == 0x51 && e.payload.size() == 3)
        changes.push_back({e.tick, (std::uint32_t{e.payload[0]} << 16) |
                                       (std::uint32_t{e.payload[1]} << 8) |
                                       std::uint32_t{e.payload[2]}});
  // Stability matters: changes at the same tick stay in track order, which decides the one that
  // wins below.
  std::stable_sort(changes.begin(), changes.end(),
                   [](const Change& a, const Change& b) { return a.tick < b.tick; });

  // The point at tick 0 is there even without tempo events; a change at tick 0 overwrites its
  // tempo.
  tempoMap_.push_back({0, 0.0, kDefaultTempo});
  for (const auto& c : changes) {
    const TempoPoint& last = tempoMap_.back();
    // Worked out before the push_back below, which may reallocate the vector and leave `last`
    // dangling.
    const double seconds = last.seconds + static_cast<double>(c.tick - last.tick) *
                                              last.microsPerQuarter / (1e6 * ticksPerQuarter_);
    if (c.tick == last.tick)
      tempoMap_.back().microsPerQuarter = c.tempo;  // the later of two changes at one tick wins
    else
      tempoMap_.push_back({c.tick, seconds, c.tempo});
  }
}

// Adds to the point's stored time the ticks since then at its tempo. If tempo 250000 starts at
// tick 960 and 1.0 s, with 480 ticks per quarter, tick 1440 is at 1.0 + 0.5 / 2 = 1.25 s.
double MidiFile::secondsAt(std::uint64_t tick) const {
  // This branch must come first, since the tempo map is empty for SMPTE timing and `it - 1` would
  // have nothing to point at.
  if (ticksPerQuarter_ == 0) {
    const double fps = smpteFps_ == 29 ? 30000.0 / 1001.0 : static_cast<double>(smpteFps_);
    return static_cast<double>(tick) / (fps * smpteTicksPerFrame_);
  }
  // Last tempo point at or before `tick`.
  auto it = std::upper_bound(tempoMap_.begin(), tempoMap_.end(), tick,
                             [](std::uint64_t t, const TempoPoint& p) { return t < p.tick; });
  const TempoPoint& p = *(it - 1);  // tempoMap_[0] is at tick 0
  return p.seconds +
         static_cast<double>(tick - p.tick) * p.microsPerQuarter / (1e6 * ticksPerQuarter_);
}

MidiTimeline MidiFile::timeline() const {
  MidiTimeline out;
  for (std::size_t t = 0; t < tracks_.size(); ++t) {
    for (const auto& e : tracks_[t].events) {
      // Taken before the filter, so a late end-of-track event lengthens the timeline even with no
      // note near it.
      out.endTick = std::max(out.endTick, e.tick);
      if (e.kind != MidiTrackEvent::Kind::Channel) continue;
      out.events.push_back({e.tick, 0.0, static_cast<int>(t), e.status, e.data1, e.data2});
    }
  }
  // Messages at one tick keep track order, and file order within a track; an unstable sort could
  // swap a note-off and the note-on after it.
  std::stable_sort(
      out.events.begin(), out.events.end(),
      [](const TimedMidiEvent& a, const TimedMidiEvent& b) { return a.tick < b.tick; });
  for (auto& e : out.events) e.seconds = secondsAt(e.tick);
  out.endSeconds = secondsAt(out.endTick);
  return out;
}

}  // namespace qnl::host
