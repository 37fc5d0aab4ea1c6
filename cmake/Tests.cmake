include(GoogleTest)

# Test executables. Every test folder names its sources with qnl_glob()
# (cmake/Folders.cmake), so a new test file is built and run without a list
# to update.
#
# qnl_gtest(<target> SOURCES ... [LINKS ...] [PREFIX <p>] [LABELS ...]
#   [WORKING_DIRECTORY <dir>]): a GoogleTest executable linked with gtest_main
#   whose tests CTest runs (in <dir> when given), named <p><suite>.<test>.
# qnl_gtest_per_file(<target-prefix> SOURCES ... [LINKS ...] [PREFIX <p>]
#   [LABELS ...] [WORKING_DIRECTORY <dir>] [CONCURRENCY <file>...]): one
#   executable per test_<Name>.cpp,
#   named <target-prefix><Name>; those named after CONCURRENCY (which must be
#   among SOURCES) also carry the `concurrency` label that the
#   ThreadSanitizer build runs.

function(qnl_gtest target)
  cmake_parse_arguments(ARG "" "PREFIX;WORKING_DIRECTORY" "SOURCES;LINKS;LABELS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LINKS} GTest::gtest_main)
  set(properties "")
  if(ARG_LABELS)
    set(properties PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  set(directory "")
  if(ARG_WORKING_DIRECTORY)
    set(directory WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY})
  endif()
  gtest_discover_tests(${target} TEST_PREFIX "${ARG_PREFIX}" DISCOVERY_TIMEOUT 60 ${directory}
                       ${properties})
endfunction()

function(qnl_gtest_per_file prefix)
  cmake_parse_arguments(ARG "" "PREFIX;WORKING_DIRECTORY" "SOURCES;LINKS;LABELS;CONCURRENCY" ${ARGN})
  foreach(c ${ARG_CONCURRENCY})
    if(NOT ${CMAKE_CURRENT_SOURCE_DIR}/${c} IN_LIST ARG_SOURCES)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: concurrency test ${c} not among the sources")
    endif()
  endforeach()
  foreach(source ${ARG_SOURCES})
    get_filename_component(file ${source} NAME)
    get_filename_component(stem ${source} NAME_WE)
    string(REGEX REPLACE "^test_" "" name ${stem})
    set(labels ${ARG_LABELS})
    if(file IN_LIST ARG_CONCURRENCY)
      list(APPEND labels concurrency)
    endif()
    qnl_gtest(${prefix}${name} SOURCES ${source} LINKS ${ARG_LINKS} PREFIX "${ARG_PREFIX}"
              LABELS ${labels} WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}")
  endforeach()
endfunction()
