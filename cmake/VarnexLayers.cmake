# The layers of the platform library. Each facility of platform/ (and each
# part of platform/user) is an OBJECT library of its own, with its own
# private dependencies, linked into the one libvarnex-platform.so. A part
# names the parts it may include; it may name only parts declared before it,
# so the order of declaration is the direction of the layers and no two
# parts can include each other.
#
# The build keeps that direction: varnex_check_layers() reads every
# `#include "platform/..."` of every part's files (its folders, tests and
# benchmarks aside, and its public headers) and stops the build on an
# include of a part that is not named. Tests and benchmarks sit above all
# parts and are not checked.

# varnex_layer(NAME [FOLDERS dir ...] [FILES file ...] [USES layer ...])
# Declares a layer for the check alone: the sources and headers under
# FOLDERS (relative to the current source folder; tests/ and bench/ left
# out) and the FILES (public headers on top of a facility that holds
# several layers, say) belong to NAME, which may include USES.
function(varnex_layer name)
  cmake_parse_arguments(arg "" "" "FOLDERS;FILES;USES" ${ARGN})
  get_property(declared GLOBAL PROPERTY VARNEX_LAYERS)
  if(name IN_LIST declared)
    message(FATAL_ERROR "layer ${name} is declared twice")
  endif()
  foreach(used IN LISTS arg_USES)
    if(NOT used IN_LIST declared)
      message(FATAL_ERROR "layer ${name} uses ${used}, which is not declared before it: "
                          "a layer includes only those below it")
    endif()
  endforeach()
  set(files "")
  foreach(folder IN LISTS arg_FOLDERS)
    get_filename_component(folder ${folder} ABSOLUTE)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${folder}/*.h ${folder}/*.cpp)
    list(FILTER found EXCLUDE REGEX "/(tests|bench)/")
    list(APPEND files ${found})
  endforeach()
  foreach(file IN LISTS arg_FILES)
    get_filename_component(file ${file} ABSOLUTE)
    list(APPEND files ${file})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY VARNEX_LAYERS ${name})
  set_property(GLOBAL PROPERTY VARNEX_LAYER_${name}_FILES ${files})
  set_property(GLOBAL PROPERTY VARNEX_LAYER_${name}_USES ${arg_USES})
endfunction()

# varnex_platform_part(NAME [FOLDERS dir ...] [FILES file ...]
#                      [USES layer ...] [LIBS lib ...] [SOURCES file ...])
# A layer that is compiled: the OBJECT library varnex-platform-NAME with
# SOURCES (more may follow with target_sources), privately linked with LIBS,
# its objects and link dependencies in libvarnex-platform.so. Without
# FOLDERS and FILES the layer is the current source folder.
function(varnex_platform_part name)
  cmake_parse_arguments(arg "" "" "FOLDERS;FILES;USES;LIBS;SOURCES" ${ARGN})
  if(NOT arg_FOLDERS AND NOT arg_FILES)
    set(arg_FOLDERS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  varnex_layer(${name} FOLDERS ${arg_FOLDERS} FILES ${arg_FILES} USES ${arg_USES})
  set(target varnex-platform-${name})
  add_library(${target} OBJECT ${arg_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE varnex_warnings ${arg_LIBS})
  target_link_libraries(varnex-platform PRIVATE ${target})
endfunction()

# Writes what the check needs and has the platform library wait for it. A
# header on top of platform/ or platform/user/ that no layer holds stops the
# configuration: the check could not place an include of it.
function(varnex_check_layers)
  get_property(layers GLOBAL PROPERTY VARNEX_LAYERS)
  set(script "")
  set(all_files "")
  foreach(layer IN LISTS layers)
    get_property(files GLOBAL PROPERTY VARNEX_LAYER_${layer}_FILES)
    get_property(uses GLOBAL PROPERTY VARNEX_LAYER_${layer}_USES)
    string(APPEND script "set(LAYER_${layer}_FILES \"${files}\")\n"
                         "set(LAYER_${layer}_USES \"${uses}\")\n")
    list(APPEND all_files ${files})
  endforeach()
  file(GLOB loose CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/*.h
                                    ${PROJECT_SOURCE_DIR}/platform/user/*.h)
  foreach(header IN LISTS loose)
    if(NOT header IN_LIST all_files)
      message(FATAL_ERROR "${header} belongs to no layer: name it among a layer's FILES")
    endif()
  endforeach()
  set(list_file ${CMAKE_BINARY_DIR}/layers/layers.cmake)
  file(WRITE ${list_file}.new "set(LAYERS \"${layers}\")\nset(SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")\n${script}")
  file(COPY_FILE ${list_file}.new ${list_file} ONLY_IF_DIFFERENT)
  set(stamp ${CMAKE_BINARY_DIR}/layers/checked.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list_file} -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${all_files} ${list_file} ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking the includes between the platform's layers"
    VERBATIM)
  add_custom_target(varnex-platform-layers DEPENDS ${stamp})
  add_dependencies(varnex-platform varnex-platform-layers)
endfunction()
