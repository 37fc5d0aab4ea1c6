#pragma once

// The few CoreFoundation types the Audio Unit layer uses, written for this
// project: reference-counted strings, arrays, dictionaries, numbers and data
// blocks, and bundles found by identifier.
//
// Ownership follows the usual rule: a function with Create or Copy in its
// name hands the caller a reference it must CFRelease; Get functions do not.
// Constant strings made with CFSTR live for the whole process and ignore
// retain and release. Reference counts are atomic, so an object may be
// released on another thread than the one that made it; the objects
// themselves are immutable once built (a mutable dictionary is filled by one
// thread before it is shared).

#include <cstddef>
#include <cstdint>

using CFIndex = long;
using Boolean = unsigned char;
using CFTypeID = unsigned long;
using CFStringEncoding = std::uint32_t;

using CFTypeRef = const void*;
using CFStringRef = const struct QnlCFString*;
using CFArrayRef = const struct QnlCFArray*;
using CFDictionaryRef = const struct QnlCFDictionary*;
using CFMutableDictionaryRef = struct QnlCFDictionary*;
using CFNumberRef = const struct QnlCFNumber*;
using CFDataRef = const struct QnlCFData*;
using CFBundleRef = const struct QnlCFBundle*;
using CFPropertyListRef = CFTypeRef;
using CFAllocatorRef = const void*;

inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;
inline constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;

enum CFNumberType : int {
  kCFNumberSInt32Type = 3,
  kCFNumberSInt64Type = 4,
  kCFNumberFloat32Type = 5,
  kCFNumberFloat64Type = 6,
};

// Any object.
CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
CFTypeID CFGetTypeID(CFTypeRef object);
CFIndex CFGetRetainCount(CFTypeRef object);
// Equal type and contents (strings, numbers, data; arrays and dictionaries
// element by element).
Boolean CFEqual(CFTypeRef a, CFTypeRef b);

// Strings (UTF-8 text).
CFTypeID CFStringGetTypeID();
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* text,
                                      CFStringEncoding encoding);
// The process-wide constant string for `text` (same object for equal texts).
CFStringRef QnlCFConstantString(const char* text);
#define CFSTR(text) QnlCFConstantString(text)
// Copies the text into buffer (terminated, cut at a character boundary when
// it does not fit) and returns whether all of it fitted. A buffer of size 0
// or a null buffer receives nothing.
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding);
// The text of the string (valid while the string lives), or "" for null.
const char* QnlCFStringText(CFStringRef string);
CFIndex CFStringGetLength(CFStringRef string);  // in bytes of UTF-8

// Arrays of objects (each retained by the array).
CFTypeID CFArrayGetTypeID();
CFArrayRef CFArrayCreate(CFAllocatorRef alloc, const void** values, CFIndex count,
                         const void* callbacks);
inline constexpr const void* kCFTypeArrayCallBacks = nullptr;
CFIndex CFArrayGetCount(CFArrayRef array);
// Null for an index out of range.
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);

// Dictionaries keyed by strings (keys and values retained).
CFTypeID CFDictionaryGetTypeID();
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef alloc, CFIndex capacity,
                                                 const void* keyCallbacks,
                                                 const void* valueCallbacks);
inline constexpr const void* kCFTypeDictionaryKeyCallBacks = nullptr;
inline constexpr const void* kCFTypeDictionaryValueCallBacks = nullptr;
// Replaces the value of an existing key.
void CFDictionarySetValue(CFMutableDictionaryRef dict, const void* key, const void* value);
// Null when the key is absent.
const void* CFDictionaryGetValue(CFDictionaryRef dict, const void* key);
CFIndex CFDictionaryGetCount(CFDictionaryRef dict);

// Numbers.
CFTypeID CFNumberGetTypeID();
CFNumberRef CFNumberCreate(CFAllocatorRef alloc, CFNumberType type, const void* value);
// Converts to the asked type; false when the number is null.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value);

// Byte blocks.
CFTypeID CFDataGetTypeID();
CFDataRef CFDataCreate(CFAllocatorRef alloc, const std::uint8_t* bytes, CFIndex length);
CFIndex CFDataGetLength(CFDataRef data);
const std::uint8_t* CFDataGetBytePtr(CFDataRef data);

// Bundles: a folder with Contents/Info.plist (which declares the bundle's
// identifier) and Contents/Resources. A bundle becomes known to the process
// when it is opened by path; afterwards it is found by its identifier.
CFTypeID CFBundleGetTypeID();
// Opens (or finds again) the bundle at `path`; null when the folder or its
// property list is missing or declares no identifier. The process keeps the
// bundle; the caller does not release it.
CFBundleRef QnlCFBundleOpen(const char* path);
// Null when no open bundle has this identifier.
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef identifier);
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
// The bundle's parsed property list (a dictionary), owned by the bundle.
CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);
// The bundle's folder.
const char* QnlCFBundlePath(CFBundleRef bundle);
// Path of the file `name` in the bundle's resources folder, or null when there
// is no such regular file. Names with a path separator or "." / ".." are
// refused (null): a resource name never leaves the resources folder.
CFStringRef QnlCFBundleCopyResourcePath(CFBundleRef bundle, CFStringRef name);

// Property lists: reads the XML form (dict, array, key, string, integer,
// real, true, false) into objects; null on malformed input.
CFPropertyListRef QnlCFPropertyListCreateFromXML(const char* text, std::size_t length);
