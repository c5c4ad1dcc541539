# Installing the suite: where each kind of file goes, and the one-line rules
# by which a program, a library or a desktop entry joins the installed tree
# (and with it the Debian package).
#
#   bin/                         the programs
#   lib/varnex/                  the platform libraries, the two controls and
#                                the plug-ins, found through the run path
#   lib/udev/rules.d/            the rule that gives the user the module
#   share/applications/, share/icons/hicolor/64x64/apps/
#                                desktop entries with their icons
#   share/doc/varnex/            README and licence
#
# Fonts are the system's (the package depends on fonts-liberation2).

include(GNUInstallDirs)
set(VARNEX_INSTALL_LIBDIR lib/varnex)

# A program in bin/ finds the libraries in lib/varnex; a library there finds
# the others beside itself (also when the platform loads a module by name).
set(CMAKE_INSTALL_RPATH "$ORIGIN/../${VARNEX_INSTALL_LIBDIR};$ORIGIN")

# Every file installed, below the prefix (generator expressions allowed):
# what the install test expects to find.
function(varnex_installed path)
  set_property(GLOBAL APPEND PROPERTY VARNEX_INSTALLED_FILES ${path})
endfunction()

# Targets of one kind (RUNTIME or LIBRARY) to `destination`. Every name must
# be a target: a renamed or missing one stops the configuration rather than
# leaving the package without it.
function(varnex_install_targets kind destination)
  foreach(target ${ARGN})
    if(NOT TARGET ${target})
      message(FATAL_ERROR "varnex_install: no target ${target}")
    endif()
    install(TARGETS ${target} ${kind} DESTINATION ${destination})
    varnex_installed(${destination}/$<TARGET_FILE_NAME:${target}>)
  endforeach()
endfunction()

# varnex_install_programs(TARGET ...): programs to bin/.
function(varnex_install_programs)
  varnex_install_targets(RUNTIME ${CMAKE_INSTALL_BINDIR} ${ARGN})
endfunction()

# varnex_install_libraries(TARGET ...): shared libraries and loadable
# modules (controls, plug-ins, the platform) to lib/varnex.
function(varnex_install_libraries)
  varnex_install_targets(LIBRARY ${VARNEX_INSTALL_LIBDIR} ${ARGN})
endfunction()

# varnex_install_files(DESTINATION dir FILES file ...)
function(varnex_install_files)
  cmake_parse_arguments(arg "" "DESTINATION" "FILES" ${ARGN})
  install(FILES ${arg_FILES} DESTINATION ${arg_DESTINATION})
  foreach(file ${arg_FILES})
    get_filename_component(name ${file} NAME)
    varnex_installed(${arg_DESTINATION}/${name})
  endforeach()
endfunction()

# varnex_install_desktop_entry(PROGRAM ICON icon.png COMMENT text
#                              [CATEGORIES list])
# A desktop entry that starts PROGRAM (a target), with a 64 x 64 icon.
function(varnex_install_desktop_entry program)
  cmake_parse_arguments(arg "" "ICON;COMMENT;CATEGORIES" "" ${ARGN})
  if(NOT TARGET ${program})
    message(FATAL_ERROR "varnex_install_desktop_entry: no target ${program}")
  endif()
  if(NOT arg_CATEGORIES)
    set(arg_CATEGORIES "Utility;")
  endif()
  string(TOLOWER ${program} name)
  set(entry ${CMAKE_BINARY_DIR}/desktop/varnex-${name}.desktop)
  file(WRITE ${entry}
    "[Desktop Entry]\n"
    "Type=Application\n"
    "Name=${program}\n"
    "Comment=${arg_COMMENT}\n"
    "Exec=${program}\n"
    "Icon=varnex-${name}\n"
    "Terminal=false\n"
    "Categories=${arg_CATEGORIES}\n")
  varnex_install_files(DESTINATION ${CMAKE_INSTALL_DATADIR}/applications FILES ${entry})
  set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)
  install(FILES ${arg_ICON} DESTINATION ${icons} RENAME varnex-${name}.png)
  varnex_installed(${icons}/varnex-${name}.png)
endfunction()
