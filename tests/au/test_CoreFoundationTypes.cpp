/*
 * Checks the Core Foundation functions for strings, collections, numbers, XML property lists and
 * bundles through their C interface. Much of it is about ownership: a created or copied object is
 * released by its caller, containers hold references of their own, and values read out of a
 * container are borrowed. The rest covers the edges, where bad input is expected to give null,
 * false or a clamped value. The bundle test builds a small directory tree on disk and removes it
 * at the end.
 */
#include "CoreFoundationTypes.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

namespace {

TEST(CoreFoundationStrings, CopiesAreCutAtACharacterBoundaryAndSayWhetherTheyFit) {
  // Five bytes of text and a terminator need six, so eight are enough. With four, three bytes of
  // text would fit, and the third is only the first half of the two-byte character, so the copy
  // stops after "ab".
  CFStringRef s = CFStringCreateWithCString(nullptr, "ab\xC3\xA9z", kCFStringEncodingUTF8);
  char buf[8];
  EXPECT_TRUE(CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8));
  EXPECT_STREQ(buf, "ab\xC3\xA9z");
  char small[4];  // room for "ab" and half of the two-byte character
  EXPECT_FALSE(CFStringGetCString(s, small, sizeof small, kCFStringEncodingUTF8));
  EXPECT_STREQ(small, "ab");
  EXPECT_FALSE(CFStringGetCString(s, nullptr, 10, kCFStringEncodingUTF8));
  CFRelease(s);
}

TEST(CoreFoundationStrings, ConstantsAreSharedAndIgnoreRelease) {
  CFStringRef a = CFSTR("Volume");
  CFStringRef b = CFSTR("Volume");
  EXPECT_EQ(a, b);
  // More releases than references: a constant must survive them, as the next line reads it again.
  CFRelease(a);
  CFRelease(a);
  EXPECT_STREQ(QnlCFStringText(a), "Volume");
  CFStringRef made = CFStringCreateWithCString(nullptr, "Volume", kCFStringEncodingUTF8);
  // Equal by content, although `made` is a separate object that does need its release.
  EXPECT_TRUE(CFEqual(a, made));
  CFRelease(made);
}

TEST(CoreFoundationCollections, ArraysAndDictionariesHoldTheirValues) {
  CFStringRef v = CFStringCreateWithCString(nullptr, "x", kCFStringEncodingUTF8);
  const void* values[] = {v, v};
  CFArrayRef a = CFArrayCreate(nullptr, values, 2, kCFTypeArrayCallBacks);
  // One reference from the creation and one for each of the two slots, even though both hold the
  // same object.
  EXPECT_EQ(CFGetRetainCount(v), 3);
  EXPECT_EQ(CFArrayGetCount(a), 2);
  EXPECT_EQ(CFArrayGetValueAtIndex(a, 1), v);
  EXPECT_EQ(CFArrayGetValueAtIndex(a, 2), nullptr);
  EXPECT_EQ(CFArrayGetValueAtIndex(a, -1), nullptr);

  CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
  CFDictionarySetValue(d, CFSTR("k"), a);
  CFDictionarySetValue(d, CFSTR("k"), v);  // replaces: the array is released by the dictionary
  EXPECT_EQ(CFDictionaryGetCount(d), 1);
  EXPECT_EQ(CFDictionaryGetValue(d, CFSTR("k")), v);
  EXPECT_EQ(CFDictionaryGetValue(d, CFSTR("missing")), nullptr);
  // Counting for `v`: three so far, four with the dictionary's reference. The array's last
  // reference goes here and gives back two, the dictionary gives back one, and the creator's
  // remains.
  CFRelease(a);
  CFRelease(d);
  EXPECT_EQ(CFGetRetainCount(v), 1);
  CFRelease(v);
}

TEST(CoreFoundationNumbers, ConvertBetweenTypesWithinRange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float huge = 1e30f;
  CFNumberRef n = CFNumberCreate(nullptr, kCFNumberFloat32Type, &nan);
  // Starts at 7 so that the 0 proves a write. NaN becomes 0 and 1e30 is clamped to the largest
  // integer, and both conversions still report success.
  std::int32_t i = 7;
  EXPECT_TRUE(CFNumberGetValue(n, kCFNumberSInt32Type, &i));
  EXPECT_EQ(i, 0);
  CFRelease(n);
  n = CFNumberCreate(nullptr, kCFNumberFloat32Type, &huge);
  EXPECT_TRUE(CFNumberGetValue(n, kCFNumberSInt32Type, &i));
  EXPECT_EQ(i, INT32_MAX);
  CFRelease(n);
}

TEST(CoreFoundationPropertyLists, ReadTheXmlFormAndRefuseMalformedInput) {
  const std::string good =
      "<?xml version=\"1.0\"?><plist><dict><key>a</key><integer>42</integer>"
      "<key>b</key><array><string>x &amp; y</string><real>0.5</real><true/></array></dict></plist>";
  CFPropertyListRef p = QnlCFPropertyListCreateFromXML(good.data(), good.size());
  ASSERT_NE(p, nullptr);
  const auto d = static_cast<CFDictionaryRef>(p);
  std::int32_t a = 0;
  EXPECT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(d, CFSTR("a"))),
                               kCFNumberSInt32Type, &a));
  EXPECT_EQ(a, 42);
  const auto b = static_cast<CFArrayRef>(CFDictionaryGetValue(d, CFSTR("b")));
  ASSERT_EQ(CFArrayGetCount(b), 3);
  EXPECT_STREQ(QnlCFStringText(static_cast<CFStringRef>(CFArrayGetValueAtIndex(b, 0))), "x & y");
  // Releases the whole tree; `d`, `b` and the values read from them are borrowed and must not be
  // used after this.
  CFRelease(p);

  // In turn: a key without a value, trailing characters in an integer, an unknown element,
  // elements left open, and empty input.
  for (const std::string bad : {"<plist><dict><key>a</key></dict></plist>",
                                "<plist><dict><key>a</key><integer>4x</integer>"
                                "</dict></plist>",
                                "<plist><unknown/></plist>", "<plist><dict>", ""}) {
    EXPECT_EQ(QnlCFPropertyListCreateFromXML(bad.data(), bad.size()), nullptr) << bad;
  }
  std::string deep = "<plist>";
  for (int i = 0; i < 200; ++i) deep += "<array>";
  EXPECT_EQ(QnlCFPropertyListCreateFromXML(deep.data(), deep.size()), nullptr);
}

TEST(CoreFoundationBundles, AreFoundByIdentifierAndKeepResourceNamesInside) {
  namespace fs = std::filesystem;
  // mkdtemp writes the final name over the X's, so the string must be writable, and `dir` is taken
  // from it only afterwards.
  std::string pattern = (fs::temp_directory_path() / "qnl-cf-bundle-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  fs::create_directories(dir / "Contents" / "Resources");
  std::ofstream(dir / "Contents" / "Info.plist")
      << "<plist><dict><key>CFBundleIdentifier</key><string>org.example.cf-test</string>"
         "</dict></plist>";
  std::ofstream(dir / "Contents" / "Resources" / "gui.xml") << "<gui/>";
  std::ofstream(dir / "Contents" / "secret.txt") << "outside";

  CFBundleRef b = QnlCFBundleOpen(dir.c_str());
  ASSERT_NE(b, nullptr);
  // A trailing slash still names the same bundle, so the same object comes back.
  EXPECT_EQ(QnlCFBundleOpen((dir.string() + "/").c_str()), b);
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("org.example.cf-test")), b);
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("org.example.none")), nullptr);
  CFStringRef path = QnlCFBundleCopyResourcePath(b, CFSTR("gui.xml"));
  ASSERT_NE(path, nullptr);
  EXPECT_TRUE(fs::exists(QnlCFStringText(path)));
  CFRelease(path);
  // A resource name must be one plain file name within Resources; the last entry has that form but
  // no such file exists.
  for (const char* bad : {"../secret.txt", "..", ".", "", "sub/gui.xml", "missing.png"})
    EXPECT_EQ(QnlCFBundleCopyResourcePath(b, CFSTR(bad)), nullptr) << bad;

  EXPECT_EQ(QnlCFBundleOpen((dir / "Contents").c_str()), nullptr);  // no property list there
  fs::remove_all(dir);
}

}  // namespace
