# cmake -DLIST=layers.cmake -P CheckLayers.cmake
# Fails when a file of a platform layer includes a file of a layer it does
# not name among its USES (see VarnexLayers.cmake), or a file of the platform
# that no layer holds. Each such include is printed with its file.

cmake_minimum_required(VERSION 3.25)
include(${LIST})

foreach(layer IN LISTS LAYERS)
  foreach(file IN LISTS LAYER_${layer}_FILES)
    file(RELATIVE_PATH relative ${SOURCE_DIR} ${file})
    set("OWNER_${relative}" ${layer})
  endforeach()
endforeach()

set(faults 0)
foreach(layer IN LISTS LAYERS)
  set(allowed ${layer} ${LAYER_${layer}_USES})
  foreach(file IN LISTS LAYER_${layer}_FILES)
    if(NOT EXISTS ${file})
      continue()  # removed since the last configuration
    endif()
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"platform/")
    file(RELATIVE_PATH relative ${SOURCE_DIR} ${file})
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" included "${line}")
      set(owner "${OWNER_${included}}")
      if(owner STREQUAL "")
        message("${relative}: includes ${included}, which belongs to no layer of the platform")
        math(EXPR faults "${faults} + 1")
      elseif(NOT owner IN_LIST allowed)
        string(REPLACE ";" " " names "${allowed}")
        message("${relative}: includes ${included} of layer '${owner}'; "
                "layer '${layer}' may include only: ${names}")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the platform's layers "
                      "(the layers and their direction: cmake/VarnexLayers.cmake, README.md)")
endif()
