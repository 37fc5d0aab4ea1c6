#pragma once

// A small VST 2.x host for tests and the qnl-host tool.
//
//   qnl::host::PluginHost host;                       // answers audioMasterVersion with 2400
//   std::string error;
//   auto plugin = host.load("KestrinVst.so", error);  // dlopen + entry point
//   if (!plugin) { ... error, host.lastLoadStatus() ... }
//   plugin->start(48000.0, 256);                      // open, rate, block size, resume
//   qnl::host::MidiEventList events(64);
//   events.addMidi(17, 0x90, 60, 90);                 // note on at sample 17
//   plugin->processEvents(events);
//   plugin->renderReplacing(256);                     // into the plug-in's own buffers
//   const float* left = plugin->output(0);
//   host.automation();                                // every audioMasterAutomate, in order
//
// PluginHost is the host side: the callback's answers (HostConfig) and what the
// plug-ins told it (automation notices, callback counts). It must outlive the
// plug-ins it loads. Several plug-ins may share one host; their notices go to
// the same log.
//
// LoadedPlugin is one plug-in instance: the library handle and the AEffect
// record, with typed wrappers for the dispatcher opcodes. Its destructor
// suspends the plug-in if it is running, sends effClose and closes the library.
//
// Threads: the recording side of PluginHost is safe for callbacks from any
// number of threads at once and allocates nothing (the automation log is
// preallocated). LoadedPlugin's wrappers add no state of their own, except
// the render buffers (prepareBuffers / render*), which belong to the thread
// that renders. MidiEventList allocates only in its constructor.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VstInterface.h"

namespace qnl::host {

// Which exported symbol LoadedPlugin calls.
enum class EntryPoint {
  Auto,           // VSTPluginMain if exported, else main
  VSTPluginMain,  // only VSTPluginMain
  Main            // only main
};

struct HostConfig {
  // Answer to audioMasterVersion. 0 makes our plug-ins refuse to open.
  intptr_t vstVersion = 2400;
  // Answer to audioMasterCurrentId (the ID of the plug-in being loaded; only
  // shell plug-ins use it).
  intptr_t currentId = 0;
  // Automation notices recorded before further ones are dropped (and counted
  // in automationDropped()).
  std::size_t automationCapacity = std::size_t{1} << 16;
  EntryPoint entryPoint = EntryPoint::Auto;
  // Answers to audioMasterGetSampleRate / audioMasterGetBlockSize until a
  // LoadedPlugin sets others.
  double sampleRate = 44100.0;
  int32_t blockSize = 512;
};

// One audioMasterAutomate call: parameter index and value.
struct AutomationNotice {
  int32_t index = 0;
  float value = 0.0f;
  friend bool operator==(const AutomationNotice&, const AutomationNotice&) = default;
};

enum class LoadStatus {
  Ok,
  CannotOpenLibrary,  // dlopen failed (missing file, not a library, unresolved symbols)
  NoEntryPoint,       // neither VSTPluginMain nor main (or not the one asked for)
  EntryReturnedNull,  // the plug-in refused to be created
  BadMagic            // the record does not start with kEffectMagic
};

// Text a plug-in wrote into a host buffer, with what the host can check about
// the write. The buffer handed to the plug-in is larger than the interface's
// size and filled with a guard pattern, so writes past the size are seen.
struct TextResult {
  std::string text;         // up to the first NUL inside the interface's size
  intptr_t result = 0;      // the dispatcher's return value
  bool terminated = false;  // a NUL lies inside the interface's size
  bool overran = false;     // a byte past the interface's size was written
};

class LoadedPlugin;

class PluginHost {
 public:
  explicit PluginHost(HostConfig config = {});
  ~PluginHost();
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  // Opens the library (RTLD_LOCAL | RTLD_NOW) and calls its entry point with
  // this host's callback. Returns null with a one-line `error` on failure.
  std::unique_ptr<LoadedPlugin> load(const std::string& path, std::string& error);
  LoadStatus lastLoadStatus() const { return lastLoadStatus_; }

  const HostConfig& config() const { return config_; }
  // Changes the answer to audioMasterVersion for later loads (and later calls).
  void setVstVersion(intptr_t version) { vstVersion_.store(version); }

  // Automation notices since construction or the last clearAutomation(), in
  // the order the plug-in made them. Safe while callbacks run; a notice whose
  // recording has not finished yet is left out.
  std::vector<AutomationNotice> automation() const;
  std::size_t automationCount() const;
  std::size_t automationDropped() const { return automationDropped_.load(); }
  // Only while no plug-in calls back (between renders, after joining threads).
  void clearAutomation();

  // Number of callbacks with this audioMaster opcode since construction or
  // resetCallbackCounts() (opcodes 0 to 127; others are counted as 127).
  std::size_t callbackCount(int32_t opcode) const;
  void resetCallbackCounts();
  // Whether a plug-in asked for MIDI (audioMasterWantMidi) since construction.
  bool midiRequested() const { return callbackCount(audioMasterWantMidi) > 0; }

  // The callback every plug-in of this host calls. Public so that a test can
  // hand it to an entry point itself.
  static intptr_t callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                           void* ptr, float opt);

 private:
  friend class LoadedPlugin;
  intptr_t answer(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                  float opt);
  void recordAutomation(int32_t index, float value);

  struct AutomationSlot {
    std::atomic<bool> ready{false};
    int32_t index = 0;
    float value = 0.0f;
  };
  static constexpr std::size_t kCountedOpcodes = 128;
  // The callbackCounts_ entry that counts opcode.
  static std::size_t countSlot(int32_t opcode);

  HostConfig config_;
  std::atomic<intptr_t> vstVersion_;
  std::atomic<double> sampleRate_;
  std::atomic<int32_t> blockSize_;
  std::unique_ptr<AutomationSlot[]> automation_;
  std::atomic<std::size_t> automationNext_{0};
  std::atomic<std::size_t> automationDropped_{0};
  std::atomic<std::size_t> callbackCounts_[kCountedOpcodes];
  LoadStatus lastLoadStatus_ = LoadStatus::Ok;
};

// A preallocated VstEvents list. add*() fail (return false) once `capacity`
// events are in the list; nothing allocates after construction. The list and
// its events stay valid until clear() or destruction, as the interface
// requires them to for the process call that follows processEvents.
class MidiEventList {
 public:
  explicit MidiEventList(std::size_t capacity = 1024);
  ~MidiEventList();
  MidiEventList(const MidiEventList&) = delete;
  MidiEventList& operator=(const MidiEventList&) = delete;

  // A short MIDI message at `deltaFrames` into the coming block.
  bool addMidi(int32_t deltaFrames, uint8_t status, uint8_t data1 = 0, uint8_t data2 = 0);
  // A VstMidiEvent given whole (byteSize and type as the caller set them).
  bool addMidiEvent(const VstMidiEvent& event);
  // A system-exclusive event; `data` must stay valid while the list is used.
  bool addSysEx(int32_t deltaFrames, const char* data, int32_t size);
  // Any 32-byte event record as it stands (for example an unknown type).
  bool addEvent(const VstEvent& event);

  void clear();
  std::size_t size() const { return count_; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return count_ == 0; }

  VstEvents* vstEvents() { return list_; }
  // Entry `i` of the list's pointer array (as the plug-in reads it).
  VstEvent* event(std::size_t i) const;

 private:
  union Slot {
    VstEvent event;
    VstMidiEvent midi;
    VstMidiSysexEvent sysex;
  };
  bool push(const Slot& slot);

  std::size_t capacity_;
  std::size_t count_ = 0;
  std::unique_ptr<Slot[]> slots_;
  std::unique_ptr<std::byte[]> listStorage_;
  VstEvents* list_ = nullptr;
};

class LoadedPlugin {
 public:
  ~LoadedPlugin();
  LoadedPlugin(const LoadedPlugin&) = delete;
  LoadedPlugin& operator=(const LoadedPlugin&) = delete;

  AEffect* effect() const { return effect_; }
  PluginHost& host() const { return host_; }
  const std::string& path() const { return path_; }

  // The record's fields.
  int32_t numPrograms() const { return effect_->numPrograms; }
  int32_t numParams() const { return effect_->numParams; }
  int32_t numInputs() const { return effect_->numInputs; }
  int32_t numOutputs() const { return effect_->numOutputs; }
  int32_t flags() const { return effect_->flags; }
  bool hasFlag(int32_t flag) const { return (effect_->flags & flag) == flag; }
  int32_t uniqueId() const { return effect_->uniqueID; }
  int32_t version() const { return effect_->version; }
  int32_t initialDelay() const { return effect_->initialDelay; }

  // The raw dispatcher.
  intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                    float opt = 0.0f);

  // Life cycle. start() = open(), setSampleRate(), setBlockSize(), resume()
  // and prepareBuffers(blockSize).
  void open();
  void start(double sampleRate, int32_t blockSize);
  void setSampleRate(double sampleRate);
  void setBlockSize(int32_t blockSize);
  void resume();   // effMainsChanged 1
  void suspend();  // effMainsChanged 0
  bool isResumed() const { return resumed_; }
  // Sends effClose; the record is gone afterwards and only the destructor
  // may follow. Called by the destructor when not done before.
  void close();
  bool isClosed() const { return effect_ == nullptr; }

  // Parameters.
  void setParameter(int32_t index, float value);
  float getParameter(int32_t index);
  std::string parameterName(int32_t index);
  std::string parameterLabel(int32_t index);
  std::string parameterDisplay(int32_t index);
  bool canBeAutomated(int32_t index);

  // Programs.
  void setProgram(int32_t program);
  int32_t program();
  std::string programName();
  void setProgramName(const std::string& name);
  // The stored name of program `index`; nullopt when the plug-in returns 0.
  std::optional<std::string> programNameIndexed(int32_t index, int32_t category = -1);

  // Strings and identity.
  std::string effectName();
  std::string vendorString();
  std::string productString();
  intptr_t vendorVersion();
  intptr_t vstVersion();
  intptr_t plugCategory();
  // 1 yes, -1 no, 0 don't know.
  intptr_t canDo(const std::string& what);
  std::optional<VstPinProperties> outputProperties(int32_t index);
  std::optional<VstPinProperties> inputProperties(int32_t index);

  // Text opcodes with overrun checking: `size` is the buffer size the
  // interface gives for that opcode (for example kVstMaxParamStrLen + 1 or
  // kVstMaxProgNameLen); the plug-in gets a larger guarded buffer.
  TextResult text(int32_t opcode, int32_t index, std::size_t size, intptr_t value = 0);

  // MIDI. Returns the dispatcher's result.
  intptr_t processEvents(MidiEventList& events);
  intptr_t processEvents(VstEvents* events);

  // Audio straight through the record; the caller owns the buffers.
  void process(float** inputs, float** outputs, int32_t frames);
  void processReplacing(float** inputs, float** outputs, int32_t frames);

  // Audio through buffers the plug-in object keeps: numInputs() silent input
  // channels and numOutputs() output channels of `maxFrames` each.
  // prepareBuffers allocates; the render calls do not. A render of more frames
  // than prepared returns false and calls nothing.
  void prepareBuffers(int32_t maxFrames);
  int32_t preparedFrames() const { return preparedFrames_; }
  bool renderReplacing(int32_t frames);
  // process() (accumulating) on the current contents of the output buffers.
  bool renderAccumulating(int32_t frames);
  float* output(int32_t channel) { return outputs_[static_cast<std::size_t>(channel)].data(); }
  // Sets every output sample to `value` (to see whether process adds or overwrites).
  void fillOutputs(float value);
  float** outputPointers() { return outputPointers_.data(); }
  float** inputPointers() { return inputPointers_.data(); }

 private:
  friend class PluginHost;
  LoadedPlugin(PluginHost& host, void* library, AEffect* effect, std::string path);

  PluginHost& host_;
  void* library_;
  AEffect* effect_;
  std::string path_;
  bool opened_ = false;
  bool resumed_ = false;
  int32_t preparedFrames_ = 0;
  std::vector<std::vector<float>> inputs_;
  std::vector<std::vector<float>> outputs_;
  std::vector<float*> inputPointers_;
  std::vector<float*> outputPointers_;
};

// Four-character code as text ('Kstx' -> "Kstx"); non-printable bytes as '?'.
std::string fourCCToString(int32_t code);

}  // namespace qnl::host
