# Build variants.
#
# A class that behaves differently in one deliverable is written once; the
# deliverable is chosen at compile time through QNL_BUILD_VARIANT, which
# dsp/BuildVariant.h turns into the constexpr `kBuildVariant`. Code branches
# with `if constexpr (kBuildVariant == BuildVariant::KestrinAU)` and the like.
#
# A library whose behaviour depends on the variant is compiled once per variant
# it serves: qnl_variant_library(dsp VARIANTS KestrinAU KestrinVst ... SOURCES ...)
# makes dsp_KestrinAU, dsp_KestrinVst, ... Each deliverable links the libraries
# of its own variant only.

set(QNL_ALL_VARIANTS KestrinAU KestrinVst Dravik Pellory)

# Links target with each of the dependencies that follow the variant; a
# dependency that is itself per-variant is linked in the same variant.
function(qnl_link_variant_dependencies target scope variant)
  foreach(dep ${ARGN})
    if(TARGET ${dep}_${variant})
      target_link_libraries(${target} ${scope} ${dep}_${variant})
    else()
      target_link_libraries(${target} ${scope} ${dep})
    endif()
  endforeach()
endfunction()

function(qnl_variant_library base)
  cmake_parse_arguments(ARG "" "" "VARIANTS;SOURCES;INCLUDES;DEPENDS;LINKS" ${ARGN})
  if(NOT ARG_VARIANTS)
    set(ARG_VARIANTS ${QNL_ALL_VARIANTS})
  endif()
  foreach(v ${ARG_VARIANTS})
    set(t ${base}_${v})
    add_library(${t} STATIC ${ARG_SOURCES})
    target_compile_definitions(${t} PUBLIC QNL_BUILD_VARIANT=${v})
    target_include_directories(${t} PUBLIC ${ARG_INCLUDES})
    qnl_link_variant_dependencies(${t} PUBLIC ${v} ${ARG_DEPENDS})
    if(ARG_LINKS)
      target_link_libraries(${t} PUBLIC ${ARG_LINKS})
    endif()
  endforeach()
endfunction()

# qnl_variant_test(name VARIANTS ... SOURCES ... DEPENDS ...): one GoogleTest
# executable per variant (name_<variant>), each registered with CTest.
function(qnl_variant_test name)
  cmake_parse_arguments(ARG "" "" "VARIANTS;SOURCES;DEPENDS;LINKS" ${ARGN})
  if(NOT ARG_VARIANTS)
    set(ARG_VARIANTS ${QNL_ALL_VARIANTS})
  endif()
  foreach(v ${ARG_VARIANTS})
    set(t ${name}_${v})
    add_executable(${t} ${ARG_SOURCES})
    target_compile_definitions(${t} PRIVATE QNL_BUILD_VARIANT=${v})
    qnl_link_variant_dependencies(${t} PRIVATE ${v} ${ARG_DEPENDS})
    target_link_libraries(${t} PRIVATE GTest::gtest_main ${ARG_LINKS})
    gtest_discover_tests(${t} TEST_PREFIX "${v}." DISCOVERY_TIMEOUT 60)
  endforeach()
endfunction()
