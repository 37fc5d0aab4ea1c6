#pragma once

// Builds a Standard MIDI File (format 0 or 1) from events at absolute ticks.
// Used for the demo phrase and for test files.
//
// Events of a track are written in tick order (events at one tick in the
// order they were added) with a status byte on every channel message, and an
// end-of-track event after the track's last event. Bytes are taken as given:
// a caller that adds a malformed message gets a malformed file.

#include <cstdint>
#include <string>
#include <vector>

namespace qnl::host {

class MidiWriter {
 public:
  explicit MidiWriter(int format = 1, int ticksPerQuarter = 480);

  // Adds a track and returns its number (from 0).
  int addTrack();

  // A channel message (status 0x80..0xEF with one or two data bytes).
  void channel(int track, std::uint64_t tick, std::uint8_t status, std::uint8_t data1,
               std::uint8_t data2 = 0);
  void noteOn(int track, std::uint64_t tick, int channel, int note, int velocity);
  void noteOff(int track, std::uint64_t tick, int channel, int note, int velocity = 0);
  void controller(int track, std::uint64_t tick, int channel, int number, int value);
  void programChange(int track, std::uint64_t tick, int channel, int program);
  void channelPressure(int track, std::uint64_t tick, int channel, int value);
  void pitchBend(int track, std::uint64_t tick, int channel, int value14);  // 0..16383, centre 8192
  // A meta event (type below 0x80) with its payload.
  void meta(int track, std::uint64_t tick, std::uint8_t type,
            const std::vector<std::uint8_t>& payload);
  void tempo(int track, std::uint64_t tick, std::uint32_t microsPerQuarter);
  void trackName(int track, std::uint64_t tick, const std::string& name);
  // Places the end-of-track event later than the last event.
  void setTrackEnd(int track, std::uint64_t tick);

  std::vector<std::uint8_t> bytes() const;
  // Writes the file; false with a one-line `error` on failure.
  bool save(const std::string& path, std::string& error) const;

 private:
  struct Event {
    std::uint64_t tick;
    std::vector<std::uint8_t> bytes;  // status or 0xFF type length..., as written after the delta
  };
  struct Track {
    std::vector<Event> events;
    std::uint64_t end = 0;
  };
  void add(int track, std::uint64_t tick, std::vector<std::uint8_t> bytes);

  int format_;
  int ticksPerQuarter_;
  std::vector<Track> tracks_;
};

// Appends a variable-length quantity (7 bits per byte, high bit on all but the last).
void appendVariableLength(std::vector<std::uint8_t>& out, std::uint32_t value);

}  // namespace qnl::host
