include(GoogleTest)

# Test executables. Every test folder names its sources with qnl_glob()
# (cmake/Folders.cmake), so a new test file is built and run without a list
# to update.
#
# qnl_gtest(<target> SOURCES ... [LINKS ...] [PREFIX <p>] [LABELS ...]
#   [WORKING_DIRECTORY <dir>]): a GoogleTest executable linked with gtest_main
#   whose tests CTest runs (in <dir> when given), named <p><suite>.<test>.
# qnl_gtest_per_file(<target-prefix> SOURCES ... [LINKS ...] [PREFIX <p>]
#   [LABELS ...] [WORKING_DIRECTORY <dir>]): one executable per
#   test_<Name>.cpp, named <target-prefix><Name>.
#
# The `concurrency` label, which the ThreadSanitizer build runs, comes from
# the file names: an executable with a source named test_*Concurrency.cpp or
# test_*Thread*.cpp carries it on all its tests, so a new multi-thread test
# named that way runs under ThreadSanitizer without a list to update.

# qnl_concurrency_labels(<var> <source>...): `concurrency` when one of the
# sources is named as a concurrency test, else empty.
function(qnl_concurrency_labels out)
  set(labels "")
  foreach(source ${ARGN})
    get_filename_component(name ${source} NAME)
    if(name MATCHES "^test_.*(Concurrency|Thread).*\\.cpp$")
      set(labels concurrency)
    endif()
  endforeach()
  set(${out} ${labels} PARENT_SCOPE)
endfunction()

# qnl_test_groups(GROUP <var> <pattern>... [GROUP <var> <pattern>...]...):
#   puts every test_*.cpp of the current folder into the first group with a
#   matching file-name pattern (* and ? as in file globs) and sets <var> to
#   the group's files, sorted. A file in no group, or a group with no file,
#   stops the configure step, so no test file is left unbuilt unnoticed.
function(qnl_test_groups)
  set(groups "")
  set(group "")
  set(want_name FALSE)
  foreach(arg ${ARGN})
    if(arg STREQUAL "GROUP")
      set(want_name TRUE)
    elseif(want_name)
      set(group ${arg})
      list(APPEND groups ${group})
      set(patterns_${group} "")
      set(files_${group} "")
      set(want_name FALSE)
    elseif(group STREQUAL "")
      message(FATAL_ERROR "qnl_test_groups: pattern ${arg} before the first GROUP")
    else()
      string(REPLACE "." "\\." regex "${arg}")
      string(REPLACE "*" ".*" regex "${regex}")
      string(REPLACE "?" "." regex "${regex}")
      list(APPEND patterns_${group} "^${regex}$")
    endif()
  endforeach()
  qnl_glob(sources test_*.cpp)
  foreach(source ${sources})
    get_filename_component(name ${source} NAME)
    set(placed FALSE)
    foreach(g ${groups})
      foreach(regex ${patterns_${g}})
        if(NOT placed AND name MATCHES "${regex}")
          list(APPEND files_${g} ${source})
          set(placed TRUE)
        endif()
      endforeach()
    endforeach()
    if(NOT placed)
      message(FATAL_ERROR "${source} is in no test group of ${CMAKE_CURRENT_LIST_FILE}; rename it or add a group")
    endif()
  endforeach()
  foreach(g ${groups})
    if(NOT files_${g})
      message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE}: no test file for group ${g}")
    endif()
    set(${g} ${files_${g}} PARENT_SCOPE)
  endforeach()
endfunction()

function(qnl_gtest target)
  cmake_parse_arguments(ARG "" "PREFIX;WORKING_DIRECTORY" "SOURCES;LINKS;LABELS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LINKS} GTest::gtest_main)
  qnl_concurrency_labels(derived ${ARG_SOURCES})
  set(labels ${ARG_LABELS} ${derived})
  list(REMOVE_DUPLICATES labels)
  set(properties "")
  if(labels)
    set(properties PROPERTIES LABELS "${labels}")
  endif()
  set(directory "")
  if(ARG_WORKING_DIRECTORY)
    set(directory WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY})
  endif()
  gtest_discover_tests(${target} TEST_PREFIX "${ARG_PREFIX}" DISCOVERY_TIMEOUT 60 ${directory}
                       ${properties})
endfunction()

function(qnl_gtest_per_file prefix)
  cmake_parse_arguments(ARG "" "PREFIX;WORKING_DIRECTORY" "SOURCES;LINKS;LABELS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "qnl_gtest_per_file(${prefix}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  foreach(source ${ARG_SOURCES})
    get_filename_component(stem ${source} NAME_WE)
    string(REGEX REPLACE "^test_" "" name ${stem})
    qnl_gtest(${prefix}${name} SOURCES ${source} LINKS ${ARG_LINKS} PREFIX "${ARG_PREFIX}"
              LABELS ${ARG_LABELS} WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}")
  endforeach()
endfunction()
