/*
 * Builds an editor view from a bundle's gui.xml and PNG images, and runs it.
 * ComponentEntryDispatch unpacks the host's calls; CreateCarbonView clears any earlier view and
 * lets InitWindow load the layout, create the controls and register each one with a parameter
 * listener. Mouse sends changes to the unit through SetFromControl, while changes from elsewhere
 * arrive in ParameterChanged. Both store the value in the control, which is where Draw reads it.
 * Mouse does nothing until InitWindow has run to its end and set mReady.
 */
#include "CAUCarbonViewNib.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CBitmap.h"
#include "CDrawContext.h"
#include "Components.h"
#include "MiniXml.h"

namespace {

// These limits bound what a layout file can ask for: its size in bytes, the coordinates and sizes
// within it, and the number of elements under its root.
constexpr std::size_t kMaxLayoutBytes = 1 << 20;
constexpr int kMaxViewSize = 4096;
constexpr std::size_t kMaxControls = 1024;

template <class T>
T arg(const ComponentParameters* p, int i) {
  // Each entry of params points to an argument rather than holding it, hence the cast to T* and
  // the read through it. Callers check paramSize first.
  return *static_cast<T*>(p->params[i]);
}

// Reads an attribute as a number from lo to hi. The whole text must be used up, so "12px" fails,
// and the negated range test also turns away NaN. On failure out keeps its value.
bool number(const qnl::xml::Element& e, const char* name, double lo, double hi, double& out) {
  const auto a = e.attribute(name);
  if (!a) return false;
  const std::string text(*a);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // An empty text needs its own test: strtod stops at once on the terminator, which would
  // otherwise look like a complete number.
  if (text.empty() || *end != '\0' || !(v >= lo && v <= hi)) return false;
  out = v;
  return true;
}

// Returns a bitmap the caller must give back with forget, or null with the reason in error.
CBitmap* loadPng(CFBundleRef bundle, const std::string& name, std::string& error) {
  CFStringRef n = CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8);
  CFStringRef path = QnlCFBundleCopyResourcePath(bundle, n);
  CFRelease(n);
  if (path == nullptr) {
    error = "resource '" + name + "' is missing";
    return nullptr;
  }
  CBitmap* b = CBitmap::fromPngFile(QnlCFStringText(path));
  CFRelease(path);
  if (b == nullptr || !b->isLoaded()) {
    // A bitmap that exists but did not load still holds a reference, which is dropped here.
    if (b != nullptr) b->forget();
    error = "resource '" + name + "' is not a readable PNG image";
    return nullptr;
  }
  return b;
}

CRect rectOf(double x, double y, double w, double h) {
  const auto l = static_cast<int32_t>(std::lround(x));
  const auto t = static_cast<int32_t>(std::lround(y));
  return {l, t, l + static_cast<int32_t>(std::lround(w)), t + static_cast<int32_t>(std::lround(h))};
}

// Takes components from 0 to 1; 0.95 becomes 242, as 242.25 is rounded.
CColor rgb(double r, double g, double b) {
  return {static_cast<uint8_t>(std::lround(r * 255)), static_cast<uint8_t>(std::lround(g * 255)),
          static_cast<uint8_t>(std::lround(b * 255)), 0};
}

}  // namespace

// One control of the layout with its own copy of the parameter's range and value, so drawing and
// hit tests need no call into the unit. Position and size are in view pixels.
struct CAUCarbonViewNib::Control {
  enum class Kind { Slider, Knob, Toggle, Radio, Menu, Key };
  Kind kind = Kind::Slider;
  AudioUnitParameterID param = 0;
  double x = 0, y = 0, w = 0, h = 0;
  std::string label;
  bool black = false;
  float minValue = 0.0f;
  float maxValue = 1.0f;
  float value = 0.0f;
  std::vector<std::string> strings;  // value strings (menus)
  bool pressed = false;
};

// Views.

ComponentResult AUCarbonViewBase::ComponentEntryDispatch(ComponentParameters* p,
                                                         AUCarbonViewBase* view) {
  // The argument count is checked in each case below before any argument is read.
  if (view == nullptr) return badComponentInstance;
  switch (p->what) {
    case kAudioUnitCarbonViewCreateSelect: {
      if (p->paramSize < 3) return paramErr;
      auto* w = arg<Float32*>(p, 1);
      auto* h = arg<Float32*>(p, 2);
      Float32 width = 0.0f, height = 0.0f;
      const OSStatus r = view->CreateCarbonView(arg<AudioUnit>(p, 0), width, height);
      if (r == noErr) {
        // The host's sizes are written only on success, and either pointer may be null.
        if (w != nullptr) *w = width;
        if (h != nullptr) *h = height;
      }
      return r;
    }
    case kQnlViewDrawSelect: {
      if (p->paramSize < 1) return paramErr;
      cairo_t* cr = arg<cairo_t*>(p, 0);
      if (cr == nullptr) return paramErr;
      view->Draw(cr);
      return noErr;
    }
    case kQnlViewMouseSelect: {
      if (p->paramSize < 3) return paramErr;
      const SInt32 kind = arg<SInt32>(p, 0);
      // The range is checked before the cast, so Mouse receives only the three kinds of the enum.
      if (kind < kQnlMouseDown || kind > kQnlMouseUp) return paramErr;
      view->Mouse(static_cast<QnlViewMouse>(kind), arg<Float32>(p, 1), arg<Float32>(p, 2));
      return noErr;
    }
    case kQnlViewIdleSelect:
      view->Idle();
      return noErr;
    default:
      return badComponentSelector;
  }
}

CAUCarbonViewNib::CAUCarbonViewNib(ComponentInstance instance) : AUCarbonViewBase(instance) {}

CAUCarbonViewNib::~CAUCarbonViewNib() {
  Clear();
}

// Returns the view to its empty state; it may run on a view that is already empty. The listener
// goes first because it was given pointers to the controls, and mTracking is reset because it
// points to one of them.
void CAUCarbonViewNib::Clear() {
  if (mListener != nullptr) {
    AUListenerDispose(mListener);
    mListener = nullptr;
  }
  mControls.clear();
  if (mBackground != nullptr) mBackground->forget();
  mBackground = nullptr;
  for (auto& [b, at] : mImages) b->forget();
  mImages.clear();
  mTracking = nullptr;
  mReady = false;
}

OSStatus CAUCarbonViewNib::CreateCarbonView(AudioUnit unit, Float32& width, Float32& height) {
  Clear();
  mError.clear();
  if (unit == nullptr) {
    mError = "no Audio Unit to edit";
    return paramErr;
  }
  mEditAudioUnit = unit;
  CFBundleRef bundle = CFBundleGetBundleWithIdentifier(GetBundleID());
  if (bundle == nullptr) {
    mError = std::string("bundle '") + QnlCFStringText(GetBundleID()) + "' is not known";
    return kAudioUnitErr_FailedInitialization;
  }
  InitWindow(bundle);
  if (!mReady) {
    // InitWindow can stop halfway with images or controls already loaded; this drops them, while
    // mError keeps the reason.
    Clear();
    return kAudioUnitErr_FailedInitialization;
  }
  width = static_cast<Float32>(mWidth);
  height = static_cast<Float32>(mHeight);
  return noErr;
}

// Each early return leaves mReady false and a text in mError. Only the last line declares the view
// usable.
void CAUCarbonViewNib::InitWindow(CFBundleRef bundle) {
  mReady = false;
  CFStringRef layoutPath = QnlCFBundleCopyResourcePath(bundle, CFSTR("gui.xml"));
  if (layoutPath == nullptr) {
    mError = "resource 'gui.xml' is missing";
    return;
  }
  std::string text, error;
  const bool read = qnl::xml::readFile(QnlCFStringText(layoutPath), text, kMaxLayoutBytes, error);
  // The path is released before the result is looked at, so the failure return does not leak it.
  CFRelease(layoutPath);
  if (!read) {
    mError = error;
    return;
  }
  const auto root = qnl::xml::parse(text, error);
  if (!root) {
    mError = "gui.xml: " + error;
    return;
  }
  if (root->name != "gui" || !number(*root, "width", 1, kMaxViewSize, mWidth) ||
      !number(*root, "height", 1, kMaxViewSize, mHeight)) {
    mError = "gui.xml: the root must be <gui width=\"..\" height=\"..\">";
    return;
  }
  mBackground = loadPng(bundle, "AUBackground.png", mError);
  if (mBackground == nullptr) return;
  // The about image is part of every view of this kind, whether or not the
  // layout places it.
  if (CBitmap* about = loadPng(bundle, "about.png", mError)) {
    // The image only has to exist and be readable here, so its reference is given back at once.
    about->forget();
  } else {
    return;
  }

  UInt32 paramCount = 0;
  Boolean writable = false;
  if (AudioUnitGetPropertyInfo(mEditAudioUnit, kAudioUnitProperty_ParameterList,
                               kAudioUnitScope_Global, 0, &paramCount, &writable) != noErr) {
    mError = "the unit lists no parameters";
    return;
  }

  // Images count towards this limit too, as they are children of the root like the controls.
  if (root->children.size() > kMaxControls) {
    mError = "gui.xml: too many controls";
    return;
  }
  for (const auto& child : root->children) {
    const qnl::xml::Element& e = *child;
    double x = 0, y = 0;
    if (!number(e, "x", 0, kMaxViewSize, x) || !number(e, "y", 0, kMaxViewSize, y)) {
      mError = "gui.xml: <" + e.name + "> needs x and y within the view";
      return;
    }
    if (e.name == "image") {
      const auto file = e.attribute("file");
      if (!file) {
        mError = "gui.xml: <image> needs a file";
        return;
      }
      CBitmap* b = loadPng(bundle, std::string(*file), mError);
      if (b == nullptr) return;
      // The list now owns the bitmap's reference, which Clear gives back. The position is cut to
      // whole pixels, so x 10.7 places the image at 10.
      mImages.push_back({b, {static_cast<int>(x), static_cast<int>(y)}});
      continue;
    }
    auto c = std::make_unique<Control>();
    using K = Control::Kind;
    if (e.name == "slider") {
      c->kind = K::Slider;
    } else if (e.name == "knob") {
      c->kind = K::Knob;
    } else if (e.name == "toggle") {
      c->kind = K::Toggle;
    } else if (e.name == "radio") {
      c->kind = K::Radio;
    } else if (e.name == "menu") {
      c->kind = K::Menu;
    } else if (e.name == "key") {
      c->kind = K::Key;
    } else {
      mError = "gui.xml: unknown control <" + e.name + ">";
      return;
    }
    double param = 0;
    // A double holds every whole number up to 0xFFFFFFFF exactly, so the cast to a parameter id
    // below loses nothing. A value such as 2.5 is refused.
    if (!number(e, "param", 0, 0xFFFFFFFF, param) || param != std::floor(param) ||
        !number(e, "w", 1, kMaxViewSize, c->w) || !number(e, "h", 1, kMaxViewSize, c->h)) {
      mError = "gui.xml: <" + e.name + "> needs param, w and h";
      return;
    }
    c->x = x;
    c->y = y;
    c->param = static_cast<AudioUnitParameterID>(param);
    if (const auto l = e.attribute("label")) c->label = std::string(*l);
    if (const auto b = e.attribute("black")) c->black = *b == "1";

    AudioUnitParameterInfo info{};
    UInt32 size = sizeof info;
    if (AudioUnitGetProperty(mEditAudioUnit, kAudioUnitProperty_ParameterInfo,
                             kAudioUnitScope_Global, c->param, &info, &size) != noErr) {
      mError = "gui.xml: parameter " + std::to_string(c->param) + " does not exist";
      return;
    }
    c->minValue = info.minValue;
    c->maxValue = info.maxValue;
    // The strings are copied so that the array, which the caller has to release, can go at once. A
    // unit without strings is no error: MenuText then shows the number.
    if (c->kind == K::Menu) {
      CFArrayRef strings = nullptr;
      UInt32 ssize = sizeof strings;
      if (AudioUnitGetProperty(mEditAudioUnit, kAudioUnitProperty_ParameterValueStrings,
                               kAudioUnitScope_Global, c->param, &strings, &ssize) == noErr &&
          strings != nullptr) {
        for (CFIndex i = 0; i < CFArrayGetCount(strings); ++i)
          c->strings.emplace_back(
              QnlCFStringText(static_cast<CFStringRef>(CFArrayGetValueAtIndex(strings, i))));
        CFRelease(strings);
      }
    }
    AudioUnitGetParameter(mEditAudioUnit, c->param, kAudioUnitScope_Global, 0, &c->value);
    mControls.push_back(std::move(c));
  }

  // Registration waits until every control exists. Each control's address serves as the listener's
  // object; it stays valid because the vector holds pointers, and ParameterChanged uses it to find
  // the control again.
  if (AUListenerCreate(&CAUCarbonViewNib::ParameterChanged, this, &mListener) != noErr) {
    mError = "no parameter listener";
    return;
  }
  for (const auto& c : mControls) {
    const AudioUnitParameter p{mEditAudioUnit, c->param, kAudioUnitScope_Global, 0};
    AUListenerAddParameter(mListener, c.get(), &p);
  }
  mReady = true;
}

// The object is compared with the controls and never dereferenced, so a pointer that matches none
// changes nothing. Only the stored value changes; nothing is sent back to the unit, which avoids a
// loop.
void CAUCarbonViewNib::ParameterChanged(void* refCon, void* object, const AudioUnitParameter*,
                                        AudioUnitParameterValue value) {
  auto* self = static_cast<CAUCarbonViewNib*>(refCon);
  for (const auto& c : self->mControls)
    if (c.get() == object) c->value = value;
}

void CAUCarbonViewNib::Idle() {
  AUListenerDispatch();
}

// Stores the value first, so the next Draw shows it without waiting for a notification.
void CAUCarbonViewNib::SetFromControl(Control& c, float value) {
  c.value = value;
  const AudioUnitParameter p{mEditAudioUnit, c.param, kAudioUnitScope_Global, 0};
  AUParameterSet(mListener, &c, &p, value, 0);
}

CAUCarbonViewNib::Control* CAUCarbonViewNib::Hit(float x, float y) {
  // Later controls lie on top (black keys over white ones).
  for (auto it = mControls.rbegin(); it != mControls.rend(); ++it) {
    Control& c = **it;
    // The right and bottom edges are outside, so controls side by side share no point: with x 0
    // and w 20, the point 20 belongs to the neighbour.
    if (x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h) return &c;
  }
  return nullptr;
}

void CAUCarbonViewNib::Mouse(QnlViewMouse kind, Float32 x, Float32 y) {
  // A NaN differs from itself, so these tests drop events with a coordinate that is not a number.
  if (!mReady || !(x == x) || !(y == y)) return;
  using K = Control::Kind;
  if (kind == kQnlMouseDown) {
    Control* c = Hit(x, y);
    // Also stored when nothing was hit, so the drag and release that follow a press on the
    // background are ignored.
    mTracking = c;
    if (c == nullptr) return;
    mTrackStartY = y;
    mTrackStartValue = c->value;
    switch (c->kind) {
      case K::Slider: {
        // The top of the slider is the maximum. With y 100, h 200 and a range of 0 to 10, a press
        // at 150 gives t = 1 - 50 / 200 = 0.75 and the value 7.5. Hit has already kept y inside,
        // so no clamp is needed.
        const double t = 1.0 - (y - c->y) / c->h;
        SetFromControl(*c, c->minValue + static_cast<float>(t) * (c->maxValue - c->minValue));
        break;
      }
      // A press alone leaves a knob as it is; the drag works from the start position and value
      // saved above.
      case K::Knob:
        break;
      case K::Toggle:
        SetFromControl(*c, c->value > c->minValue ? c->minValue : c->maxValue);
        break;
      case K::Radio:
        SetFromControl(*c, c->maxValue);
        break;
      case K::Menu: {
        // Each press steps to the next entry and wraps: in a range of 0 to 3, value 1 becomes 2
        // and value 3 becomes 0. The negated test sends NaN to the minimum as well.
        float next = std::floor(c->value) + 1.0f;
        if (!(next >= c->minValue && next <= c->maxValue)) next = c->minValue;
        SetFromControl(*c, next);
        break;
      }
      case K::Key:
        c->pressed = true;
        SetFromControl(*c, c->maxValue);
        break;
    }
    return;
  }
  // Drag and release go to the control that took the press, wherever the pointer is now.
  Control* c = mTracking;
  if (c == nullptr) return;
  if (kind == kQnlMouseDrag) {
    if (c->kind == K::Slider) {
      double t = 1.0 - (y - c->y) / c->h;
      // The pointer may have left the slider during the drag, so the position is held between the
      // two ends.
      t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
      SetFromControl(*c, c->minValue + static_cast<float>(t) * (c->maxValue - c->minValue));
    } else if (c->kind == K::Knob) {
      // 150 pixels of vertical travel cover the whole range.
      double v = mTrackStartValue + (mTrackStartY - y) / 150.0 * (c->maxValue - c->minValue);
      // With a range of 0 to 1 and a start at 0.5, moving up 30 pixels gives 0.5 + 30 / 150 = 0.7.
      // The value is computed from the start each time, so rounding does not add up over many
      // small moves.
      v = v < c->minValue ? c->minValue : v > c->maxValue ? c->maxValue : v;
      SetFromControl(*c, static_cast<float>(v));
    }
    return;
  }
  // Mouse up.
  if (c->kind == K::Key && c->pressed) {
    c->pressed = false;
    // The key goes back to its minimum even if the pointer was dragged off it before the release.
    SetFromControl(*c, c->minValue);
  }
  mTracking = nullptr;
}

std::string CAUCarbonViewNib::MenuText(float value, float minValue,
                                       const std::vector<std::string>& strings) {
  // The index is taken in double and checked before it becomes an integer.
  const double index = std::floor(static_cast<double>(value) - static_cast<double>(minValue));
  // With a minimum of 1, the value 3 gives index 2 and so the third string. A value with no string
  // of its own is printed as a number below.
  if (std::isfinite(index) && index >= 0.0 && index < static_cast<double>(strings.size()))
    return strings[static_cast<std::size_t>(index)];
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

void CAUCarbonViewNib::Draw(cairo_t* cr) {
  if (cr == nullptr) return;
  // Paired with the restore at the end, so the host's context gets its own state back.
  cairo_save(cr);
  CDrawContext context(cr);
  context.setClip(rectOf(0, 0, mWidth, mHeight));
  if (mBackground != nullptr)
    mBackground->draw(&context, CRect(0, 0, mBackground->getWidth(), mBackground->getHeight()));
  for (auto& [b, at] : mImages)
    b->draw(&context,
            CRect(at.first, at.second, at.first + b->getWidth(), at.second + b->getHeight()));
  context.setFont(kNormalFontSmaller);
  using K = Control::Kind;
  // Controls are drawn in layout order, later ones on top, which is the reverse of the order in
  // which Hit searches them.
  for (const auto& cp : mControls) {
    const Control& c = *cp;
    const CRect r = rectOf(c.x, c.y, c.w, c.h);
    const double range = c.maxValue - c.minValue;
    // A parameter whose minimum equals its maximum would divide by zero, so it is drawn at the low
    // end. The next test also turns a NaN into 0.
    double t = range > 0 ? (c.value - c.minValue) / range : 0.0;
    if (!(t >= 0.0)) t = 0.0;
    if (t > 1.0) t = 1.0;
    const bool on = c.value > c.minValue;
    switch (c.kind) {
      case K::Slider: {
        const double cx = c.x + c.w / 2;
        context.setFillColor(rgb(0.10, 0.10, 0.12));
        context.fillRect(rectOf(cx - 3, c.y, 6, c.h));
        // The handle is 12 pixels tall, so it travels over h - 12: with h 112 and t 0 it starts
        // 100 below the top and ends flush with the bottom.
        const double ty = c.y + (1.0 - t) * (c.h - 12);
        context.setFillColor(rgb(0.85, 0.82, 0.74));
        context.fillRect(rectOf(c.x, ty, c.w, 12));
        context.setFillColor(rgb(0.2, 0.2, 0.2));
        context.fillRect(rectOf(c.x, ty + 5, c.w, 2));
        break;
      }
      case K::Knob: {
        // The kit has no arcs: the knob's disc is drawn on its cairo context.
        cairo_t* g = context.getCairo();
        const double rad = std::min(c.w, c.h) / 2 - 1;
        const double cx = c.x + c.w / 2, cy = c.y + c.h / 2;
        cairo_set_source_rgb(g, 0.15, 0.15, 0.17);
        cairo_arc(g, cx, cy, rad, 0, 2 * M_PI);
        cairo_fill(g);
        // Angles grow clockwise here, as y points down: t 0 points to the lower left, t 0.5 gives
        // 270 degrees, straight up, and t 1 the lower right.
        const double a = (0.75 + 1.5 * t) * M_PI;  // from 135 to 405 degrees
        cairo_set_source_rgb(g, 0.95, 0.75, 0.30);
        cairo_set_line_width(g, 3);
        cairo_move_to(g, cx, cy);
        cairo_line_to(g, cx + std::cos(a) * (rad - 2), cy + std::sin(a) * (rad - 2));
        cairo_stroke(g);
        break;
      }
      case K::Toggle:
      case K::Radio:
        context.setFillColor(on ? rgb(0.95, 0.55, 0.15) : rgb(0.30, 0.28, 0.26));
        context.fillRect(r);
        context.setFrameColor(rgb(0.05, 0.05, 0.05));
        context.drawRect(r);
        context.setFontColor(on ? rgb(0.1, 0.1, 0.1) : rgb(0.9, 0.9, 0.9));
        context.drawString(c.label, r);
        break;
      case K::Menu: {
        context.setFillColor(rgb(0.12, 0.12, 0.14));
        context.fillRect(r);
        context.setFontColor(rgb(0.95, 0.75, 0.30));
        context.drawString(MenuText(c.value, c.minValue, c.strings), r);
        break;
      }
      case K::Key: {
        // The pressed flag keeps a held key drawn as down even if a notification has set its value
        // back to the minimum.
        const bool down = on || c.pressed;
        if (c.black)
          context.setFillColor(down ? rgb(0.45, 0.30, 0.10) : rgb(0.08, 0.08, 0.08));
        else
          context.setFillColor(down ? rgb(0.95, 0.70, 0.40) : rgb(0.97, 0.96, 0.92));
        context.fillRect(r);
        context.setFrameColor(rgb(0.1, 0.1, 0.1));
        context.drawRect(r);
        break;
      }
    }
    // Toggles and radios carry their label inside. The others get it 2 pixels below, in a box 30
    // pixels wider on each side: a control at x 100 with w 40 has its caption from 70 to 170.
    if (!c.label.empty() && c.kind != K::Toggle && c.kind != K::Radio) {
      context.setFontColor(rgb(0.92, 0.90, 0.85));
      context.drawString(c.label, rectOf(c.x - 30, c.y + c.h + 2, c.w + 60, 13));
    }
  }
  context.resetClip();
  cairo_restore(cr);
}
