# The engine's folders are layers: a folder uses the ones below it and never one above, so its
# static libraries link in one pass and a reader can tell which of two folders is the lower.
# Each folder's CMake target names the folders it may include (corvane_core_layer, called by
# corvane_core_module). Two checks hold that order:
#   - at configure time, the lists themselves must not form a cycle;
#   - at build time (the target CorvaneEngineLayers, part of every build), no source may include
#     a header of an engine folder its own target does not list.
# A layer is a folder of Sources/CorvaneCore or one of its sub-folders (MenuSupport/WidgetSnapshot
# is a library of its own); a file belongs to the deepest layer that holds it.
#
# Run as a script (cmake -P) it performs the build-time check:
#   cmake -DLAYERS_FILE=<file> -DENGINE_DIR=<Sources/CorvaneCore> -DSTAMP=<file> -P EngineLayers.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# The layer of a path relative to the engine folder ("Files/FileScanner.hpp"), or "" for none.
function(_corvane_layer_of path layers out)
  string(REPLACE "/" ";" parts "${path}")
  list(LENGTH parts count)
  set(found "")
  if(count GREATER 2)
    list(GET parts 0 first)
    list(GET parts 1 second)
    if("${first}/${second}" IN_LIST layers)
      set(found "${first}/${second}")
    endif()
  endif()
  if(found STREQUAL "" AND count GREATER 1)
    list(GET parts 0 first)
    if(first IN_LIST layers)
      set(found "${first}")
    endif()
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  include(${LAYERS_FILE})
  file(GLOB_RECURSE files RELATIVE ${ENGINE_DIR}
    ${ENGINE_DIR}/*.hpp ${ENGINE_DIR}/*.cpp ${ENGINE_DIR}/*.inl ${ENGINE_DIR}/*.h ${ENGINE_DIR}/*.in)
  list(SORT files)
  set(problems "")
  foreach(file IN LISTS files)
    _corvane_layer_of("${file}" "${CORVANE_LAYERS}" layer)
    if(layer STREQUAL "")
      continue()
    endif()
    set(allowed ${CORVANE_LAYER_DEPENDS_${layer}})
    file(STRINGS ${ENGINE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]CorvaneCore/")
    foreach(line IN LISTS includes)
      if(NOT line MATCHES "CorvaneCore/([^\">]+)")
        continue()
      endif()
      set(header "${CMAKE_MATCH_1}")
      _corvane_layer_of("${header}" "${CORVANE_LAYERS}" used)
      if(used STREQUAL "" OR used STREQUAL layer OR used IN_LIST allowed)
        continue()
      endif()
      string(REPLACE ";" " " allowed_text "${allowed}")
      string(APPEND problems
        "  ${file} includes CorvaneCore/${header}: ${layer} may use only ${allowed_text}\n")
    endforeach()
  endforeach()
  if(NOT problems STREQUAL "")
    message(FATAL_ERROR "Engine folders include folders their targets do not list (add the folder to "
      "the target's DEPENDS only if it lies below; otherwise move the shared piece down):\n${problems}")
  endif()
  file(TOUCH ${STAMP})
  return()
endif()

# Called once every engine folder is added: refuses a cycle among the declared layers, then adds
# the build-time include check.
function(corvane_check_engine_layers engine_dir)
  get_property(layers GLOBAL PROPERTY CORVANE_CORE_LAYERS)
  set(content "set(CORVANE_LAYERS \"${layers}\")\n")
  foreach(layer IN LISTS layers)
    get_property(depends GLOBAL PROPERTY CORVANE_CORE_LAYER_DEPENDS_${layer})
    foreach(dep IN LISTS depends)
      if(NOT dep IN_LIST layers)
        message(FATAL_ERROR "Engine folder ${layer} depends on ${dep}, which is no engine folder")
      endif()
    endforeach()
    set(depends_${layer} ${depends})
    string(APPEND content "set(CORVANE_LAYER_DEPENDS_${layer} \"${depends}\")\n")
  endforeach()

  # Peel off layers whose dependencies are all peeled off; what remains sits on a cycle or above one.
  set(remaining ${layers})
  while(remaining)
    set(blocked "")
    foreach(layer IN LISTS remaining)
      foreach(dep IN LISTS depends_${layer})
        if(dep IN_LIST remaining)
          list(APPEND blocked ${layer})
          break()
        endif()
      endforeach()
    endforeach()
    list(LENGTH remaining before)
    list(LENGTH blocked after)
    if(after EQUAL before)
      # Peel off from the top too (layers no blocked layer depends on): what is left is the cycle.
      while(TRUE)
        set(used "")
        foreach(layer IN LISTS blocked)
          foreach(dep IN LISTS depends_${layer})
            if(dep IN_LIST blocked)
              list(APPEND used ${dep})
            endif()
          endforeach()
        endforeach()
        set(kept "")
        foreach(layer IN LISTS blocked)
          if(layer IN_LIST used)
            list(APPEND kept ${layer})
          endif()
        endforeach()
        if(kept STREQUAL blocked)
          break()
        endif()
        set(blocked ${kept})
      endwhile()
      set(report "")
      foreach(layer IN LISTS blocked)
        set(inner "")
        foreach(dep IN LISTS depends_${layer})
          if(dep IN_LIST blocked)
            list(APPEND inner ${dep})
          endif()
        endforeach()
        string(REPLACE ";" " " inner "${inner}")
        string(APPEND report "  ${layer} -> ${inner}\n")
      endforeach()
      message(FATAL_ERROR "Engine folders depend on each other in a cycle (DEPENDS of their targets):\n${report}")
    endif()
    set(remaining ${blocked})
  endwhile()

  set(layers_file ${CMAKE_BINARY_DIR}/engine-layers/layers.cmake)
  set(stamp ${CMAKE_BINARY_DIR}/engine-layers/checked.stamp)
  file(CONFIGURE OUTPUT ${layers_file} CONTENT "${content}")
  file(GLOB_RECURSE engine_files CONFIGURE_DEPENDS
    ${engine_dir}/*.hpp ${engine_dir}/*.cpp ${engine_dir}/*.inl ${engine_dir}/*.h ${engine_dir}/*.in)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLAYERS_FILE=${layers_file} -DENGINE_DIR=${engine_dir} -DSTAMP=${stamp}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    DEPENDS ${engine_files} ${layers_file} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    COMMENT "Checking that engine folders include only the folders their targets list"
    VERBATIM)
  add_custom_target(CorvaneEngineLayers ALL DEPENDS ${stamp})
endfunction()
