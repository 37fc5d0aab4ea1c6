#pragma once

// KestrinAU's editor view: everything it shows comes from the bundle's
// resources (see CAUCarbonViewNib); the class only names the bundle.

#include "CAUCarbonViewNib.h"

// The bundle's identifier, as its property list declares it.
#ifndef KESTRIN_AU_BUNDLE_ID
#error "KESTRIN_AU_BUNDLE_ID must be the bundle identifier"
#endif
inline constexpr const char* kKestrinAUBundleID = KESTRIN_AU_BUNDLE_ID;

class KestrinVstView : public CAUCarbonViewNib {
 public:
  explicit KestrinVstView(ComponentInstance instance) : CAUCarbonViewNib(instance) {}
  ~KestrinVstView() override = default;

  CFStringRef GetBundleID() override { return CFSTR(kKestrinAUBundleID); }
  void InitWindow(CFBundleRef bundle) override { CAUCarbonViewNib::InitWindow(bundle); }
};
