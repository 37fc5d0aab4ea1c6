# Bitmap resources of a plug-in library, drawn at build time by a program of
# the project and embedded in the library.
#
# qnl_add_bitmap_resources(<target> GENERATOR <executable target> IDS <n> ...)
#   runs `<generator> <dir>`, which must write <dir>/<n>.png for every listed
#   resource number, embeds those PNG files in a generated source and adds it
#   to <target>. In the library, `new CBitmap(n)` then finds resource n
#   (platform/gui/BitmapResources.h). The generator reruns when it changes.
#
# qnl_add_bitmap_resources(... SUBSTITUTE <n>=<m> ...) embeds the image drawn
#   for resource m under number n instead of n's own (both must be in IDS): a
#   test build whose resource n is a valid image of the wrong size.
#
# A product adds its artwork like this (resources/CMakeLists.txt):
#   add_executable(my-artwork my/MyArtwork.cpp)
#   target_link_libraries(my-artwork PRIVATE qnl_artkit)
# and, where its plug-in target is made:
#   qnl_add_bitmap_resources(MyPlugin GENERATOR my-artwork IDS 128 129 130)

function(qnl_add_bitmap_resources target)
  cmake_parse_arguments(ARG "" "GENERATOR" "IDS;SUBSTITUTE" ${ARGN})
  if(NOT ARG_GENERATOR OR NOT ARG_IDS)
    message(FATAL_ERROR "qnl_add_bitmap_resources(${target}): GENERATOR and IDS are required")
  endif()
  if(NOT TARGET ${ARG_GENERATOR})
    message(FATAL_ERROR "qnl_add_bitmap_resources(${target}): no generator target ${ARG_GENERATOR}")
  endif()
  if(NOT TARGET qnl-embed-resources)
    message(FATAL_ERROR "qnl_add_bitmap_resources(${target}): resources/ (qnl-embed-resources) is not part of the build")
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_bitmaps)
  set(pngs "")
  set(pairs "")
  foreach(id ${ARG_IDS})
    list(APPEND pngs ${dir}/${id}.png)
    set(image ${id})
    foreach(substitution ${ARG_SUBSTITUTE})
      if(substitution MATCHES "^${id}=([0-9]+)$")
        set(image ${CMAKE_MATCH_1})
      endif()
    endforeach()
    list(APPEND pairs ${id}=${dir}/${image}.png)
  endforeach()
  # Leak checking is for the plug-ins, not for a build step's font caches.
  add_custom_command(
    OUTPUT ${pngs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:${ARG_GENERATOR}> ${dir}
    DEPENDS ${ARG_GENERATOR}
    COMMENT "Drawing the bitmaps of ${target}"
    VERBATIM)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_bitmaps.cpp)
  add_custom_command(
    OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:qnl-embed-resources> ${source} ${pairs}
    DEPENDS qnl-embed-resources ${pngs}
    COMMENT "Embedding the bitmaps of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${source})
  target_link_libraries(${target} PRIVATE qnl_gui)
endfunction()
