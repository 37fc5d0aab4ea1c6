/*
 * Collects MIDI messages per track as ready-made byte strings and turns them into a Standard MIDI
 * File image. The note, controller and similar helpers build a channel message, the tempo and name
 * helpers a meta event, and both routes end in one append that also moves the track's end forward.
 * Sorting and delta times wait until the image is built, so events may be added in any tick order,
 * but a track must exist before its number is used. Saving builds the whole image in memory before
 * it opens the file.
 */
#include "MidiWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qnl::host {

void appendVariableLength(std::vector<std::uint8_t>& out, std::uint32_t value) {
  // Five groups of 7 bits cover all 32 bits of the value. They are collected lowest first and
  // written in reverse: 480 gives 0x60 then 0x03 and goes out as 0x83 0x60.
  std::uint8_t groups[5];
  int n = 0;
  // The body runs at least once, so zero still produces its single 0x00 byte.
  do {
    groups[n++] = static_cast<std::uint8_t>(value & 0x7Fu);
    value >>= 7;
  } while (value != 0 && n < 5);
  while (n > 1) out.push_back(static_cast<std::uint8_t>(groups[--n] | 0x80u));
  out.push_back(groups[0]);
}

namespace {
void appendU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFFu));
}
void appendU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v & 0xFFu));
}
// Clamps instead of masking, so 130 becomes 127 and not 2; a data byte with its high bit set would
// be read as a status byte.
std::uint8_t byte7(int v) {
  return static_cast<std::uint8_t>(std::clamp(v, 0, 127));
}
// Wraps instead of clamping: channel 16 lands on channel 0, and the status nibble stays untouched.
std::uint8_t channelBits(int channel) {
  return static_cast<std::uint8_t>(channel & 0x0F);
}
}  // namespace

MidiWriter::MidiWriter(int format, int ticksPerQuarter)
    : format_(format), ticksPerQuarter_(ticksPerQuarter) {}

int MidiWriter::addTrack() {
  tracks_.emplace_back();
  return static_cast<int>(tracks_.size()) - 1;
}

void MidiWriter::add(int track, std::uint64_t tick, std::vector<std::uint8_t> bytes) {
  // An unknown track number throws std::out_of_range; a negative one does too, because the cast
  // makes it huge.
  Track& t = tracks_.at(static_cast<std::size_t>(track));
  t.events.push_back({tick, std::move(bytes)});
  // The end never falls below an event's tick, which keeps the last delta in bytes() from going
  // negative.
  t.end = std::max(t.end, tick);
}

void MidiWriter::channel(int track, std::uint64_t tick, std::uint8_t status, std::uint8_t data1,
                         std::uint8_t data2) {
  // Program change and channel pressure carry one data byte. Writing data2 for them would make a
  // reader take it for the next delta time.
  const std::uint8_t type = status & 0xF0u;
  if (type == 0xC0 || type == 0xD0)
    add(track, tick, {status, data1});
  else
    add(track, tick, {status, data1, data2});
}

void MidiWriter::noteOn(int track, std::uint64_t tick, int ch, int note, int velocity) {
  channel(track, tick, static_cast<std::uint8_t>(0x90 | channelBits(ch)), byte7(note),
          byte7(velocity));
}
void MidiWriter::noteOff(int track, std::uint64_t tick, int ch, int note, int velocity) {
  channel(track, tick, static_cast<std::uint8_t>(0x80 | channelBits(ch)), byte7(note),
          byte7(velocity));
}
void MidiWriter::controller(int track, std::uint64_t tick, int ch, int number, int value) {
  channel(track, tick, static_cast<std::uint8_t>(0xB0 | channelBits(ch)), byte7(number),
          byte7(value));
}
void MidiWriter::programChange(int track, std::uint64_t tick, int ch, int program) {
  channel(track, tick, static_cast<std::uint8_t>(0xC0 | channelBits(ch)), byte7(program));
}
void MidiWriter::channelPressure(int track, std::uint64_t tick, int ch, int value) {
  channel(track, tick, static_cast<std::uint8_t>(0xD0 | channelBits(ch)), byte7(value));
}
void MidiWriter::pitchBend(int track, std::uint64_t tick, int ch, int value14) {
  // The 14 bits are split into two 7-bit data bytes, low part first: the centre 8192 becomes 0x00
  // 0x40.
  const int v = std::clamp(value14, 0, 16383);
  channel(track, tick, static_cast<std::uint8_t>(0xE0 | channelBits(ch)),
          static_cast<std::uint8_t>(v & 0x7F), static_cast<std::uint8_t>(v >> 7));
}

void MidiWriter::meta(int track, std::uint64_t tick, std::uint8_t type,
                      const std::vector<std::uint8_t>& payload) {
  std::vector<std::uint8_t> b{0xFF, type};
  appendVariableLength(b, static_cast<std::uint32_t>(payload.size()));
  b.insert(b.end(), payload.begin(), payload.end());
  add(track, tick, std::move(b));
}

void MidiWriter::tempo(int track, std::uint64_t tick, std::uint32_t us) {
  // Three bytes, highest first: 500000 is stored as 07 A1 20. Bits above the 24th are dropped.
  meta(track, tick, 0x51,
       {static_cast<std::uint8_t>((us >> 16) & 0xFFu), static_cast<std::uint8_t>((us >> 8) & 0xFFu),
        static_cast<std::uint8_t>(us & 0xFFu)});
}

void MidiWriter::trackName(int track, std::uint64_t tick, const std::string& name) {
  meta(track, tick, 0x03, std::vector<std::uint8_t>(name.begin(), name.end()));
}

void MidiWriter::setTrackEnd(int track, std::uint64_t tick) {
  Track& t = tracks_.at(static_cast<std::size_t>(track));
  t.end = std::max(t.end, tick);
}

std::vector<std::uint8_t> MidiWriter::bytes() const {
  std::vector<std::uint8_t> out{'M', 'T', 'h', 'd'};
  // The header's length covers the three 16-bit fields that follow it.
  appendU32(out, 6);
  appendU16(out, static_cast<std::uint16_t>(format_));
  appendU16(out, static_cast<std::uint16_t>(tracks_.size()));
  appendU16(out, static_cast<std::uint16_t>(ticksPerQuarter_));
  for (const Track& t : tracks_) {
    std::vector<const Event*> order;
    for (const Event& e : t.events) order.push_back(&e);
    // Sorting pointers leaves the stored events alone in this const method, and stability keeps
    // events of one tick in the order they were added.
    std::stable_sort(order.begin(), order.end(),
                     [](const Event* a, const Event* b) { return a->tick < b->tick; });
    std::vector<std::uint8_t> data;
    std::uint64_t now = 0;
    for (const Event* e : order) {
      // Each delta counts from the event before it: ticks 0, 480, 480 are written as 0, 480, 0.
      appendVariableLength(data, static_cast<std::uint32_t>(e->tick - now));
      now = e->tick;
      data.insert(data.end(), e->bytes.begin(), e->bytes.end());
    }
    appendVariableLength(data, static_cast<std::uint32_t>(t.end - now));
    data.insert(data.end(), {0xFF, 0x2F, 0x00});
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    // The chunk length precedes the data, so the track is built in its own buffer first.
    appendU32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
  }
  return out;
}

bool MidiWriter::save(const std::string& path, std::string& error) const {
  const std::vector<std::uint8_t> data = bytes();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed write.
  // The file is closed even after a short write.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    error = "cannot write '" + path + "'";
    // A partly written file is removed rather than left behind looking complete.
    std::remove(path.c_str());
    return false;
  }
  return true;
}

}  // namespace qnl::host
