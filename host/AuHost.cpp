/*
 * Loads a plug-in bundle, opens the components its property list declares, and drives them through
 * Component Manager and Audio Unit calls. Control runs in one direction: AuBundle registers
 * components, AuInstance opens one of them as a unit, and AuView opens a view component for that
 * unit. Each open function returns an owning pointer, or nullptr with an error text. Before
 * rendering, the slice size must be settled and the unit initialised, which start does in the
 * needed order. MIDI events are queued on the unit with offsets, and the next render call produces
 * the slice they belong to.
 */
#include "AuHost.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "ParameterListeners.h"

namespace qnl::host {

namespace {

// Far outside the -1 to 1 range of ordinary audio, so a sample the unit left alone cannot be
// mistaken for silence or signal.
constexpr float kUnwritten = -12345.0f;

std::string statusText(OSStatus s) {
  return "status " + std::to_string(s);
}

// Looks up a text value. A missing key and a value of another type both give nullptr, so callers
// test once for either case.
const char* dictString(CFDictionaryRef d, const char* key) {
  const auto v = static_cast<CFStringRef>(CFDictionaryGetValue(d, CFSTR(key)));
  if (v == nullptr || CFGetTypeID(v) != CFStringGetTypeID()) return nullptr;
  return QnlCFStringText(v);
}

}  // namespace

std::string osTypeToString(OSType t) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) {
    // The first character sits in the top byte: the shifts are 24, 16, 8 and 0, so 0x61756D75
    // reads as 'a', 'u', 'm', 'u'.
    const char c = static_cast<char>((t >> (24 - 8 * i)) & 0xFF);
    // Bytes outside printable ASCII become '?', which keeps output readable but means such a code
    // cannot be turned back into its number. A byte of 0x80 or more fails this test whether char
    // is signed or not.
    s[static_cast<std::size_t>(i)] = (c >= 32 && c < 127) ? c : '?';
  }
  return s;
}

std::optional<OSType> osTypeFromString(const std::string& text) {
  if (text.size() != 4) return std::nullopt;
  return qnlFourCC(text[0], text[1], text[2], text[3]);
}

// Bundles.

std::unique_ptr<AuBundle> AuBundle::open(const std::string& path, std::string& error) {
  CFBundleRef bundle = QnlCFBundleOpen(path.c_str());
  if (bundle == nullptr) {
    error = "'" + path + "' is not a bundle (no readable Contents/Info.plist with an identifier)";
    return nullptr;
  }
  CFDictionaryRef info = CFBundleGetInfoDictionary(bundle);
  const char* exe = dictString(info, "CFBundleExecutable");
  // A slash is refused so that the name stays a plain file name directly inside Contents/Linux.
  if (exe == nullptr || *exe == '\0' || std::string(exe).find('/') != std::string::npos) {
    error = "bundle '" + path + "' names no executable";
    return nullptr;
  }
  const std::string modulePath = std::string(QnlCFBundlePath(bundle)) + "/Contents/Linux/" + exe;
  // RTLD_NOW makes an unresolved symbol fail here, with a message, and not at some later call.
  // RTLD_LOCAL keeps the module's symbols from satisfying those of modules loaded afterwards.
  void* module = ::dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = ::dlerror();
    error = "cannot load '" + modulePath + "': " + (why != nullptr ? why : "unknown error");
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not reach it.
  std::unique_ptr<AuBundle> b(new AuBundle());
  b->module_ = module;
  b->bundle_ = bundle;
  b->identifier_ = QnlCFStringText(CFBundleGetIdentifier(bundle));

  const auto list = static_cast<CFArrayRef>(CFDictionaryGetValue(info, CFSTR("AudioComponents")));
  // The list comes from a file on disk, so its type is checked before it is used as an array.
  if (list == nullptr || CFGetTypeID(list) != CFArrayGetTypeID() || CFArrayGetCount(list) == 0) {
    error = "bundle '" + path + "' declares no components";
    return nullptr;
  }
  for (CFIndex i = 0; i < CFArrayGetCount(list); ++i) {
    const auto c = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(list, i));
    if (CFGetTypeID(c) != CFDictionaryGetTypeID()) {
      error = "bundle '" + path + "': component " + std::to_string(i) + " is not a dictionary";
      return nullptr;
    }
    const char* type = dictString(c, "type");
    const char* subtype = dictString(c, "subtype");
    const char* maker = dictString(c, "manufacturer");
    const char* entry = dictString(c, "factoryFunction");
    const char* name = dictString(c, "name");
    const auto t = osTypeFromString(type != nullptr ? type : "");
    const auto s = osTypeFromString(subtype != nullptr ? subtype : "");
    const auto m = osTypeFromString(maker != nullptr ? maker : "");
    // A code that is not exactly four bytes long came back as nullopt and stops the load. The name
    // is not tested here because it is optional.
    if (!t || !s || !m || entry == nullptr) {
      error = "bundle '" + path + "': component " + std::to_string(i) +
              " needs type, subtype, manufacturer and factoryFunction";
      return nullptr;
    }
    // Stays 0 when the version is absent or is not a number.
    SInt32 version = 0;
    const auto v = static_cast<CFNumberRef>(CFDictionaryGetValue(c, CFSTR("version")));
    if (v != nullptr && CFGetTypeID(v) == CFNumberGetTypeID())
      CFNumberGetValue(v, kCFNumberSInt32Type, &version);
    // The property list gives the entry point by name, so the module must export exactly that
    // symbol.
    void* symbol = ::dlsym(module, entry);
    if (symbol == nullptr) {
      error = "bundle '" + path + "': the module has no entry '" + entry + "'";
      return nullptr;
    }
    const ComponentDescription desc{*t, *s, *m, 0, 0};
    Component comp =
        RegisterComponentRoutine(desc, reinterpret_cast<ComponentRoutine>(symbol),
                                 name != nullptr ? name : "", static_cast<UInt32>(version), bundle);
    b->components_.push_back(comp);
  }
  return b;
}

// Does not unload the module: the registry still holds routines that point into it, and they would
// dangle after a dlclose.
AuBundle::~AuBundle() = default;

// Searches just this bundle's components, not the whole registry. The type has to match exactly,
// while a subtype or maker of 0 matches anything.
Component AuBundle::find(const ComponentDescription& want) const {
  for (Component c : components_) {
    ComponentDescription d{};
    if (GetComponentInfo(c, &d, nullptr, nullptr) != noErr) continue;
    if (d.componentType == want.componentType &&
        (want.componentSubType == 0 || d.componentSubType == want.componentSubType) &&
        (want.componentManufacturer == 0 || d.componentManufacturer == want.componentManufacturer))
      return c;
  }
  return nullptr;
}

Component AuBundle::instrument() const {
  return find({kAudioUnitType_MusicDevice, 0, 0, 0, 0});
}

// Instances.

std::unique_ptr<AuInstance> AuInstance::open(Component component, std::string& error,
                                             OSStatus* status) {
  AudioUnit unit = nullptr;
  const OSStatus r = OpenAComponent(component, &unit);
  // Written before the test, so the caller gets the status on success as well as on failure.
  if (status != nullptr) *status = r;
  if (r != noErr) {
    error = "cannot open the component: " + statusText(r);
    return nullptr;
  }
  std::unique_ptr<AuInstance> i(new AuInstance());
  i->component_ = component;
  i->unit_ = unit;
  return i;
}

// Uninitialises first, since the handle is gone once the component is closed.
AuInstance::~AuInstance() {
  if (unit_ != nullptr) {
    AudioUnitUninitialize(unit_);
    CloseComponent(unit_);
  }
}

OSStatus AuInstance::setSampleRate(double rate) {
  return AudioUnitSetProperty(unit_, kAudioUnitProperty_SampleRate, kAudioUnitScope_Output, 0,
                              &rate, sizeof rate);
}

OSStatus AuInstance::setMaximumFramesPerSlice(UInt32 frames) {
  const OSStatus r = AudioUnitSetProperty(unit_, kAudioUnitProperty_MaximumFramesPerSlice,
                                          kAudioUnitScope_Global, 0, &frames, sizeof frames);
  // Recorded on success alone, so bufferFrames_ keeps the last size the unit accepted.
  if (r == noErr) bufferFrames_ = frames;
  return r;
}

OSStatus AuInstance::initialize() {
  // No size was set through this object, so the unit is asked for its own, and render can then
  // size its buffers to match. If the query fails the value stays 0 and render goes by the frame
  // count of each call.
  if (bufferFrames_ == 0) {
    UInt32 frames = 0;
    UInt32 size = sizeof frames;
    if (AudioUnitGetProperty(unit_, kAudioUnitProperty_MaximumFramesPerSlice,
                             kAudioUnitScope_Global, 0, &frames, &size) == noErr)
      bufferFrames_ = frames;
  }
  return AudioUnitInitialize(unit_);
}

OSStatus AuInstance::uninitialize() {
  return AudioUnitUninitialize(unit_);
}

OSStatus AuInstance::reset() {
  return AudioUnitReset(unit_, kAudioUnitScope_Global, 0);
}

// Stops at the first failing step and returns its status. Rate and slice size go first so that the
// unit knows both when it initialises and can allocate for them.
OSStatus AuInstance::start(double rate, UInt32 maxFrames) {
  OSStatus r = setSampleRate(rate);
  if (r != noErr) return r;
  r = setMaximumFramesPerSlice(maxFrames);
  if (r != noErr) return r;
  return initialize();
}

UInt32 AuInstance::version() const {
  return static_cast<UInt32>(GetComponentVersion(unit_));
}

OSStatus AuInstance::setParameter(AudioUnitParameterID id, float value, AudioUnitScope scope,
                                  UInt32 element) {
  // The Audio Unit call takes scope and element before the value, unlike this method. The final 0
  // is the frame offset, so the change applies from the start of a slice.
  return AudioUnitSetParameter(unit_, id, scope, element, value, 0);
}

std::optional<float> AuInstance::parameter(AudioUnitParameterID id, AudioUnitScope scope) const {
  float v = 0.0f;
  if (AudioUnitGetParameter(unit_, id, scope, 0, &v) != noErr) return std::nullopt;
  return v;
}

std::vector<AudioUnitParameterID> AuInstance::parameterList() const {
  UInt32 size = 0;
  Boolean writable = false;
  if (AudioUnitGetPropertyInfo(unit_, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0,
                               &size, &writable) != noErr)
    return {};
  // The first call gave the size in bytes; with four-byte ids, 12 bytes make room for 3.
  std::vector<AudioUnitParameterID> ids(size / sizeof(AudioUnitParameterID));
  if (ids.empty()) return ids;
  if (AudioUnitGetProperty(unit_, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0,
                           ids.data(), &size) != noErr)
    return {};
  // The second call may report fewer bytes than were offered, so the list is cut to what was
  // really written.
  ids.resize(size / sizeof(AudioUnitParameterID));
  return ids;
}

OSStatus AuInstance::parameterInfo(AudioUnitParameterID id, AudioUnitParameterInfo& info,
                                   AudioUnitScope scope) const {
  // Zeroed first, so a caller that ignores the status does not read leftovers from an earlier
  // parameter.
  info = {};
  UInt32 size = sizeof info;
  // For this property the parameter id travels in the element argument.
  return AudioUnitGetProperty(unit_, kAudioUnitProperty_ParameterInfo, scope, id, &info, &size);
}

OSStatus AuInstance::valueStrings(AudioUnitParameterID id, std::vector<std::string>& out,
                                  AudioUnitScope scope) const {
  out.clear();
  CFArrayRef strings = nullptr;
  UInt32 size = sizeof strings;
  const OSStatus r = AudioUnitGetProperty(unit_, kAudioUnitProperty_ParameterValueStrings, scope,
                                          id, &strings, &size);
  if (r != noErr) return r;
  for (CFIndex i = 0; i < CFArrayGetCount(strings); ++i)
    out.emplace_back(QnlCFStringText(static_cast<CFStringRef>(CFArrayGetValueAtIndex(strings, i))));
  // The caller owns the array this property returns. The texts were copied into std::string above,
  // so they outlive it.
  CFRelease(strings);
  return noErr;
}

std::string AuInstance::valueText(AudioUnitParameterID id) const {
  const auto v = parameter(id);
  if (!v) return "";
  std::vector<std::string> strings;
  if (valueStrings(id, strings) == noErr && std::isfinite(*v)) {
    // The value is used as an index rounded down: 2.7 picks the third string. A negative, too
    // large or non-finite value falls through to the number form.
    const double index = std::floor(*v);
    if (index >= 0 && index < static_cast<double>(strings.size()))
      return strings[static_cast<std::size_t>(index)];
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(*v));
  return text;
}

OSStatus AuInstance::midi(uint8_t status, uint8_t data1, uint8_t data2, UInt32 offset) {
  return MusicDeviceMIDIEvent(unit_, status, data1, data2, offset);
}

OSStatus AuInstance::render(UInt32 frames, UInt32 buffers) {
  // The list holds a fixed array of kMaxBuffers entries, so a larger count would write past its
  // end.
  if (buffers > AudioBufferList::kMaxBuffers) return paramErr;
  // Takes the larger of the two sizes. With a slice size of 512, a 64-frame render still gets 512
  // samples per buffer, and a 1024-frame one gets 1024, so the unit itself can judge the request.
  const UInt32 room = frames > bufferFrames_ ? frames : bufferFrames_;
  // Grows but does not shrink, so after a render with fewer buffers the higher ones still hold
  // older samples.
  if (buffers_.size() < buffers) buffers_.resize(buffers);
  AudioBufferList list{};
  list.mNumberBuffers = buffers;
  for (UInt32 i = 0; i < buffers; ++i) {
    auto& b = buffers_[i];
    // The fill comes before data() is taken because assign may reallocate the storage.
    b.assign(room, kUnwritten);
    list.mBuffers[i] = {1, static_cast<UInt32>(room * sizeof(float)), b.data()};
  }
  AudioUnitRenderActionFlags flags = 0;
  const AudioTimeStamp time{sampleTime_, 0, 1};
  const OSStatus r = AudioUnitRender(unit_, &flags, &time, 0, frames, &list);
  // Time moves on only after a successful slice, so a failed one leaves no gap: two good renders
  // of 512 put the next at 1024.
  if (r == noErr) sampleTime_ += frames;
  return r;
}

// The pointer holds until the next render, which refills the storage and may move it. A buffer
// that no render has used yet gives nullptr.
const float* AuInstance::output(UInt32 buffer) const {
  return buffer < buffers_.size() ? buffers_[buffer].data() : nullptr;
}

CFPropertyListRef AuInstance::saveState(OSStatus* status) const {
  CFPropertyListRef state = nullptr;
  UInt32 size = sizeof state;
  const OSStatus r = AudioUnitGetProperty(unit_, kAudioUnitProperty_ClassInfo,
                                          kAudioUnitScope_Global, 0, &state, &size);
  if (status != nullptr) *status = r;
  return r == noErr ? state : nullptr;
}

OSStatus AuInstance::restoreState(CFPropertyListRef state) {
  // The property's value is the reference itself, so the address of the pointer and the size of a
  // pointer are passed.
  return AudioUnitSetProperty(unit_, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                              &state, sizeof state);
}

std::vector<ComponentDescription> AuInstance::viewDescriptions() const {
  UInt32 size = 0;
  Boolean writable = false;
  if (AudioUnitGetPropertyInfo(unit_, kAudioUnitProperty_GetUIComponentList, kAudioUnitScope_Global,
                               0, &size, &writable) != noErr)
    return {};
  std::vector<ComponentDescription> out(size / sizeof(ComponentDescription));
  if (out.empty() || AudioUnitGetProperty(unit_, kAudioUnitProperty_GetUIComponentList,
                                          kAudioUnitScope_Global, 0, out.data(), &size) != noErr)
    return {};
  return out;
}

// Views.

std::unique_ptr<AuView> AuView::open(Component viewComponent, AudioUnit unit, std::string& error,
                                     OSStatus* status) {
  ComponentInstance view = nullptr;
  OSStatus r = OpenAComponent(viewComponent, &view);
  if (r == noErr) {
    Float32 w = 0.0f, h = 0.0f;
    Float32* pw = &w;
    Float32* ph = &h;
    // Each entry is the address of an argument. The view writes its size through pointers, so
    // those arguments are themselves pointers and need the extra level of pw and ph.
    void* args[] = {&unit, &pw, &ph};
    r = CallComponentDispatch(view, kAudioUnitCarbonViewCreateSelect, 3, args);
    if (r == noErr) {
      std::unique_ptr<AuView> v(new AuView());
      v->view_ = view;
      v->width_ = static_cast<int>(std::lround(w));
      v->height_ = static_cast<int>(std::lround(h));
      if (status != nullptr) *status = r;
      return v;
    }
    // The component opened but the view was not created, and no AuView owns the instance yet, so
    // it is closed here.
    CloseComponent(view);
  }
  if (status != nullptr) *status = r;
  error = "cannot open the view: " + statusText(r);
  return nullptr;
}

AuView::~AuView() {
  if (view_ != nullptr) CloseComponent(view_);
}

void AuView::idle() {
  CallComponentDispatch(view_, kQnlViewIdleSelect, 0, nullptr);
}

namespace {
// Kind is 0 for press, 1 for drag and 2 for release. The coordinates are copied into locals
// because the dispatcher takes addresses.
void mouse(ComponentInstance view, SInt32 kind, float x, float y) {
  Float32 fx = x, fy = y;
  void* args[] = {&kind, &fx, &fy};
  CallComponentDispatch(view, kQnlViewMouseSelect, 3, args);
}
}  // namespace

void AuView::mouseDown(float x, float y) {
  mouse(view_, 0, x, y);
}
void AuView::mouseDrag(float x, float y) {
  mouse(view_, 1, x, y);
}
void AuView::mouseUp(float x, float y) {
  mouse(view_, 2, x, y);
}
void AuView::click(float x, float y) {
  mouseDown(x, y);
  mouseUp(x, y);
}

cairo_surface_t* AuView::draw() {
  // Parameter changes still waiting would otherwise be absent from the picture.
  idle();
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
  cairo_t* cr = cairo_create(s);
  void* args[] = {&cr};
  CallComponentDispatch(view_, kQnlViewDrawSelect, 1, args);
  // Drops the context alone; the surface has its own reference and goes to the caller. The flush
  // then finishes pending drawing before anyone reads the pixels.
  cairo_destroy(cr);
  cairo_surface_flush(s);
  return s;
}

bool AuView::savePng(const std::string& path, std::string& error) {
  cairo_surface_t* s = draw();
  const cairo_status_t st = cairo_surface_write_to_png(s, path.c_str());
  // Released before the status is looked at, so both outcomes free it.
  cairo_surface_destroy(s);
  if (st != CAIRO_STATUS_SUCCESS) {
    error = "cannot write '" + path + "': " + cairo_status_to_string(st);
    return false;
  }
  return true;
}

}  // namespace qnl::host
