# Every outside dependency, found once for the whole tree. Each one is a
# Debian package (scripts/deps.sh installs them); a missing one stops the
# configure step with a one-line message naming the package to install.
#
#   qnl_require_package(<Name> <debian-package> [find_package arguments...])
#   qnl_require_pkg_config(<Name> <module> <debian-package>)
#     the latter gives the imported target PkgConfig::<Name>.

function(qnl_missing_package what package)
  message(FATAL_ERROR "${what} not found: install the Debian package ${package}")
endfunction()

macro(qnl_require_package name package)
  find_package(${name} ${ARGN} QUIET)
  if(NOT ${name}_FOUND)
    qnl_missing_package(${name} ${package})
  endif()
endmacro()

find_package(PkgConfig QUIET)
if(NOT PKG_CONFIG_FOUND)
  qnl_missing_package(pkg-config pkg-config)
endif()

macro(qnl_require_pkg_config name module package)
  pkg_check_modules(${name} QUIET IMPORTED_TARGET GLOBAL ${module})
  if(NOT ${name}_FOUND)
    qnl_missing_package(${module} ${package})
  endif()
endmacro()

qnl_require_package(Threads libc6-dev)
qnl_require_pkg_config(SNDFILE sndfile libsndfile1-dev)
# The editor kit, the artwork programs and the editor pictures.
qnl_require_pkg_config(CAIRO cairo libcairo2-dev)
qnl_require_pkg_config(CAIRO_XLIB cairo-xlib libcairo2-dev)
qnl_require_pkg_config(X11 x11 libx11-dev)
qnl_require_pkg_config(XTST xtst libxtst-dev)
qnl_require_pkg_config(FONTCONFIG fontconfig libfontconfig-dev)
if(QNL_BUILD_TESTS)
  qnl_require_package(GTest libgtest-dev)
endif()
if(QNL_BUILD_BENCH)
  qnl_require_package(benchmark libbenchmark-dev)
endif()
