#pragma once

// The deliverable this translation unit is compiled for. Classes that behave
// differently in one deliverable branch on kBuildVariant with `if constexpr`;
// the build system sets QNL_BUILD_VARIANT through the build_variant_<variant>
// target that every per-variant library and test links.
enum class BuildVariant { KestrinAU, KestrinVst, Dravik, Pellory };

#ifndef QNL_BUILD_VARIANT
#error "QNL_BUILD_VARIANT must name the deliverable (KestrinAU, KestrinVst, Dravik or Pellory)"
#endif

inline constexpr BuildVariant kBuildVariant = BuildVariant::QNL_BUILD_VARIANT;

// One variant per binary, checked by the linker. The build_variant_<variant>
// target compiles one marker into every binary that uses the variant: the
// marker named after the variant and `qnl_one_build_variant_per_binary`.
// A second variant in the same binary defines the latter twice, and code
// compiled for a variant the binary lacks leaves the former undefined; both
// fail the link instead of letting two versions of one class share a name.
#define QNL_VARIANT_MARKER_NAME2(v) qnl_build_variant_##v
#define QNL_VARIANT_MARKER_NAME(v) QNL_VARIANT_MARKER_NAME2(v)
extern "C" const char QNL_VARIANT_MARKER_NAME(QNL_BUILD_VARIANT);
[[gnu::used]] static const char* const qnl_build_variant_marker_use =
    &QNL_VARIANT_MARKER_NAME(QNL_BUILD_VARIANT);
