# Build variants.
#
# A class that behaves differently in one deliverable is written once; the
# deliverable is chosen at compile time through QNL_BUILD_VARIANT, which
# platform/variant/BuildVariant.h turns into the constexpr `kBuildVariant`.
# Code branches with `if constexpr (kBuildVariant == BuildVariant::KestrinAU)`
# and the like. The define comes only from the interface targets
# build_variant_<variant> (platform/variant), never set by hand.
#
# A library whose behaviour depends on the variant is compiled once per variant
# it serves: qnl_variant_library(dsp VARIANTS KestrinAU KestrinVst ... SOURCES ...)
# makes dsp_KestrinAU, dsp_KestrinVst, ... Each deliverable links the libraries
# of its own variant only; two variants in one binary fail the link.

set(QNL_ALL_VARIANTS KestrinAU KestrinVst Dravik Pellory)

# The variants named after VARIANTS, all of them when none is named; an
# unknown name is a configure error.
function(qnl_check_variants out)
  if(NOT ARGN)
    set(ARGN ${QNL_ALL_VARIANTS})
  endif()
  foreach(v ${ARGN})
    if(NOT v IN_LIST QNL_ALL_VARIANTS)
      message(FATAL_ERROR "Unknown build variant '${v}' (known: ${QNL_ALL_VARIANTS})")
    endif()
  endforeach()
  set(${out} ${ARGN} PARENT_SCOPE)
endfunction()

# Links target with each of the dependencies that follow; a dependency that is
# itself per-variant (<dep>_<variant> exists) is linked in the same variant.
# A name that is neither is a configure error: its folder must come earlier
# in the top-level folder list.
function(qnl_link_variant_dependencies target scope variant)
  target_link_libraries(${target} ${scope} build_variant_${variant})
  foreach(dep ${ARGN})
    if(TARGET ${dep}_${variant})
      target_link_libraries(${target} ${scope} ${dep}_${variant})
    elseif(TARGET ${dep})
      target_link_libraries(${target} ${scope} ${dep})
    else()
      message(FATAL_ERROR "${target}: no target ${dep}_${variant} or ${dep} "
                          "(is its folder listed before this one in QNL_FOLDERS?)")
    endif()
  endforeach()
endfunction()

# qnl_variant_library(<base> [VARIANTS ...] SOURCES ... [INCLUDES ...]
#                     [DEPENDS ...] [LINKS ...]): one static library per
# variant, <base>_<variant>. DEPENDS follow the variant (see above); LINKS are
# linked as they are.
function(qnl_variant_library base)
  cmake_parse_arguments(ARG "" "" "VARIANTS;SOURCES;INCLUDES;DEPENDS;LINKS" ${ARGN})
  qnl_check_variants(variants ${ARG_VARIANTS})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "qnl_variant_library(${base}): no SOURCES")
  endif()
  foreach(v ${variants})
    set(t ${base}_${v})
    add_library(${t} STATIC ${ARG_SOURCES})
    target_include_directories(${t} PUBLIC ${ARG_INCLUDES})
    qnl_link_variant_dependencies(${t} PUBLIC ${v} ${ARG_DEPENDS})
    if(ARG_LINKS)
      target_link_libraries(${t} PUBLIC ${ARG_LINKS})
    endif()
  endforeach()
endfunction()

# qnl_variant_test(<name> [VARIANTS ...] SOURCES ... [DEPENDS ...] [LINKS ...]):
# one GoogleTest executable per variant (<name>_<variant>), its tests
# registered with CTest as <variant>.<suite>.<test>.
function(qnl_variant_test name)
  cmake_parse_arguments(ARG "" "" "VARIANTS;SOURCES;DEPENDS;LINKS" ${ARGN})
  qnl_check_variants(variants ${ARG_VARIANTS})
  foreach(v ${variants})
    set(t ${name}_${v})
    qnl_gtest(${t} SOURCES ${ARG_SOURCES} LINKS ${ARG_LINKS} PREFIX "${v}.")
    qnl_link_variant_dependencies(${t} PRIVATE ${v} ${ARG_DEPENDS})
  endforeach()
endfunction()
