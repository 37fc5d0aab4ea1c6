#pragma once

// The deliverable this translation unit is compiled for. Classes that behave
// differently in one deliverable branch on kBuildVariant with `if constexpr`;
// the build system sets QNL_BUILD_VARIANT per library and test target.
enum class BuildVariant { KestrinAU, KestrinVst, Dravik, Pellory };

#ifndef QNL_BUILD_VARIANT
#error "QNL_BUILD_VARIANT must name the deliverable (KestrinAU, KestrinVst, Dravik or Pellory)"
#endif

inline constexpr BuildVariant kBuildVariant = BuildVariant::QNL_BUILD_VARIANT;
