/*
 * Implements reference-counted value objects behind opaque handles and builds bundles on top of
 * them. The concrete structs share one counted base, so retain, release, type lookup and
 * comparison work on an untyped pointer, and containers can mix kinds. Property list text goes
 * through qnl::xml into a tree of elements and from there into nested objects; an opened bundle
 * keeps such a dictionary as its info. Constant strings and bundles sit in two process-wide
 * tables, each behind its own mutex, while the other objects rely on the atomic count alone.
 */
#include "CoreFoundationTypes.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "MiniXml.h"

// No kind uses 0, because CFGetTypeID returns 0 for a null object.
enum : CFTypeID {
  kStringType = 7,
  kArrayType,
  kDictionaryType,
  kNumberType,
  kDataType,
  kBundleType
};

// A new object starts with one reference, which belongs to whoever created it. The destructor is
// virtual because CFRelease deletes through this base.
struct QnlCFObject {
  explicit QnlCFObject(CFTypeID t, bool constant = false) : type(t), immortal(constant) {}
  virtual ~QnlCFObject() = default;
  // Mutable because the handles point to const objects, yet retain and release must still change
  // the count.
  mutable std::atomic<long> refs{1};
  const CFTypeID type;
  const bool immortal;
};

struct QnlCFString : QnlCFObject {
  explicit QnlCFString(std::string t, bool constant = false)
      : QnlCFObject(kStringType, constant), text(std::move(t)) {}
  std::string text;
};

struct QnlCFArray : QnlCFObject {
  QnlCFArray() : QnlCFObject(kArrayType) {}
  // Gives back the references taken in CFArrayCreate. Null elements are possible, and CFRelease
  // ignores them.
  ~QnlCFArray() override {
    for (CFTypeRef v : values) CFRelease(v);
  }
  std::vector<CFTypeRef> values;
};

struct QnlCFDictionary : QnlCFObject {
  QnlCFDictionary() : QnlCFObject(kDictionaryType) {}
  ~QnlCFDictionary() override {
    for (auto& [k, v] : entries) {
      CFRelease(k);
      CFRelease(v);
    }
  }
  // Kept in insertion order and searched linearly. CFDictionarySetValue is what keeps keys unique
  // and both halves of a pair non-null.
  std::vector<std::pair<CFTypeRef, CFTypeRef>> entries;
};

struct QnlCFNumber : QnlCFObject {
  QnlCFNumber(bool isFloat, double d, long long i)
      : QnlCFObject(kNumberType), floating(isFloat), real(d), integer(i) {}
  bool floating;
  // Filled for integers too, so that an integer and a floating number can be compared through this
  // field.
  double real;
  // Holds 0 when floating is set; readers must check that flag before using it.
  long long integer;
};

struct QnlCFData : QnlCFObject {
  QnlCFData() : QnlCFObject(kDataType) {}
  std::vector<std::uint8_t> bytes;
};

struct QnlCFBundle : QnlCFObject {
  // Marked immortal, so a stray CFRelease by a caller cannot delete an object that the registry's
  // unique_ptr owns.
  QnlCFBundle() : QnlCFObject(kBundleType, true) {}
  ~QnlCFBundle() override {
    if (identifier) CFRelease(identifier);
    if (info) CFRelease(info);
  }
  std::string path;
  CFStringRef identifier = nullptr;
  CFDictionaryRef info = nullptr;
};

namespace {
// The cast from void* is right only while QnlCFObject sits at the very start of each derived
// struct. Placing another base class before it would break every function that goes through here.
const QnlCFObject* obj(CFTypeRef o) {
  return static_cast<const QnlCFObject*>(o);
}
}  // namespace

CFTypeRef CFRetain(CFTypeRef p) {
  const QnlCFObject* o = obj(p);
  // Relaxed order is enough, since the caller already holds a reference and no other data is
  // published by the increment.
  if (o != nullptr && !o->immortal) o->refs.fetch_add(1, std::memory_order_relaxed);
  return o;
}

void CFRelease(CFTypeRef p) {
  const QnlCFObject* o = obj(p);
  if (o == nullptr || o->immortal) return;
  // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
  // The acquire-release order makes writes done by other threads before their release visible to
  // the thread that runs the destructor.
  if (o->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete o;
}

CFTypeID CFGetTypeID(CFTypeRef p) {
  const QnlCFObject* o = obj(p);
  return o != nullptr ? o->type : 0;
}

// Only a snapshot, as other threads may change the count at once. Immortal objects stay at their
// initial 1.
CFIndex CFGetRetainCount(CFTypeRef p) {
  const QnlCFObject* o = obj(p);
  return o != nullptr ? o->refs.load(std::memory_order_relaxed) : 0;
}

Boolean CFEqual(CFTypeRef a, CFTypeRef b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr || obj(a)->type != obj(b)->type) return false;
  switch (obj(a)->type) {
    case kStringType:
      return static_cast<CFStringRef>(a)->text == static_cast<CFStringRef>(b)->text;
    case kNumberType: {
      const auto* x = static_cast<CFNumberRef>(a);
      const auto* y = static_cast<CFNumberRef>(b);
      // If either side is floating, both are compared as doubles, so integer 3 equals 3.0. Two
      // integers are compared exactly, which keeps large values apart that would round to the same
      // double.
      return x->floating || y->floating ? x->real == y->real : x->integer == y->integer;
    }
    case kDataType:
      return static_cast<CFDataRef>(a)->bytes == static_cast<CFDataRef>(b)->bytes;
    case kArrayType: {
      const auto& x = static_cast<CFArrayRef>(a)->values;
      const auto& y = static_cast<CFArrayRef>(b)->values;
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (!CFEqual(x[i], y[i])) return false;
      return true;
    }
    case kDictionaryType: {
      const auto* x = static_cast<CFDictionaryRef>(a);
      const auto* y = static_cast<CFDictionaryRef>(b);
      if (x->entries.size() != y->entries.size()) return false;
      // Entry order does not matter. Keys are unique, so with equal sizes it is enough to find
      // each key of x in y with an equal value; an absent key yields null, which never equals a
      // stored value.
      for (const auto& [k, v] : x->entries)
        if (!CFEqual(v, static_cast<CFTypeRef>(CFDictionaryGetValue(y, k)))) return false;
      return true;
    }
    default:
      return false;
  }
}

// Strings.

CFTypeID CFStringGetTypeID() {
  return kStringType;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding) {
  if (text == nullptr) return nullptr;
  return new QnlCFString(text);
}

CFStringRef QnlCFConstantString(const char* text) {
  // Interned for the life of the process; made once per distinct text.
  static std::mutex mutex;
  // Allocated once and never deleted, so the constants remain usable even by code that runs during
  // static destruction at exit.
  static auto* table = new std::unordered_map<std::string, QnlCFString*>();
  const std::string key = text != nullptr ? text : "";
  std::lock_guard<std::mutex> lock(mutex);
  // The lookup inserts a null slot for a new text. Filling it under the same lock ensures that two
  // threads asking for one text get one object.
  auto& slot = (*table)[key];
  if (slot == nullptr) slot = new QnlCFString(key, true);
  return slot;
}

Boolean CFStringGetCString(CFStringRef s, char* buffer, CFIndex size, CFStringEncoding) {
  if (buffer == nullptr || size <= 0) return false;
  const std::string& t = s != nullptr ? s->text : std::string();
  // One byte is set aside for the terminator.
  const auto room = static_cast<std::size_t>(size - 1);
  std::size_t n = t.size();
  bool fits = true;
  // For example, "aé" is the bytes 61 C3 A9. With a buffer of 3, room is 2, so n starts at 2; t[2]
  // is a continuation byte, n drops to 1, and t[1] starts a character, so only "a" is copied.
  if (n > room) {
    fits = false;
    n = room;
    // Do not cut a multi-byte character.
    while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(buffer, t.data(), n);
  buffer[n] = '\0';
  return fits;
}

const char* QnlCFStringText(CFStringRef s) {
  return s != nullptr ? s->text.c_str() : "";
}

CFIndex CFStringGetLength(CFStringRef s) {
  return s != nullptr ? static_cast<CFIndex>(s->text.size()) : 0;
}

// Arrays.

CFTypeID CFArrayGetTypeID() {
  return kArrayType;
}

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex count, const void*) {
  auto* a = new QnlCFArray();
  // A null list or a count of zero or less still produces a valid, empty array.
  if (values != nullptr && count > 0) {
    a->values.reserve(static_cast<std::size_t>(count));
    for (CFIndex i = 0; i < count; ++i)
      a->values.push_back(CFRetain(static_cast<CFTypeRef>(values[i])));
  }
  return a;
}

CFIndex CFArrayGetCount(CFArrayRef a) {
  return a != nullptr ? static_cast<CFIndex>(a->values.size()) : 0;
}

const void* CFArrayGetValueAtIndex(CFArrayRef a, CFIndex i) {
  if (a == nullptr || i < 0 || static_cast<std::size_t>(i) >= a->values.size()) return nullptr;
  return a->values[static_cast<std::size_t>(i)];
}

// Dictionaries.

CFTypeID CFDictionaryGetTypeID() {
  return kDictionaryType;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex, const void*,
                                                 const void*) {
  return new QnlCFDictionary();
}

void CFDictionarySetValue(CFMutableDictionaryRef d, const void* key, const void* value) {
  if (d == nullptr || key == nullptr || value == nullptr) return;
  const auto k = static_cast<CFTypeRef>(key);
  const auto v = static_cast<CFTypeRef>(value);
  for (auto& [ek, ev] : d->entries) {
    if (CFEqual(ek, k)) {
      // Retain comes before release because v may be the value already stored; releasing first
      // could destroy it when the dictionary holds the last reference. The existing key object is
      // kept, not replaced by k.
      CFRetain(v);
      CFRelease(ev);
      ev = v;
      return;
    }
  }
  d->entries.emplace_back(CFRetain(k), CFRetain(v));
}

const void* CFDictionaryGetValue(CFDictionaryRef d, const void* key) {
  if (d == nullptr || key == nullptr) return nullptr;
  for (const auto& [k, v] : d->entries)
    if (CFEqual(k, static_cast<CFTypeRef>(key))) return v;
  return nullptr;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef d) {
  return d != nullptr ? static_cast<CFIndex>(d->entries.size()) : 0;
}

// Numbers.

CFTypeID CFNumberGetTypeID() {
  return kNumberType;
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* value) {
  if (value == nullptr) return nullptr;
  switch (type) {
    case kCFNumberSInt32Type: {
      std::int32_t v;
      // memcpy lets the caller pass storage that is not aligned for the number type.
      std::memcpy(&v, value, sizeof v);
      return new QnlCFNumber(false, v, v);
    }
    case kCFNumberSInt64Type: {
      std::int64_t v;
      std::memcpy(&v, value, sizeof v);
      return new QnlCFNumber(false, static_cast<double>(v), v);
    }
    case kCFNumberFloat32Type: {
      float v;
      std::memcpy(&v, value, sizeof v);
      return new QnlCFNumber(true, v, 0);
    }
    case kCFNumberFloat64Type: {
      double v;
      std::memcpy(&v, value, sizeof v);
      return new QnlCFNumber(true, v, 0);
    }
  }
  // Reached for a type value outside the four cases.
  return nullptr;
}

namespace {
// Converts toward zero, so 2.9 gives 2. NaN gives 0, and the bounds lie just inside the range of
// long long, since casting a double beyond that range is undefined: 1e19 gives
// 9200000000000000000.
long long toInteger(double d) {
  if (!(d == d)) return 0;
  if (d >= 9.2e18) return 9200000000000000000LL;
  if (d <= -9.2e18) return -9200000000000000000LL;
  return static_cast<long long>(d);
}
}  // namespace

Boolean CFNumberGetValue(CFNumberRef n, CFNumberType type, void* value) {
  if (n == nullptr || value == nullptr) return false;
  const double d = n->floating ? n->real : static_cast<double>(n->integer);
  const long long i = n->floating ? toInteger(n->real) : n->integer;
  switch (type) {
    case kCFNumberSInt32Type: {
      // Clamps instead of wrapping, so 3000000000 is returned as 2147483647.
      const long long c = i < INT32_MIN ? INT32_MIN : i > INT32_MAX ? INT32_MAX : i;
      const auto v = static_cast<std::int32_t>(c);
      std::memcpy(value, &v, sizeof v);
      return true;
    }
    case kCFNumberSInt64Type: {
      const auto v = static_cast<std::int64_t>(i);
      std::memcpy(value, &v, sizeof v);
      return true;
    }
    case kCFNumberFloat32Type: {
      const auto v = static_cast<float>(d);
      std::memcpy(value, &v, sizeof v);
      return true;
    }
    case kCFNumberFloat64Type:
      std::memcpy(value, &d, sizeof d);
      return true;
  }
  return false;
}

// Data.

CFTypeID CFDataGetTypeID() {
  return kDataType;
}

CFDataRef CFDataCreate(CFAllocatorRef, const std::uint8_t* bytes, CFIndex length) {
  auto* d = new QnlCFData();
  // The bytes are copied, so the caller's buffer may go away afterwards.
  if (bytes != nullptr && length > 0) d->bytes.assign(bytes, bytes + length);
  return d;
}

CFIndex CFDataGetLength(CFDataRef d) {
  return d != nullptr ? static_cast<CFIndex>(d->bytes.size()) : 0;
}

const std::uint8_t* CFDataGetBytePtr(CFDataRef d) {
  // An empty block gives null, the same as a null handle, so callers should go by the length.
  return d != nullptr && !d->bytes.empty() ? d->bytes.data() : nullptr;
}

// Property lists.

namespace {

CFTypeRef plistValue(const qnl::xml::Element& e, int depth);

// Expects children to alternate between key and value. A child other than key in an even position,
// or a last key without a value, rejects the whole dictionary, and releasing d also frees the
// entries stored so far. A repeated key keeps its last value.
CFTypeRef plistDict(const qnl::xml::Element& e, int depth) {
  CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
  for (std::size_t i = 0; i < e.children.size(); i += 2) {
    const auto& k = *e.children[i];
    if (k.name != "key" || i + 1 >= e.children.size()) {
      CFRelease(d);
      return nullptr;
    }
    CFTypeRef v = plistValue(*e.children[i + 1], depth + 1);
    if (v == nullptr) {
      CFRelease(d);
      return nullptr;
    }
    CFStringRef key = CFStringCreateWithCString(nullptr, k.text.c_str(), kCFStringEncodingUTF8);
    CFDictionarySetValue(d, key, v);
    // The dictionary has retained both objects, so dropping the references from creation leaves it
    // as their owner.
    CFRelease(key);
    CFRelease(v);
  }
  return d;
}

CFTypeRef plistValue(const qnl::xml::Element& e, int depth) {
  // Bounds the mutual recursion with plistDict; each nested value is visited with depth one
  // higher.
  if (depth > qnl::xml::kMaxDepth) return nullptr;
  if (e.name == "string") return CFStringCreateWithCString(nullptr, e.text.c_str(), 0);
  if (e.name == "integer") {
    char* end = nullptr;
    // Base 0 follows the C prefixes: "0x1F" reads as 31 and "010" as 8. The test below requires
    // the number to reach the end of the text, so "12abc" is refused.
    const long long v = std::strtoll(e.text.c_str(), &end, 0);
    if (e.text.empty() || *end != '\0') return nullptr;
    const std::int64_t x = v;
    return CFNumberCreate(nullptr, kCFNumberSInt64Type, &x);
  }
  if (e.name == "real") {
    char* end = nullptr;
    const double v = std::strtod(e.text.c_str(), &end);
    if (e.text.empty() || *end != '\0') return nullptr;
    return CFNumberCreate(nullptr, kCFNumberFloat64Type, &v);
  }
  // There is no separate boolean kind; these become the integers 1 and 0.
  if (e.name == "true" || e.name == "false") {
    const std::int32_t v = e.name == "true";
    return CFNumberCreate(nullptr, kCFNumberSInt32Type, &v);
  }
  if (e.name == "dict") return plistDict(e, depth);
  if (e.name == "array") {
    // Holds one reference per item until the array has retained them, so a failure halfway can
    // release what was already built.
    std::vector<CFTypeRef> items;
    for (const auto& c : e.children) {
      CFTypeRef v = plistValue(*c, depth + 1);
      if (v == nullptr) {
        for (CFTypeRef x : items) CFRelease(x);
        return nullptr;
      }
      items.push_back(v);
    }
    std::vector<const void*> raw(items.begin(), items.end());
    CFArrayRef a = CFArrayCreate(nullptr, raw.data(), static_cast<CFIndex>(raw.size()), nullptr);
    for (CFTypeRef x : items) CFRelease(x);
    return a;
  }
  // An unknown element name gives null, which the callers pass upward, so one such element rejects
  // the entire list.
  return nullptr;
}

}  // namespace

CFPropertyListRef QnlCFPropertyListCreateFromXML(const char* text, std::size_t length) {
  if (text == nullptr) return nullptr;
  std::string error;
  auto root = qnl::xml::parse(std::string_view(text, length), error);
  if (!root) return nullptr;
  // A plist wrapper must hold exactly one value. A bare value as the root is accepted as well.
  if (root->name == "plist") {
    if (root->children.size() != 1) return nullptr;
    return plistValue(*root->children[0], 0);
  }
  return plistValue(*root, 0);
}

// Bundles.

namespace {

// The mutex guards byPath. Entries are added but not removed, which is why a plain pointer to a
// bundle stays valid after the lock is released.
struct BundleRegistry {
  std::mutex mutex;
  std::map<std::string, std::unique_ptr<QnlCFBundle>> byPath;
};

BundleRegistry& bundles() {
  static auto* r = new BundleRegistry();
  return *r;
}

bool isDirectory(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

CFTypeID CFBundleGetTypeID() {
  return kBundleType;
}

CFBundleRef QnlCFBundleOpen(const char* path) {
  if (path == nullptr || *path == '\0') return nullptr;
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  // Resolves symbolic links and relative parts, so different spellings of one folder share a key
  // and therefore a bundle. The result comes from malloc, hence the free.
  char* real = ::realpath(p.c_str(), nullptr);
  if (real == nullptr) return nullptr;
  p = real;
  std::free(real);
  if (!isDirectory(p)) return nullptr;

  BundleRegistry& r = bundles();
  // Held across reading and parsing, so two threads opening the same folder cannot both create its
  // bundle.
  std::lock_guard<std::mutex> lock(r.mutex);
  if (auto it = r.byPath.find(p); it != r.byPath.end()) return it->second.get();

  std::string text, error;
  if (!qnl::xml::readFile(p + "/Contents/Info.plist", text, 1 << 20, error)) return nullptr;
  CFPropertyListRef list = QnlCFPropertyListCreateFromXML(text.data(), text.size());
  if (list == nullptr || CFGetTypeID(list) != kDictionaryType) {
    CFRelease(list);
    return nullptr;
  }
  const auto info = static_cast<CFDictionaryRef>(list);
  // CFSTR takes the string table's mutex while the registry's is held. Nothing under the string
  // table's lock may call back into the registry, or the two could deadlock.
  const auto id = static_cast<CFStringRef>(CFDictionaryGetValue(info, CFSTR("CFBundleIdentifier")));
  // The casts are unchecked, so the type must be tested before text is read; the property list
  // could hold a number under this key.
  if (id == nullptr || CFGetTypeID(id) != kStringType || id->text.empty()) {
    CFRelease(list);
    return nullptr;
  }
  auto b = std::make_unique<QnlCFBundle>();
  b->path = p;
  // The identifier gets a reference of its own, while info takes over the one from parsing and so
  // is not retained again.
  b->identifier = static_cast<CFStringRef>(CFRetain(id));
  b->info = info;
  QnlCFBundle* raw = b.get();
  r.byPath.emplace(p, std::move(b));
  return raw;
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef identifier) {
  if (identifier == nullptr) return nullptr;
  BundleRegistry& r = bundles();
  std::lock_guard<std::mutex> lock(r.mutex);
  // The map is ordered by path, so if two bundles declare the same identifier, the one whose path
  // sorts first is found.
  for (const auto& [path, b] : r.byPath)
    if (CFEqual(b->identifier, identifier)) return b.get();
  return nullptr;
}

CFStringRef CFBundleGetIdentifier(CFBundleRef b) {
  return b != nullptr ? b->identifier : nullptr;
}

CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef b) {
  return b != nullptr ? b->info : nullptr;
}

const char* QnlCFBundlePath(CFBundleRef b) {
  return b != nullptr ? b->path.c_str() : "";
}

CFStringRef QnlCFBundleCopyResourcePath(CFBundleRef b, CFStringRef name) {
  if (b == nullptr || name == nullptr) return nullptr;
  const std::string& n = name->text;
  // An embedded NUL is refused because stat sees the path as a C string and would check a shorter
  // name than the one given.
  if (n.empty() || n == "." || n == ".." || n.find('/') != std::string::npos ||
      n.find('\0') != std::string::npos)
    return nullptr;
  const std::string full = b->path + "/Contents/Resources/" + n;
  if (!isRegularFile(full)) return nullptr;
  return CFStringCreateWithCString(nullptr, full.c_str(), kCFStringEncodingUTF8);
}
