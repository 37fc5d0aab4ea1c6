# VST 2.x plug-in modules.
#
# qnl_add_vst_plugin(<target> SOURCES ... LINKS ...)
#   builds <target>.so (no "lib" prefix) as a loadable module whose only
#   exported symbols are the entry points VSTPluginMain and main, installs it
#   into <prefix>/lib/vst where Linux hosts look for VST 2.x plug-ins, and
#   appends it to the global property QNL_VST_PLUGINS, over which the
#   conformance suite loops ($<TARGET_FILE:...> of each entry).
#
# qnl_vst_module_properties(<target>) applies only the module settings (name,
# visibility, exports) to an existing MODULE target; tests use it for modules
# that are neither installed nor listed.

set(QNL_VST_EXPORT_MAP ${CMAKE_BINARY_DIR}/qnl-vst2-exports.map)
file(WRITE ${QNL_VST_EXPORT_MAP}
  "{\n  global:\n    VSTPluginMain;\n    main;\n  local:\n    *;\n};\n")

function(qnl_vst_module_properties target)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    POSITION_INDEPENDENT_CODE ON
    LINK_DEPENDS ${QNL_VST_EXPORT_MAP})
  # The version script also hides what static libraries linked into the
  # module export, so two plug-ins in one host never share symbols.
  target_link_options(${target} PRIVATE "LINKER:--version-script=${QNL_VST_EXPORT_MAP}")
  # A missing symbol fails the link rather than the host's dlopen (not under
  # the sanitizers, whose runtimes resolve at load time).
  if(NOT QNL_SANITIZE)
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  endif()
endfunction()

function(qnl_add_vst_plugin target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  qnl_vst_module_properties(${target})
  if(ARG_LINKS)
    target_link_libraries(${target} PRIVATE ${ARG_LINKS})
  endif()
  install(TARGETS ${target} LIBRARY DESTINATION lib/vst)
  set_property(GLOBAL APPEND PROPERTY QNL_VST_PLUGINS ${target})
endfunction()
