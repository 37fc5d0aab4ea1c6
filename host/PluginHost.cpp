/*
 * Loads a VST 2.x library, answers the calls it makes back to the host, and wraps its record so
 * that callers can drive it. Loading finds and runs the entry point, then gives the library and
 * the record to a LoadedPlugin, which refers back to the host, so the host must outlive it. The
 * sample rate and block size live in the host, where callbacks read them, and are updated through
 * the plug-in wrapper. Normal use runs from opening through rate, block size, resuming and buffer
 * preparation to rendering, with a block's events sent ahead of its process call.
 */
#include "PluginHost.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace qnl::host {

namespace {

// The host whose load() is running on this thread: a plug-in calls back from
// inside its entry point before the host has its record (effect is null, or
// the record's `user` field is not yet set).
thread_local PluginHost* tLoadingHost = nullptr;
// Set while this thread is inside a process call, for
// audioMasterGetCurrentProcessLevel.
thread_local bool tInRender = false;

constexpr unsigned char kGuardByte = 0xA5;
constexpr std::size_t kGuardBytes = 64;

// Capacity includes the terminator, so at most capacity - 1 characters are copied and longer text
// is cut. A null destination is left alone.
void copyBounded(void* ptr, const char* text, std::size_t capacity) {
  if (ptr == nullptr || capacity == 0) return;
  auto* out = static_cast<char*>(ptr);
  const std::size_t n = std::min(std::strlen(text), capacity - 1);
  std::memcpy(out, text, n);
  out[n] = '\0';
}

// Puts back the earlier value instead of false, so a nested scope on the same thread does not end
// the outer one early.
struct RenderScope {
  bool previous;
  RenderScope() : previous(tInRender) { tInRender = true; }
  ~RenderScope() { tInRender = previous; }
};

}  // namespace

// ---------------------------------------------------------------------------
// PluginHost

PluginHost::PluginHost(HostConfig config)
    : config_(config),
      vstVersion_(config.vstVersion),
      sampleRate_(config.sampleRate),
      blockSize_(config.blockSize),
      automation_(new AutomationSlot[std::max<std::size_t>(config.automationCapacity, 1)]) {
  // Raised in the same way as the array above, so a requested capacity of 0 gives one slot and the
  // bound in recordAutomation() matches the storage.
  config_.automationCapacity = std::max<std::size_t>(config.automationCapacity, 1);
  for (auto& c : callbackCounts_) c.store(0);
}

PluginHost::~PluginHost() = default;

intptr_t PluginHost::callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                              void* ptr, float opt) {
  PluginHost* host = nullptr;
  // The record's own pointer comes first because it works on whichever thread the plug-in calls
  // from; the thread-local host helps only on the thread that is inside load().
  if (effect != nullptr && effect->user != nullptr) host = static_cast<PluginHost*>(effect->user);
  if (host == nullptr) host = tLoadingHost;
  if (host == nullptr) return 0;  // a call we cannot attribute to any host
  return host->answer(effect, opcode, index, value, ptr, opt);
}

intptr_t PluginHost::answer(AEffect* /*effect*/, int32_t opcode, int32_t index, intptr_t value,
                            void* ptr, float opt) {
  // Counted before the switch, so opcodes that get the default answer are counted too.
  callbackCounts_[countSlot(opcode)].fetch_add(1, std::memory_order_relaxed);

  switch (opcode) {
    case audioMasterAutomate:
      recordAutomation(index, opt);
      return 0;
    case audioMasterVersion:
      return vstVersion_.load();
    case audioMasterCurrentId:
      return config_.currentId;
    case audioMasterWantMidi:
      return 1;
    case audioMasterGetSampleRate:
      // The answer is an integer, so a fractional rate loses its fraction here.
      return static_cast<intptr_t>(sampleRate_.load());
    case audioMasterGetBlockSize:
      return blockSize_.load();
    case audioMasterGetCurrentProcessLevel:
      return tInRender ? 2 : 1;  // 2: real-time audio thread, 1: user thread
    case audioMasterGetAutomationState:
      return 1;  // automation off
    case audioMasterGetVendorString:
      copyBounded(ptr, "Quenlace", kVstMaxVendorStrLen);
      // The result tells the plug-in whether a name was written, and is 0 for a null buffer.
      return ptr != nullptr;
    case audioMasterGetProductString:
      copyBounded(ptr, "qnl-host", kVstMaxProductStrLen);
      return ptr != nullptr;
    case audioMasterGetVendorVersion:
      return 1000;
    case audioMasterCanDo: {
      // `ptr` carries the name of the asked capability. Only the two exact names below are
      // confirmed; others get 0.
      if (ptr == nullptr) return 0;
      const char* what = static_cast<const char*>(ptr);
      return std::strcmp(what, "sendVstEvents") == 0 || std::strcmp(what, "sendVstMidiEvent") == 0
                 ? 1
                 : 0;
    }
    case audioMasterGetLanguage:
      return 1;  // English
    case audioMasterUpdateDisplay:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
      return 1;
    default:
      (void)value;
      return 0;
  }
}

// Takes no lock: fetch_add gives each caller a slot of its own, even when several threads report
// at once. The counter keeps running past the end, so with a capacity of 4 the fifth notice gets i
// = 4 and is only counted as dropped.
void PluginHost::recordAutomation(int32_t index, float value) {
  const std::size_t i = automationNext_.fetch_add(1, std::memory_order_relaxed);
  if (i >= config_.automationCapacity) {
    automationDropped_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  AutomationSlot& s = automation_[i];
  s.index = index;
  s.value = value;
  // The flag is stored last with release order, so a reader that sees it set through its acquire
  // load also sees the index and value.
  s.ready.store(true, std::memory_order_release);
}

std::vector<AutomationNotice> PluginHost::automation() const {
  const std::size_t n = automationCount();
  std::vector<AutomationNotice> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const AutomationSlot& s = automation_[i];
    // A slot can be claimed but not yet filled; such a slot is skipped.
    if (s.ready.load(std::memory_order_acquire)) out.push_back({s.index, s.value});
  }
  return out;
}

std::size_t PluginHost::automationCount() const {
  // The running counter can exceed the capacity, so it is capped before it serves as a number of
  // slots.
  return std::min(automationNext_.load(std::memory_order_acquire), config_.automationCapacity);
}

void PluginHost::clearAutomation() {
  const std::size_t n = automationCount();
  // Flags are lowered before the counter returns to 0. In the other order a newly claimed slot
  // could still show its old notice as ready.
  for (std::size_t i = 0; i < n; ++i) automation_[i].ready.store(false, std::memory_order_relaxed);
  automationDropped_.store(0);
  automationNext_.store(0, std::memory_order_release);
}

// Negative and too large opcodes share the last counter, so asking for one of them returns their
// common total.
std::size_t PluginHost::countSlot(int32_t opcode) {
  return opcode >= 0 && static_cast<std::size_t>(opcode) < kCountedOpcodes
             ? static_cast<std::size_t>(opcode)
             : kCountedOpcodes - 1;
}

std::size_t PluginHost::callbackCount(int32_t opcode) const {
  return callbackCounts_[countSlot(opcode)].load(std::memory_order_relaxed);
}

void PluginHost::resetCallbackCounts() {
  for (auto& c : callbackCounts_) c.store(0);
}

std::unique_ptr<LoadedPlugin> PluginHost::load(const std::string& path, std::string& error) {
  // Checked ahead of dlopen so that a missing path or a directory gets its own plain message.
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) {
    lastLoadStatus_ = LoadStatus::CannotOpenLibrary;
    error = "plug-in '" + path + "' not found";
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    lastLoadStatus_ = LoadStatus::CannotOpenLibrary;
    error = "plug-in '" + path + "' is not a file";
    return nullptr;
  }
  // A name without a slash would be searched on the library path.
  const std::string openPath = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_NOW resolves undefined functions here, so a missing one fails the load instead of a later
  // call. RTLD_LOCAL keeps this library's names from resolving references in libraries loaded
  // afterwards.
  void* library = ::dlopen(openPath.c_str(), RTLD_LOCAL | RTLD_NOW);
  if (library == nullptr) {
    lastLoadStatus_ = LoadStatus::CannotOpenLibrary;
    const char* why = ::dlerror();
    error = "cannot load plug-in '" + path + "': " + (why ? why : "unknown error");
    return nullptr;
  }

  void* symbol = nullptr;
  // A configured entry point restricts the search to that one name; otherwise VSTPluginMain is
  // tried first and main is the fallback.
  if (config_.entryPoint != EntryPoint::Main) symbol = ::dlsym(library, "VSTPluginMain");
  if (symbol == nullptr && config_.entryPoint != EntryPoint::VSTPluginMain)
    symbol = ::dlsym(library, "main");
  if (symbol == nullptr) {
    ::dlclose(library);
    lastLoadStatus_ = LoadStatus::NoEntryPoint;
    error =
        "'" + path + "' is not a VST 2.x plug-in (no " +
        (config_.entryPoint == EntryPoint::Main            ? std::string("main")
         : config_.entryPoint == EntryPoint::VSTPluginMain ? std::string("VSTPluginMain")
                                                           : std::string("VSTPluginMain or main")) +
        " entry point)";
    return nullptr;
  }
  auto entry = reinterpret_cast<VstPluginMainProc>(symbol);

  // The earlier value is restored after the call, so a load() started from within another
  // plug-in's entry point does not disturb the outer one.
  PluginHost* previous = tLoadingHost;
  tLoadingHost = this;
  AEffect* effect = entry(&PluginHost::callback);
  tLoadingHost = previous;

  if (effect == nullptr) {
    ::dlclose(library);
    lastLoadStatus_ = LoadStatus::EntryReturnedNull;
    error = "plug-in '" + path + "' refused to open (its entry point returned no record)";
    return nullptr;
  }
  if (effect->magic != kEffectMagic) {
    // Not a record we know how to close; the library stays loaded.
    lastLoadStatus_ = LoadStatus::BadMagic;
    error = "plug-in '" + path + "' returned a record without the VST magic number";
    return nullptr;
  }
  // From here on callbacks find the host through the record, after the thread-local pointer has
  // been reset.
  effect->user = this;
  lastLoadStatus_ = LoadStatus::Ok;
  return std::unique_ptr<LoadedPlugin>(new LoadedPlugin(*this, library, effect, path));
}

// ---------------------------------------------------------------------------
// MidiEventList

MidiEventList::MidiEventList(std::size_t capacity)
    : capacity_(capacity),
      slots_(new Slot[std::max<std::size_t>(capacity, 1)]),
      listStorage_(new std::byte[offsetof(VstEvents, events) +
                                 std::max<std::size_t>(capacity, 2) * sizeof(VstEvent*)]) {
  // The list header and its pointer array share this one block, which has room for at least two
  // pointers even when the capacity is smaller.
  list_ = new (listStorage_.get()) VstEvents{};
  clear();
}

MidiEventList::~MidiEventList() = default;

// Copies the event into a slot allocated by the constructor, so nothing is allocated and the
// stored pointer stays valid as more events arrive. A full list returns false and is unchanged.
bool MidiEventList::push(const Slot& slot) {
  if (count_ >= capacity_) return false;
  slots_[count_] = slot;
  // The pointer array is reached through its offset because it may run to `capacity` entries,
  // beyond the length the struct declares.
  auto** pointers = reinterpret_cast<VstEvent**>(listStorage_.get() + offsetof(VstEvents, events));
  pointers[count_] = &slots_[count_].event;
  ++count_;
  list_->numEvents = static_cast<int32_t>(count_);
  return true;
}

bool MidiEventList::addMidi(int32_t deltaFrames, uint8_t status, uint8_t data1, uint8_t data2) {
  // Zero initialisation covers the fields not set below.
  VstMidiEvent e{};
  e.type = kVstMidiType;
  e.byteSize = sizeof(VstMidiEvent);
  e.deltaFrames = deltaFrames;
  e.midiData[0] = static_cast<char>(status);
  e.midiData[1] = static_cast<char>(data1);
  e.midiData[2] = static_cast<char>(data2);
  return addMidiEvent(e);
}

bool MidiEventList::addMidiEvent(const VstMidiEvent& event) {
  Slot s;
  // Cleared first so that the bytes the event does not cover are zero when the plug-in reads the
  // slot.
  s.sysex = {};
  s.midi = event;
  return push(s);
}

bool MidiEventList::addSysEx(int32_t deltaFrames, const char* data, int32_t size) {
  Slot s;
  s.sysex = {};
  s.sysex.type = kVstSysExType;
  s.sysex.byteSize = sizeof(VstMidiSysexEvent);
  s.sysex.deltaFrames = deltaFrames;
  s.sysex.dumpBytes = size;
  // Only the pointer is stored. The caller must keep the dump alive and unchanged until the
  // plug-in has finished with the list.
  s.sysex.sysexDump = const_cast<char*>(data);
  return push(s);
}

bool MidiEventList::addEvent(const VstEvent& event) {
  Slot s;
  s.sysex = {};
  // Copies just the generic VstEvent part; data that a larger event type keeps behind it does not
  // come along.
  s.event = event;
  return push(s);
}

VstEvent* MidiEventList::event(std::size_t i) const {
  if (i >= count_) return nullptr;
  return reinterpret_cast<VstEvent* const*>(listStorage_.get() + offsetof(VstEvents, events))[i];
}

// Resets only the counts. Slots and pointers are overwritten by later pushes, so one list can
// serve block after block without allocating.
void MidiEventList::clear() {
  count_ = 0;
  list_->numEvents = 0;
  list_->reserved = 0;
}

// ---------------------------------------------------------------------------
// LoadedPlugin

LoadedPlugin::LoadedPlugin(PluginHost& host, void* library, AEffect* effect, std::string path)
    : host_(host), library_(library), effect_(effect), path_(std::move(path)) {}

LoadedPlugin::~LoadedPlugin() {
  // The effect must be closed while its code is still mapped, so this comes before dlclose.
  close();
  if (library_ != nullptr) ::dlclose(library_);
}

intptr_t LoadedPlugin::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                float opt) {
  // After close() the record is null and each opcode call returns 0, so the wrappers built on this
  // need no check of their own.
  if (effect_ == nullptr || effect_->dispatcher == nullptr) return 0;
  return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void LoadedPlugin::open() {
  dispatch(effOpen);
  opened_ = true;
}

void LoadedPlugin::start(double sampleRate, int32_t blockSize) {
  // Opens only when that has not happened yet, so a caller may call open() first, for instance to
  // read names, and then start().
  if (!opened_) open();
  setSampleRate(sampleRate);
  setBlockSize(blockSize);
  resume();
  // Comes last so that the buffers follow the channel counts the record shows after opening and
  // resuming.
  prepareBuffers(blockSize);
}

void LoadedPlugin::setSampleRate(double sampleRate) {
  // Stored in the host before the plug-in is told, so a plug-in that asks for the rate while
  // handling this opcode gets the new one. setBlockSize() keeps the same order.
  host_.sampleRate_.store(sampleRate);
  dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
}

void LoadedPlugin::setBlockSize(int32_t blockSize) {
  host_.blockSize_.store(blockSize);
  dispatch(effSetBlockSize, 0, blockSize);
}

void LoadedPlugin::resume() {
  dispatch(effMainsChanged, 0, 1);
  resumed_ = true;
}

void LoadedPlugin::suspend() {
  dispatch(effMainsChanged, 0, 0);
  resumed_ = false;
}

void LoadedPlugin::close() {
  if (effect_ == nullptr) return;
  // A running plug-in is switched off before it is closed.
  if (resumed_) suspend();
  dispatch(effClose);
  // The record belongs to the plug-in and is gone after effClose. Clearing the pointer also makes
  // a second close(), such as the destructor's, do nothing.
  effect_ = nullptr;
}

void LoadedPlugin::setParameter(int32_t index, float value) {
  if (effect_ != nullptr && effect_->setParameter != nullptr)
    effect_->setParameter(effect_, index, value);
}

float LoadedPlugin::getParameter(int32_t index) {
  // 0.0f stands both for a real zero and for a plug-in that is closed or has no getter.
  if (effect_ == nullptr || effect_->getParameter == nullptr) return 0.0f;
  return effect_->getParameter(effect_, index);
}

// Fetches a string from a plug-in that is given no buffer size. The buffer has `size` usable bytes
// followed by guard bytes, and the result reports a missing terminator and writes beyond the limit
// separately.
TextResult LoadedPlugin::text(int32_t opcode, int32_t index, std::size_t size, intptr_t value) {
  // Filling the usable part with the guard value too means an untouched buffer shows up as
  // unterminated, not as an empty string.
  std::vector<char> buffer(size + kGuardBytes, static_cast<char>(kGuardByte));
  TextResult r;
  r.result = dispatch(opcode, index, value, buffer.data());
  const char* begin = buffer.data();
  const char* end = begin + size;
  // The search stops at `size`, so unterminated text is returned as exactly `size` characters,
  // without guard bytes.
  const char* nul = std::find(begin, end, '\0');
  r.terminated = nul != end;
  r.text.assign(begin, nul);
  // With a size of 8, ten characters and a terminator reach indices 8 to 10 and change the guard
  // there.
  for (std::size_t i = size; i < buffer.size(); ++i)
    if (static_cast<unsigned char>(buffer[i]) != kGuardByte) r.overran = true;
  return r;
}

std::string LoadedPlugin::parameterName(int32_t index) {
  return text(effGetParamName, index, kVstParamStrCapacity).text;
}

std::string LoadedPlugin::parameterLabel(int32_t index) {
  return text(effGetParamLabel, index, kVstParamStrCapacity).text;
}

std::string LoadedPlugin::parameterDisplay(int32_t index) {
  return text(effGetParamDisplay, index, kVstParamStrCapacity).text;
}

bool LoadedPlugin::canBeAutomated(int32_t index) {
  return dispatch(effCanBeAutomated, index) != 0;
}

void LoadedPlugin::setProgram(int32_t program) {
  dispatch(effSetProgram, 0, program);
}

int32_t LoadedPlugin::program() {
  return static_cast<int32_t>(dispatch(effGetProgram));
}

std::string LoadedPlugin::programName() {
  return text(effGetProgramName, 0, kVstProgNameCapacity).text;
}

void LoadedPlugin::setProgramName(const std::string& name) {
  // The opcode takes a non-const pointer, hence the cast; the text is valid only for the duration
  // of the call.
  dispatch(effSetProgramName, 0, 0, const_cast<char*>(name.c_str()));
}

std::optional<std::string> LoadedPlugin::programNameIndexed(int32_t index, int32_t category) {
  TextResult r = text(effGetProgramNameIndexed, index, kVstProgNameCapacity, category);
  // A zero result means the plug-in gave no name, which is kept apart from a name that is empty.
  if (r.result == 0) return std::nullopt;
  return r.text;
}

std::string LoadedPlugin::effectName() {
  return text(effGetEffectName, 0, kVstEffectNameCapacity).text;
}
std::string LoadedPlugin::vendorString() {
  return text(effGetVendorString, 0, kVstVendorStrCapacity).text;
}
std::string LoadedPlugin::productString() {
  return text(effGetProductString, 0, kVstProductStrCapacity).text;
}
intptr_t LoadedPlugin::vendorVersion() {
  return dispatch(effGetVendorVersion);
}
intptr_t LoadedPlugin::vstVersion() {
  return dispatch(effGetVstVersion);
}
intptr_t LoadedPlugin::plugCategory() {
  return dispatch(effGetPlugCategory);
}

// Hands back the raw answer; by VST convention 1 is yes, -1 is no and 0 is unknown. A closed
// plug-in also yields 0.
intptr_t LoadedPlugin::canDo(const std::string& what) {
  return dispatch(effCanDo, 0, 0, const_cast<char*>(what.c_str()));
}

std::optional<VstPinProperties> LoadedPlugin::outputProperties(int32_t index) {
  // Starts zeroed, so fields the plug-in leaves unset read as 0.
  VstPinProperties p{};
  if (dispatch(effGetOutputProperties, index, 0, &p) == 0) return std::nullopt;
  return p;
}

std::optional<VstPinProperties> LoadedPlugin::inputProperties(int32_t index) {
  VstPinProperties p{};
  if (dispatch(effGetInputProperties, index, 0, &p) == 0) return std::nullopt;
  return p;
}

intptr_t LoadedPlugin::processEvents(MidiEventList& events) {
  return processEvents(events.vstEvents());
}

intptr_t LoadedPlugin::processEvents(VstEvents* events) {
  // Covers event delivery as well as rendering, so a plug-in asking for the process level here is
  // told it is on the audio thread.
  RenderScope scope;
  return dispatch(effProcessEvents, 0, 0, events);
}

// The accumulating call: the plug-in adds its signal to what the outputs already hold, whereas
// processReplacing() overwrites them.
void LoadedPlugin::process(float** inputs, float** outputs, int32_t frames) {
  if (effect_ == nullptr || effect_->process == nullptr) return;
  RenderScope scope;
  effect_->process(effect_, inputs, outputs, frames);
}

void LoadedPlugin::processReplacing(float** inputs, float** outputs, int32_t frames) {
  if (effect_ == nullptr || effect_->processReplacing == nullptr) return;
  RenderScope scope;
  effect_->processReplacing(effect_, inputs, outputs, frames);
}

void LoadedPlugin::prepareBuffers(int32_t maxFrames) {
  // At least one frame and one channel per side are allocated, so an instrument without inputs
  // still gets a valid pointer to a silent buffer.
  maxFrames = std::max<int32_t>(maxFrames, 1);
  const std::size_t frames = static_cast<std::size_t>(maxFrames);
  const std::size_t ins =
      static_cast<std::size_t>(std::max<int32_t>(effect_ ? effect_->numInputs : 0, 1));
  const std::size_t outs =
      static_cast<std::size_t>(std::max<int32_t>(effect_ ? effect_->numOutputs : 0, 1));
  inputs_.assign(ins, std::vector<float>(frames, 0.0f));
  outputs_.assign(outs, std::vector<float>(frames, 0.0f));
  inputPointers_.resize(ins);
  outputPointers_.resize(outs);
  // Taken after the assignments above, which may move the samples. Pointers obtained before a new
  // prepareBuffers() call must not be reused.
  for (std::size_t c = 0; c < ins; ++c) inputPointers_[c] = inputs_[c].data();
  for (std::size_t c = 0; c < outs; ++c) outputPointers_[c] = outputs_[c].data();
  preparedFrames_ = maxFrames;
}

bool LoadedPlugin::renderReplacing(int32_t frames) {
  // A block longer than the prepared size is refused, since the plug-in would write past the
  // buffers. Zero frames is accepted.
  if (effect_ == nullptr || effect_->processReplacing == nullptr || frames < 0 ||
      frames > preparedFrames_)
    return false;
  processReplacing(inputPointers_.data(), outputPointers_.data(), frames);
  return true;
}

bool LoadedPlugin::renderAccumulating(int32_t frames) {
  if (effect_ == nullptr || effect_->process == nullptr || frames < 0 || frames > preparedFrames_)
    return false;
  // The outputs are not cleared first, so repeated calls add up unless fillOutputs(0) runs in
  // between.
  process(inputPointers_.data(), outputPointers_.data(), frames);
  return true;
}

void LoadedPlugin::fillOutputs(float value) {
  // Fills the whole prepared length, not just the frames rendered last.
  for (auto& channel : outputs_) std::fill(channel.begin(), channel.end(), value);
}

// Reads the code from its highest byte down: 0x56737450 gives "VstP". Bytes outside printable
// ASCII stay as '?', so the result is always four characters long.
std::string fourCCToString(int32_t code) {
  std::string s(4, '?');
  const auto u = static_cast<uint32_t>(code);
  for (int i = 0; i < 4; ++i) {
    const auto c = static_cast<unsigned char>((u >> (24 - 8 * i)) & 0xFFu);
    if (c >= 0x20 && c < 0x7F) s[static_cast<std::size_t>(i)] = static_cast<char>(c);
  }
  return s;
}

}  // namespace qnl::host
