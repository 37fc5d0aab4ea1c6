# Folders and their sources, named one way everywhere.
#
# qnl_glob(<var> [<pattern>...]): the files of the current source folder that
#   match (default *.cpp), sorted; an empty result is a configure error. Every
#   folder names its sources this way, so a new file is built without a list
#   to update.
function(qnl_glob out)
  set(patterns ${ARGN})
  if(NOT patterns)
    set(patterns *.cpp)
  endif()
  set(globs "")
  foreach(p ${patterns})
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${p})
  endforeach()
  file(GLOB files CONFIGURE_DEPENDS ${globs})
  if(NOT files)
    message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: no file matches ${patterns}")
  endif()
  list(SORT files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# qnl_add_subdirectories(<folder>... [SKIPPED <folder>...]): adds the folders
# in the order given and fails when the current folder holds a CMakeLists.txt
# one level down (or in platform/*) that is neither among them nor SKIPPED
# (left out on purpose by an option), so a new folder cannot be forgotten.
function(qnl_add_subdirectories)
  cmake_parse_arguments(ARG "" "" "SKIPPED" ${ARGN})
  file(GLOB found RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt
       ${CMAKE_CURRENT_SOURCE_DIR}/platform/*/CMakeLists.txt)
  foreach(f ${found})
    get_filename_component(dir ${f} DIRECTORY)
    if(NOT dir IN_LIST ARG_UNPARSED_ARGUMENTS AND NOT dir IN_LIST ARG_SKIPPED)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${dir} has a CMakeLists.txt but is not in the folder list")
    endif()
  endforeach()
  foreach(dir ${ARG_UNPARSED_ARGUMENTS})
    add_subdirectory(${dir})
  endforeach()
endfunction()
