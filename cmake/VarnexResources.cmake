# varnex_add_resources(TARGET BITMAP id file.bmp ... RAW id file ...)
# Compiles the files into TARGET as its resources: a generated source holds
# their bytes and enters them into the resource table when the module loads
# (platform/gdi/ResourceTable.h). Bitmaps are whole BMP files, loaded with
# gdi::LoadBitmapA(module, MAKEINTRESOURCEA(id)); other types are found with
# gdi::FindResourceBytes(module, "RAW", id).
function(varnex_add_resources target)
  set(entries "")
  set(files "")
  set(type "")
  set(id "")
  foreach(arg IN LISTS ARGN)
    if(type STREQUAL "")
      set(type ${arg})
    elseif(id STREQUAL "")
      set(id ${arg})
    else()
      get_filename_component(path ${arg} ABSOLUTE)
      list(APPEND entries "${type}:${id}:${path}")
      list(APPEND files ${path})
      set(type "")
      set(id "")
    endif()
  endforeach()
  if(NOT type STREQUAL "")
    message(FATAL_ERROR "varnex_add_resources(${target}): expected TYPE ID FILE triples")
  endif()
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  string(REPLACE ";" "|" entry_list "${entries}")
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} "-DENTRIES=${entry_list}"
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake
    COMMENT "Compiling the resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
